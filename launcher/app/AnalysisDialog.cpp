/*
 * Stores the location dialog's pointer and names the otherwise empty page.
 */
#include "launcher/app/AnalysisDialog.h"

AnalysisDialog::AnalysisDialog(LocationDialog* location, QWidget* parent) : QWidget(parent), location_(location)
{
    setObjectName("AnalysisDialog");
}

AnalysisDialog::~AnalysisDialog() = default;
