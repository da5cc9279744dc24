// One row of the task panel's turn point tree: role, name and the leg that ends here.
#pragma once

#include "navdata/VntTaskPoint.h"

#include <QTreeWidgetItem>

class TaskPointItem : public QTreeWidgetItem
{
public:
    static constexpr int itemType = QTreeWidgetItem::UserType + 12;

    // Appended to the tree. `count` is the number of points of the task, `legKm` the length
    // of the leg from the previous point (0 for the start).
    TaskPointItem(QTreeWidget* tree, const VntTaskPoint& point, int position, int count, double legKm);

    // "Start", "TP<n>" or "Finish" for a point at `position` of a task of `count` points.
    static QString roleLabel(int position, int count);

    const VntTaskPoint& point() const { return point_; }
    int position() const { return position_; }
    // Keeps a changed copy of the point and shows its name.
    void setPoint(const VntTaskPoint& point);

private:
    VntTaskPoint point_;
    int position_;
};
