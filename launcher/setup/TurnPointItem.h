// One row of the waypoint list: a waypoint's index, name (column 0), description
// (column 1), position and elevation.
#pragma once

#include <QString>
#include <QTreeWidgetItem>

class VntWaypoint;

class TurnPointItem : public QTreeWidgetItem
{
public:
    // Item type in the tree, so the list can tell its rows from other items.
    static constexpr int itemType = QTreeWidgetItem::UserType + 16;

    TurnPointItem(QTreeWidget* tree, const VntWaypoint& waypoint);

    int index = -1; // from the waypoint file; -1 when it gave none
    QString name;
    QString description;
    double lat = 0, lon = 0; // degrees
    double elevation = 0;    // m
};
