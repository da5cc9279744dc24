/*
 * Fills the generated form with the version text and wires its two buttons: one closes the dialog,
 * the other opens Btk::userDir as a file URL.
 */
#include "launcher/app/AboutBox.h"

#include "base/BtkApplicationPaths.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "ui_AboutBox.h"

#include <QUrl>

AboutBox::AboutBox(QWidget* parent) : QDialog(parent), ui_(new Ui::AboutBox)
{
    ui_->setupUi(this);
    ui_->versionLabel->setText(LauncherVersion::text);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->dataFilesButton, &QPushButton::clicked, this, [] {
        LauncherPrompts::openUrl(QUrl::fromLocalFile(QString::fromStdString(Btk::userDir)));
    });
    setWindowTitle(tr("About"));
}

AboutBox::~AboutBox()
{
    // The form is no QObject child, so nothing else frees it.
    delete ui_;
}
