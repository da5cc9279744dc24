/*
 * The logbook page: loading reads nothing and saving only writes a debug line.
 */
#include "launcher/app/LogBook.h"

#include "base/BtkLogger.h"

LogBook::LogBook(QWidget* parent) : QWidget(parent)
{
    setObjectName("LogBook");
}

LogBook::~LogBook() = default;

void LogBook::load() {}

void LogBook::save()
{
    logDebug() << "Save logbook";
}
