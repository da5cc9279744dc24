/*
 * Fills a task's row: name in column 0, distance in column 1.
 */
#include "launcher/setup/TaskListItem.h"

TaskListItem::TaskListItem(QTreeWidget* tree, const std::vector<VntTaskPoint>& points, int id)
    : QTreeWidgetItem(tree), task_(new Task(points, id))
{
    task_->calcSectorAngles();
    setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    updateName();
    updateDistance();
}

void TaskListItem::updateName() { setText(0, task_->getName()); }

// Rounded to one decimal, so a distance of 123.456 shows as "123.5km".
void TaskListItem::updateDistance() { setText(1, QString::number(task_->distance(), 'f', 1) + "km"); }
