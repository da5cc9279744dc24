/*
 * Fills a turn point's row from its own copy of the point, so later changes reach the row through
 * setPoint.
 */
#include "launcher/setup/TaskPointItem.h"

TaskPointItem::TaskPointItem(QTreeWidget* tree, const VntTaskPoint& point, int position, int count, double legKm)
    : QTreeWidgetItem(tree, itemType), point_(point), position_(position)
{
    setText(0, roleLabel(position, count));
    setText(1, QString::fromStdString(point.name));
    setText(2, QString::number(legKm, 'f', 1) + "km");
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
}

QString TaskPointItem::roleLabel(int position, int count)
{
    // Tested before the finish, so the point of a one-point task is labelled "Start".
    if (position == 0)
        return QStringLiteral("Start");
    if (position == count - 1)
        return QStringLiteral("Finish");
    return QStringLiteral("TP%1").arg(position);
}

void TaskPointItem::setPoint(const VntTaskPoint& point)
{
    point_ = point;
    setText(1, QString::fromStdString(point.name));
}
