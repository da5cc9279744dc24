/*
 * Builds the weather page and converts between its controls and metric weather values. Setters
 * round to whole slider or box steps and getters scale the step back. The altitude boxes follow
 * displayUnits and keep their metric value through UnitValueBox, while cloud base and inversion
 * altitude push each other so that editing one does not leave the base above the inversion. Wind
 * layers are generated from the simple wind as long as genLayers_ is true; editing them by hand
 * clears it, and moving the wind controls sets it again.
 */
#include "launcher/setup/WeatherDialog.h"
#include "launcher/setup/UnitValueBox.h"

#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStyle.h"
#include "launcher/app/QWindDial.h"
#include "launcher/setup/WindLayerDialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

namespace {
// Feet and knots are for display; altitudes enter and leave the page in metres.
constexpr double feetPerMetre = 3.2808399;
constexpr double metresPerFoot = 0.3048;
constexpr double knotsPerMs = 1.9438446603753485;

// The heading rules match the object names passed to heading(), so both must change together or a
// title falls back to the 12px font.
const char* const pageStyle =
    "WeatherDialog { background-color: #333; }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 12px; }"
    "QLabel#windHeadingLabel, QLabel#turbulenceHeadingLabel, QLabel#visibilityHeadingLabel,"
    " QLabel#thermalsHeadingLabel, QLabel#cumulusHeadingLabel, QLabel#timeHeadingLabel, QGroupBox"
    " { font-family: \"Liberation Sans Narrow\"; font-size: 20px; }"
    "QGroupBox { background-color: black; border-radius: 10px; border: none; }"
    "QGroupBox QLabel { background-color: black; }"
    "QPushButton { color: #cccccc; background-color: #333; padding: 6px; border-radius: 4px; }"
    "QPushButton:hover { color: white; }"
    "QPushButton:checked { color: #0078bd; }"
    "QSpinBox, QLineEdit, QComboBox, QDateEdit, QTimeEdit { background-color: #333; border: none; }";

// Rounds instead of truncating because scaled fractions can fall just short: 0.29 * 100 is
// 28.999999999999996 as a double, which a plain cast would turn into 28.
int roundStep(double value)
{
    return static_cast<int>(std::lround(value)); // halves away from zero
}

QSlider* slider(QWidget* parent, const char* name, int low, int high, int initial, const QString& tip = {})
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    // The range has to come before the value, since setValue clamps to the current range and a new
    // slider's is 0 to 99: 3750 would end up as 99.
    s->setRange(low, high);
    s->setSingleStep(1);
    s->setValue(initial);
    s->setToolTip(tip);
    return s;
}

QSpinBox* altitudeBox(QWidget* parent, const char* name, const QString& tip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // One range serves metres and feet. A larger converted altitude is cut to 99999 on screen,
    // while UnitValueBox keeps the metric value behind it.
    box->setRange(0, 99999);
    box->setSingleStep(100);
    box->setSuffix(" m");
    box->setFixedWidth(80);
    box->setToolTip(tip);
    return box;
}

QLabel* heading(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A slider with its end labels underneath, and an optional label in front.
QGridLayout* sliderRow(QSlider* s, const QString& left, const QString& right, const QString& label = {})
{
    auto* grid = new QGridLayout;
    const int column = label.isEmpty() ? 0 : 1;
    if (!label.isEmpty())
        grid->addWidget(new QLabel(label), 0, 0);
    // Spans two columns so that the end labels can sit under its left and right ends; a label in
    // front moves all three one column to the right.
    grid->addWidget(s, 0, column, 1, 2);
    grid->addWidget(new QLabel(left), 1, column, Qt::AlignLeft);
    grid->addWidget(new QLabel(right), 1, column + 1, Qt::AlignRight);
    return grid;
}

QGroupBox* group(QWidget* parent, QLabel* title, QLayout* content)
{
    auto* box = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(title);
    // Makes the content's widgets children of the box, although they were created with the page or
    // no parent. The "QGroupBox QLabel" style rule depends on this.
    layout->addLayout(content);
    return box;
}
} // namespace

// Creates the controls, arranges them and connects the signals last, so that setting initial
// values does not run a handler on a half-built page.
WeatherDialog::WeatherDialog(QWidget* parent) : QFrame(parent)
{
    setObjectName("WeatherDialog");
    setStyleSheet(QString(pageStyle) + LauncherStyle::sliders);
    resize(900, 576);

    simple_wind_str_ = slider(this, "simple_wind_str_", 0, 200, 100, tr("Select wind strength"));
    wind_dial_ = new QWindDial(this);
    wind_dial_->setObjectName("wind_dial_");
    wind_dial_->setMinimumSize(100, 0);
    edit_layers_button_ = new QPushButton(tr("Edit Layers"), this);
    edit_layers_button_->setObjectName("edit_layers_button_");
    turb_slider_ = slider(this, "turb_slider_", 0, 200, 100);
    visibility_slider_ = slider(this, "visibility_slider_", 20, 200, 100);
    visibility_spinbox_ = new QSpinBox(this);
    visibility_spinbox_->setObjectName("visibility_spinbox_");
    visibility_spinbox_->setRange(20, 200);
    visibility_spinbox_->setSingleStep(10);
    visibility_spinbox_->setValue(100);
    visibility_spinbox_->setSuffix(" km");
    visibility_spinbox_->setFixedWidth(80);
    thermal_slider_ = slider(this, "thermal_slider_", 0, 7500, 3750,
                             tr("Select thermal activity (higher values mean easier flights)"));
    thm_str_edit_ = slider(this, "thm_str_edit_", 10, 90, 50, tr("Adjust expected thermal strength"));
    thm_size_edit_ = slider(this, "thm_size_edit_", 100, 500, 300, tr("Adjust expected size of thermals"));
    ceiling_edit_ = altitudeBox(this, "ceiling_edit_", tr("Max thermal altitude (MSL)"));
    clouds_slider_ = slider(this, "clouds_slider_", 0, 100, 50,
                            tr("Select amount of clouds vs \"dry thermals\". More clouds may give slower rendering"));
    cloud_base_edit_ = altitudeBox(this, "cloud_base_edit_", tr("Cloud base altitude (MSL)"));
    date_edit_ = new QDateEdit(this);
    date_edit_->setObjectName("date_edit_");
    date_edit_->setToolTip(tr("Set date for start of flight"));
    time_edit_ = new QTimeEdit(this);
    time_edit_->setObjectName("time_edit_");
    time_edit_->setToolTip(tr("Set time for start of flight"));
    time_edit_->setDisplayFormat("HH:mm:ss");

    // Layout: wind, turbulence and visibility left; thermals, cumulus, time right.
    auto* windContent = new QHBoxLayout;
    auto* windLeft = new QVBoxLayout;
    windLeft->addLayout(sliderRow(simple_wind_str_, tr("Calm"), tr("Gale")));
    windDescription_ = new QLabel(this);
    windDescription_->setObjectName("windDescriptionLabel");
    windLeft->addWidget(windDescription_);
    windLeft->addWidget(edit_layers_button_, 0, Qt::AlignLeft);
    windLeft->addStretch();
    windContent->addLayout(windLeft, 1);
    windContent->addWidget(wind_dial_, 1);
    auto* visibilityContent = new QHBoxLayout;
    visibilityContent->addLayout(sliderRow(visibility_slider_, tr("20km"), tr("200km")), 1);
    visibilityContent->addWidget(visibility_spinbox_, 0, Qt::AlignTop);
    auto* thermalsContent = new QVBoxLayout;
    thermalsContent->addLayout(sliderRow(thermal_slider_, tr("Low"), tr("High"), tr("Activity")));
    thermalsContent->addLayout(sliderRow(thm_str_edit_, tr("Weak"), tr("Strong"), tr("Strength")));
    thermalsContent->addLayout(sliderRow(thm_size_edit_, tr("Narrow"), tr("Wide"), tr("Size")));
    auto* ceilingRow = new QHBoxLayout;
    ceilingRow->addWidget(new QLabel(tr("Inversion altitude")));
    ceilingRow->addStretch();
    ceilingRow->addWidget(ceiling_edit_);
    thermalsContent->addLayout(ceilingRow);
    auto* cumulusContent = new QVBoxLayout;
    cumulusContent->addLayout(sliderRow(clouds_slider_, tr("Few"), tr("Many")));
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(new QLabel(tr("Cloud base")));
    baseRow->addStretch();
    baseRow->addWidget(cloud_base_edit_);
    cumulusContent->addLayout(baseRow);
    auto* timeContent = new QHBoxLayout;
    timeContent->addWidget(date_edit_);
    timeContent->addWidget(time_edit_);
    timeContent->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(group(this, heading(this, "windHeadingLabel", tr("Wind")), windContent), 3);
    left->addWidget(group(this, heading(this, "turbulenceHeadingLabel", tr("Turbulence")),
                          sliderRow(turb_slider_, tr("None"), tr("Severe"))), 2);
    left->addWidget(group(this, heading(this, "visibilityHeadingLabel", tr("Visibility")), visibilityContent), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(group(this, heading(this, "thermalsHeadingLabel", tr("Thermals")), thermalsContent), 3);
    right->addWidget(group(this, heading(this, "cumulusHeadingLabel", tr("Cumulus")), cumulusContent), 2);
    right->addWidget(group(this, heading(this, "timeHeadingLabel", tr("Time and Date")), timeContent), 1);
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    wind_dial_->setTextColor(QColor("#ccc"));
    wind_dial_->setRingColor(QColor("#0078bd"));
    // A child of the page and deleted with it; it stays hidden until editWindLayers runs it.
    windLayers_ = new WindLayerDialog(this);
    windLayers_->hide();
    date_edit_->setDate(QDate(2005, 7, 1));
    time_edit_->setTime(QTime(12, 0, 0));

    // The two controls follow each other without looping, because setting a value already held
    // emits nothing. Their equal ranges keep either from clamping what the other sends.
    connect(visibility_slider_, &QSlider::valueChanged, visibility_spinbox_, &QSpinBox::setValue);
    connect(visibility_spinbox_, QOverload<int>::of(&QSpinBox::valueChanged), visibility_slider_,
            &QSlider::setValue);
    connect(simple_wind_str_, &QSlider::valueChanged, this, &WeatherDialog::updateSimpleWindSpeed);
    // sliderMoved comes from dragging and not from setValue, so setWindStrength leaves hand-edited
    // layers alone.
    connect(simple_wind_str_, &QSlider::sliderMoved, this, &WeatherDialog::layersReset);
    connect(wind_dial_, &QWindDial::dialMoved, this, &WeatherDialog::layersReset);
    connect(cloud_base_edit_, QOverload<int>::of(&QSpinBox::valueChanged), this, &WeatherDialog::validateCloudBase);
    connect(ceiling_edit_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &WeatherDialog::validateInversionAltitude);
    connect(edit_layers_button_, &QPushButton::clicked, this, &WeatherDialog::editWindLayers);
    // A reset in the layer dialog sets genLayers_ too, though editWindLayers clears it again if
    // the dialog still counts as edited when it closes.
    connect(windLayers_, &WindLayerDialog::layersReset, this, &WeatherDialog::layersReset);
    genLayers_ = true;
    // The slider got its value before the connections existed, so the dial and the description are
    // filled here: 100 tenths give 10 m/s, "Fresh breeze".
    updateSimpleWindSpeed(simple_wind_str_->value());
}

WeatherDialog::~WeatherDialog() = default;

int WeatherDialog::getWindStrength() const { return simple_wind_str_->value(); }
int WeatherDialog::getWindDirection() const { return wind_dial_->angle(); }
int WeatherDialog::getThermalActivity() const { return thermal_slider_->value(); }
// The slider counts tenths, so its range of 10 to 90 gives 1.0 to 9.0.
double WeatherDialog::getThermalStrength() const { return thm_str_edit_->value() / 10.0; }
double WeatherDialog::getThermalRadius() const { return thm_size_edit_->value(); }
double WeatherDialog::getThermalCeiling() const { return altitudeFromBox(ceiling_edit_); }
double WeatherDialog::getCumulusProb() const { return clouds_slider_->value() / 100.0; }
double WeatherDialog::getCloudBase() const { return altitudeFromBox(cloud_base_edit_); }
double WeatherDialog::getVisibility() const { return visibility_slider_->value() * 1000.0; }
double WeatherDialog::getTurbulence() const { return turb_slider_->value() / 100.0; }
// Leading zeros and no separators: the initial date reads "01072005" and the initial time
// "120000".
QString WeatherDialog::getDate() const { return date_edit_->date().toString("ddMMyyyy"); }
QString WeatherDialog::getTime() const { return time_edit_->time().toString("hhmmss"); }

double WeatherDialog::altitudeFromBox(const QSpinBox* box) const
{
    // In feet, an untouched box returns the metric value kept behind it, and one edited to 5000 ft
    // gives 1524 m. In metres the factor is 1 and the whole number shown is the result.
    return UnitValueBox::metric(box, displayUnits == 1 ? metresPerFoot : 1.0);
}

void WeatherDialog::setAltitudeBox(QSpinBox* box, double metres)
{
    if (displayUnits == 1)
        box->setSuffix(" ft");
    // Without the blocker the validate slots would run, and setting a ceiling of 1000 while the
    // base still shows 1500 would pull the base down to 1000.
    const QSignalBlocker blocker(box);
    UnitValueBox::show(box, metres, roundStep(displayUnits == 1 ? metres * feetPerMetre : metres));
}

void WeatherDialog::setWindStrength(int tenthsMs)
{
    simple_wind_str_->setValue(tenthsMs);
    // Called explicitly because an unchanged slider emits no valueChanged. Reading the slider back
    // gives the strength after clamping to 0 to 200.
    updateSimpleWindSpeed(simple_wind_str_->value());
}

void WeatherDialog::setWindDirection(int degrees) { wind_dial_->setAngle(degrees); }
void WeatherDialog::setThermalActivity(int maxThermals) { thermal_slider_->setValue(maxThermals); }
void WeatherDialog::setThermalStrength(double ms) { thm_str_edit_->setValue(roundStep(ms * 10)); }
void WeatherDialog::setThermalRadius(double metres) { thm_size_edit_->setValue(roundStep(metres)); }
void WeatherDialog::setThermalCeiling(double metres) { setAltitudeBox(ceiling_edit_, metres); }
void WeatherDialog::setCumulusProb(double fraction) { clouds_slider_->setValue(roundStep(fraction * 100)); }
void WeatherDialog::setCloudBase(double metres) { setAltitudeBox(cloud_base_edit_, metres); }
// Rounds to whole kilometres within 20 to 200: 35400 reads back as 35000, and 5000 as 20000. The
// spin box follows through the slider's signal.
void WeatherDialog::setVisibility(double metres) { visibility_slider_->setValue(roundStep(metres / 1000)); }
void WeatherDialog::setTurbulence(double fraction) { turb_slider_->setValue(roundStep(fraction * 100)); }
// QDate takes the year first. The date edit ignores an invalid date, such as 31 February, and
// keeps the one it has.
void WeatherDialog::setDate(int day, int month, int year) { date_edit_->setDate(QDate(year, month, day)); }
void WeatherDialog::setTime(int hours, int minutes, int seconds)
{
    time_edit_->setTime(QTime(hours, minutes, seconds, 0));
}

// Cloud amount, turbulence, visibility and the layer button stay usable. The layer dialog can
// therefore still be opened, and gets the mode passed on.
void WeatherDialog::setMultiplayerMode(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{wind_dial_, simple_wind_str_, cloud_base_edit_, ceiling_edit_,
                                                      time_edit_, date_edit_, thm_size_edit_, thm_str_edit_,
                                                      thermal_slider_})
        w->setEnabled(!on);
    windLayers_->setMultiplayerMode(on);
}

QString WeatherDialog::beaufortText(double ms)
{
    // Limits are exclusive and must stay in ascending order, since the first match wins: 5.5 is no
    // longer "Gentle breeze" but "Moderate breeze", and 17.2 passes every band and becomes "Gale".
    struct Band { double below; const char* text; };
    static const Band bands[] = {{0.3, "Calm"},          {1.6, "Light air"},      {3.4, "Light breeze"},
                                 {5.5, "Gentle breeze"}, {8.0, "Moderate breeze"}, {10.8, "Fresh breeze"},
                                 {13.9, "Strong breeze"}, {17.2, "Near gale"}};
    for (const Band& band : bands)
        if (ms < band.below)
            return tr(band.text);
    return tr("Gale");
}

void WeatherDialog::updateSimpleWind()
{
    // Hand-edited layers are left untouched. The slider counts tenths of m/s, hence the division.
    if (genLayers_)
        windLayers_->genLayers(getWindStrength() / 10.0, wind_dial_->angle());
}

// Refreshes the dial and the description from the slider's tenths: 100 shows as 10 m/s or about
// 19.4 kts.
void WeatherDialog::updateSimpleWindSpeed(int tenthsMs)
{
    const double speed = tenthsMs / 10.0;
    if (displayUnits == 1) {
        wind_dial_->setVelocity(speed * knotsPerMs);
        wind_dial_->setVelocityUnits("kts");
    } else {
        wind_dial_->setVelocity(speed);
        wind_dial_->setVelocityUnits("m/s");
    }
    // The bands are in m/s, so the unconverted speed is used whatever the dial shows.
    windDescription_->setText(beaufortText(speed));
}

// Generates fresh layers only while they follow the simple wind; otherwise the dialog opens with
// the layers it already has.
void WeatherDialog::editWindLayers()
{
    const double strength = getWindStrength() / 10.0;
    const int angle = wind_dial_->angle();
    if (genLayers_)
        windLayers_->genLayers(strength, angle);
    windLayers_->setSimpleWind(strength, angle);
    LauncherPrompts::exec(*windLayers_);
    // From here on the layers no longer follow the simple wind, until layersReset is called.
    if (windLayers_->isEdited())
        genLayers_ = false;
}

void WeatherDialog::layersReset() { genLayers_ = true; }

// Expects a real switch of units, with displayUnits already holding the new one: the boxes are
// read in the units being left, and the dial is refreshed from displayUnits.
void WeatherDialog::unitsChanged(int units)
{
    std::cerr << "WeatherDialog::unitsChanged()\n";
    const bool imperial = units == 1;
    for (QSpinBox* box : {cloud_base_edit_, ceiling_edit_}) {
        // The boxes are converted one after the other. With signals on, a base just turned from
        // 1000 m into 3281 ft would be compared with a ceiling still showing 2000 m and would push
        // it up.
        const QSignalBlocker blocker(box);
        // Going to feet, the shown metres are taken as they are; going back, a box still showing
        // 3281 ft returns its kept 1000 m instead of 3281 * 0.3048.
        const double metres = UnitValueBox::metric(box, imperial ? 1.0 : metresPerFoot); // shown in the old units
        box->setSuffix(imperial ? " ft" : " m");
        UnitValueBox::show(box, metres, roundStep(imperial ? metres * feetPerMetre : metres));
    }
    wind_dial_->setVelocityUnits(imperial ? "kts" : "m/s");
    updateSimpleWindSpeed(simple_wind_str_->value());
    windLayers_->unitsChanged(units);
}

// Raises the inversion to the base when the base passes it: with the inversion at 1500, a base of
// 2000 makes both 2000. Both boxes show the same unit, so their values compare directly.
void WeatherDialog::validateCloudBase(int val)
{
    if (ceiling_edit_->value() < val) {
        // The correction is made silently, so the other box's validate slot is not called in turn.
        const QSignalBlocker blocker(ceiling_edit_);
        ceiling_edit_->setValue(cloud_base_edit_->value());
    }
}

// The counterpart for the other box: lowering the inversion below the base takes the base down
// with it, while equal values are left alone.
void WeatherDialog::validateInversionAltitude(int val)
{
    if (val < cloud_base_edit_->value()) {
        const QSignalBlocker blocker(cloud_base_edit_);
        cloud_base_edit_->setValue(ceiling_edit_->value());
    }
}
