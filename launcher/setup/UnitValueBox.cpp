#include "launcher/setup/UnitValueBox.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QVariant>

namespace {
const char* const metricProperty = "vtMetricValue";
const char* const shownProperty = "vtShownValue";
} // namespace

void UnitValueBox::show(QSpinBox* box, double metric, int shown)
{
    box->setValue(shown);
    box->setProperty(metricProperty, metric);
    box->setProperty(shownProperty, box->value()); // as the box's range left it
}

double UnitValueBox::metric(const QSpinBox* box, double displayToMetric)
{
    // Shown in metric units the box's whole value is the value, as ever.
    const QVariant kept = box->property(metricProperty);
    if (displayToMetric != 1.0 && kept.isValid() && box->property(shownProperty).toInt() == box->value())
        return kept.toDouble();
    return box->value() * displayToMetric;
}
