/*
 * Shows an aircraft's HTML page in a text browser inside a translucent frame.
 */
#include "launcher/setup/AircraftInfoDialog.h"

#include "base/BtkApplicationPaths.h"
#include "launcher/setup/AircraftSelect.h"

#include <QHBoxLayout>
#include <QTextBrowser>

AircraftInfoDialog::AircraftInfoDialog(QWidget* parent) : QFrame(parent)
{
    setObjectName("AircraftInfoDialog");
    resize(380, 431);
    setStyleSheet("QFrame { background: rgba(0,0,0,170); font-family: \"Roboto\"; font-weight: 500; "
                  "font-size: 12px; }"
                  "QTextBrowser { background: rgba(255,255,255,230); }");
    auto* layout = new QHBoxLayout(this);
    const QMargins margins = layout->contentsMargins();
    // Keeps the default left margin and lets the browser reach the other three edges.
    layout->setContentsMargins(margins.left(), 0, 0, 0);
    info_w_ = new QTextBrowser;
    info_w_->setObjectName("info_w_");
    info_w_->setOpenExternalLinks(true);
    layout->addWidget(info_w_);
}

void AircraftInfoDialog::setAircraft(AircraftSelect* ac)
{
    // Set before the page, so that its relative names already resolve when the browser loads it.
    // ac must not be null.
    info_w_->setSearchPaths({QString::fromStdString(Btk::dataDir) + "/aircraft" + "/" + ac->id() + "/info/"});
    info_w_->setHtml(ac->infoPage());
}
