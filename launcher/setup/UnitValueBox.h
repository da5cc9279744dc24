// A spin box that shows a value kept in metric units in whole display units. It gives back
// the metric value it was last given until the pilot changes what it shows, so that a switch
// of units and a save do not move a value by the rounding of its display.
#pragma once

class QSpinBox;

class UnitValueBox
{
public:
    // Shows `shown` (the metric value in display units, rounded as the page rounds) and
    // keeps `metric` behind it.
    static void show(QSpinBox* box, double metric, int shown);
    // In other than metric units (`displayToMetric` not 1) the kept metric value while the
    // box shows what it was given; else the shown value times `displayToMetric`.
    static double metric(const QSpinBox* box, double displayToMetric);
};
