/*
 * Shows waypoints as rows that can be filtered by name, and reports what the user does with them
 * through signals. setWaypoints fills the tree, and typing in the filter hides rows without
 * removing them. A double click sends the row's position out with zoomToWaypoint. The add button
 * sends selectWaypoint without any data, so the receiver has to ask selectedWaypoint() for the
 * row.
 */
#include "launcher/setup/WaypointListDialog.h"

#include "launcher/setup/TurnPointItem.h"
#include "launcher/setup/WaypointListWidget.h"
#include "navdata/VntWaypoint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The # selectors match the object names set in the constructor, so a renamed widget loses its
// rules here.
const char* const dialogStyle = R"(
QDialog#WaypointListDialog { background-color: black; }
QWidget { color: white; font-family: "Roboto Medium"; font-size: 12px; }
QLabel#headingLabel { font-size: 14px; background: transparent; }
QLineEdit#wptFilter { border: none; color: white; background-color: #333333; }
QTreeWidget#wptList { border: none; background-color: #333333; }
QTreeWidget#wptList::item { color: #cccccc; background-color: #333333; }
QTreeWidget#wptList::item:hover { color: white; }
QTreeWidget#wptList::item:selected { color: white; background-color: #0078bd; }
QPushButton { color: #cccccc; background-color: #333; border: none; border-radius: 4px; padding: 6px; }
QPushButton:hover { color: white; }
QPushButton:checked { background-color: #0078bd; }
)";

} // namespace

WaypointListDialog::WaypointListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("WaypointListDialog");
    resize(309, 304);
    setWindowTitle(tr("Waypoints"));
    setStyleSheet(dialogStyle);

    auto* grid = new QGridLayout(this);
    auto* headingRow = new QHBoxLayout;
    heading_ = new QLabel(tr("Waypoints"));
    heading_->setObjectName("headingLabel");
    headingRow->addWidget(heading_);
    headingRow->addItem(new QSpacerItem(248, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(headingRow, 0, 0, 1, 2);

    filter_ = new QLineEdit;
    filter_->setObjectName("wptFilter");
    filter_->setFrame(false);
    grid->addWidget(filter_, 1, 0, 1, 2);

    // Created without a parent; adding it to the dialog's grid makes it a child of the dialog,
    // which then deletes it.
    list_ = new WaypointListWidget;
    list_->setObjectName("wptList");
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragDrop);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setIndentation(6);
    list_->setItemsExpandable(false);
    list_->setAnimated(true);
    list_->setAllColumnsShowFocus(true);
    list_->setExpandsOnDoubleClick(true);
    // The description takes the width left beside the fixed 120 pixel name column.
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    list_->header()->resizeSection(0, 120);
    grid->addWidget(list_, 2, 0, 1, 2);

    okButton_ = new QPushButton(tr("Add to task"));
    okButton_->setObjectName("ok_button_");
    okButton_->setMinimumWidth(60);
    cancelButton_ = new QPushButton(tr("Close"));
    cancelButton_->setObjectName("cancel_button_");
    cancelButton_->setMinimumWidth(60);
    grid->addWidget(okButton_, 3, 0);
    grid->addWidget(cancelButton_, 3, 1);

    connect(filter_, &QLineEdit::textChanged, this, &WaypointListDialog::applyFilter);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &WaypointListDialog::itemDoubleClicked);
    connect(okButton_, &QPushButton::clicked, this, [this](bool) { emit selectWaypoint(); });
    // Hides the dialog without clearing it, so rows and filter text are still there when it is
    // shown again.
    connect(cancelButton_, &QPushButton::clicked, this, [this](bool) { hide(); });
}

void WaypointListDialog::setWaypoints(const std::vector<VntWaypoint>& waypoints)
{
    // Deletes the old rows, so a pointer obtained from selectedWaypoint() must not be kept across
    // this call.
    list_->clear();
    for (const VntWaypoint& waypoint : waypoints)
        new TurnPointItem(list_, waypoint);
    list_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    list_->header()->resizeSection(0, 120);
}

TurnPointItem* WaypointListDialog::selectedWaypoint() const
{
    QTreeWidgetItem* item = list_->currentItem();
    // The type check is what makes the cast valid, since the tree hands out plain QTreeWidgetItem
    // pointers.
    return item && item->type() == TurnPointItem::itemType ? static_cast<TurnPointItem*>(item) : nullptr;
}

void WaypointListDialog::applyFilter(QString filter)
{
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        // Matches any part of the name, ignoring case: "air" keeps "Airfield East". Descriptions
        // are not searched, and an empty filter shows every row again.
        item->setHidden(!filter.isEmpty() && !item->text(0).contains(filter, Qt::CaseInsensitive));
    }
}

void WaypointListDialog::itemDoubleClicked(QTreeWidgetItem* item, int)
{
    // Rows of another type carry no position, so they are ignored.
    if (item && item->type() == TurnPointItem::itemType) {
        const auto* row = static_cast<TurnPointItem*>(item);
        emit zoomToWaypoint(row->lat, row->lon);
    }
}
