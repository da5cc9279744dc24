/*
 * Copies a waypoint's fields into a list row, converting its UTF-8 text, so the row keeps no
 * reference to the waypoint.
 */
#include "launcher/setup/TurnPointItem.h"

#include "navdata/VntWaypoint.h"

TurnPointItem::TurnPointItem(QTreeWidget* tree, const VntWaypoint& waypoint)
    : QTreeWidgetItem(tree, itemType), index(waypoint.index), name(QString::fromStdString(waypoint.name)),
      description(QString::fromStdString(waypoint.description)), lat(waypoint.lat), lon(waypoint.lon),
      elevation(waypoint.elevation)
{
    setText(0, name);
    setText(1, description);
}
