/*
 * Reports an error by one of three routes: the installed handler, standard error when no
 * QApplication runs, or a Qt box that blocks until closed.
 */
#include "sim/VntErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {
VntErrorBoxHandler& installedHandler()
{
    // Constructed on first use, so a handler can be installed even during static initialisation.
    static VntErrorBoxHandler handler;
    return handler;
}
} // namespace

void showErrorBox(const std::string& caption, const std::string& text)
{
    if (installedHandler()) {
        installedHandler()(caption, text);
        return;
    }
    // A message box needs the widget application; a bare GUI application has none.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

VntErrorBoxHandler setErrorBoxHandler(VntErrorBoxHandler handler)
{
    // Handed back so the caller can reinstall it later.
    VntErrorBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}
