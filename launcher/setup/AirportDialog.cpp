/*
 * Builds the start-position panel and keeps its airfield, runway, start method and position fields
 * in step. A chosen airfield fills the runway box and makes a runway current; the runway's
 * position and heading go into the fields, and aircraftPosChanged and airportChanged tell
 * listeners. Airborne starts keep a minimum speed and altitude, while the ground starts put both
 * at 0 on the runway. airport_ and runway_ point into the lists of the scenery given to
 * setScenery, so those lists must stay unchanged while they are in use. Speeds and altitudes pass
 * through the interface in km/h and metres, and only the boxes show other units.
 */
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/UnitValueBox.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/LocationSelect.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

namespace {

// Display to value and back, exactly as the launcher has always converted.
constexpr double ktsToKmh = 1.8519998400000002;
// The inverse of ktsToKmh up to rounding. 100 km/h gives 53.99..., which the whole-unit display
// cuts to 53 kts.
constexpr double kmhToKts = 0.5399568501042634;
constexpr double ftToM = 0.3048;
constexpr double mToFt = 3.2808399;

// Size of the buffer that receives one aircraft.cfg line; the array and the getLine call must use
// the same value.
constexpr int lineSize = 512;

// Read afresh at each call, so a change of displayUnits takes effect at once. Any value other than
// 1 counts as metric.
bool imperial() { return displayUnits == 1; }

// Whole display units, truncated toward zero.
int truncated(double value) { return static_cast<int>(value); }

// The # selectors match widgets by object name, so a name given in buildForm and its selector here
// must change together, or the widget loses its special style.
const char* const panelStyle = R"(
AirportDialog { background-color: rgba(0, 0, 0, 170); }
QWidget { color: white; font-family: "Roboto"; font-weight: 500; font-size: 12px; }
QWidget:disabled { color: #666; }
QLineEdit, QComboBox, QSpinBox { background-color: #333; border: none; }
QComboBox QAbstractItemView { background-color: #333; color: white; border: 1px solid #555;
                              selection-background-color: #0078bd; selection-color: white; }
QLabel#mainHeadingLabel { font-family: "Liberation Sans Narrow"; font-weight: normal; font-size: 20px; }
QLabel#startHeadingLabel, QLabel#posHeadingLabel { font-family: "Liberation Sans Narrow"; font-weight: normal; font-size: 14px; }
QLineEdit#apt_filter_ { font-size: 16px; color: white; background-color: rgba(50, 50, 50, 170); }
QListWidget#apt_list_ { font-size: 12px; color: #cccccc; background-color: rgba(50, 50, 50, 170); border: none; }
QListWidget#apt_list_::item:selected { background-color: #0078bd; color: white; }
)";

// Sets the object name and hands the widget back with its own type, so that creating, naming and
// storing it fit in one expression.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QSpinBox* spinBox(const char* name, int maximum, int step, const char* suffix)
{
    QSpinBox* box = named(new QSpinBox, name);
    // The box limits what it is given: a negative number becomes 0, and a heading of 370 stops at
    // 360 instead of wrapping to 10.
    box->setRange(0, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

} // namespace

AirportDialog::AirportDialog(QWidget* parent) : QFrame(parent)
{
    setObjectName("AirportDialog");
    setWindowTitle("Form");
    resize(286, 481);
    buildForm();
    setStyleSheet(panelStyle);

    connect(apt_filter_, &QLineEdit::textChanged, this, &AirportDialog::applyFilter);
    connect(apt_list_, &QListWidget::itemSelectionChanged, this, &AirportDialog::airportSelectionChanged);
    connect(apt_list_, &QListWidget::itemDoubleClicked, this, &AirportDialog::airportActivated);
    connect(hdg_edit_, QOverload<int>::of(&QSpinBox::valueChanged), this, &AirportDialog::updateAircraftHeading);
    connect(lat_edit_, &QLineEdit::editingFinished, this, &AirportDialog::updateAircraftPos);
    connect(lon_edit_, &QLineEdit::editingFinished, this, &AirportDialog::updateAircraftPos);
    connect(start_method_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AirportDialog::startMethodChanged);
    connect(rwy_select_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AirportDialog::runwaySelectionChanged);

    // Refilled after the connections: its first entry becoming current runs the airborne
    // clamps, which give the start values 100 km/h and 1000 m.
    start_method_->clear();
    start_method_->addItems({tr("Airborne"), tr("Aerotow"), tr("Winch"), tr("Self launch")});
}

AirportDialog::~AirportDialog() = default;

// Runs before the constructor connects any signal, so filling the boxes here calls none of the
// dialog's slots. The widgets are created without a parent; adding them to the layouts makes the
// dialog their owner, so nothing needs deleting by hand.
void AirportDialog::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mainHeadingLabel = named(new QLabel(tr("Airfield")), "mainHeadingLabel"));
    apt_filter_ = named(new QLineEdit, "apt_filter_");
    apt_filter_->setFrame(false);
    apt_filter_->setPlaceholderText(tr("Filter"));
    layout->addWidget(apt_filter_);
    apt_list_ = named(new QListWidget, "apt_list_");
    apt_list_->setMinimumHeight(80);
    apt_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    apt_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    apt_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(apt_list_, 1);

    auto* runwayRow = new QHBoxLayout;
    QLabel* runwayLabel = named(new QLabel(tr("Runway")), "label_6");
    runwayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rwy_select_ = named(new QComboBox, "rwy_select_");
    rwy_select_->setMinimumWidth(90);
    runwayRow->addWidget(runwayLabel, 1);
    runwayRow->addWidget(rwy_select_);
    layout->addLayout(runwayRow);

    layout->addWidget(named(new QLabel(tr("Start Method")), "startHeadingLabel"));
    start_method_ = named(new QComboBox, "start_method_");
    start_method_->addItems({"Airborne", "Aerotow", "Winch launch", "Self launch"});
    layout->addWidget(start_method_);
    towplane_select_ = named(new QComboBox, "towplane_select_");
    towplane_select_->setEnabled(false);
    layout->addWidget(towplane_select_);

    layout->addWidget(named(new QLabel(tr("Position")), "posHeadingLabel"));
    auto* grid = new QGridLayout;
    lat_edit_ = named(new QLineEdit, "lat_edit_");
    lon_edit_ = named(new QLineEdit, "lon_edit_");
    ns_box_ = named(new QComboBox, "ns_box_");
    ew_box_ = named(new QComboBox, "ew_box_");
    ns_box_->addItems({"N", "S"});
    ew_box_->addItems({"E", "W"});
    for (QLineEdit* edit : {lat_edit_, lon_edit_})
        edit->setMaximumWidth(80);
    for (QComboBox* box : {ns_box_, ew_box_})
        box->setFixedWidth(40);
    alt_edit_ = spinBox("alt_edit_", 999999, 1, " m");
    airspeed_edit_ = spinBox("airspeed_edit_", 9999, 1, " km/h");
    hdg_edit_ = spinBox("hdg_edit_", 360, 10, " deg");
    grid->addWidget(named(new QLabel(tr("Latitude")), "label"), 0, 0);
    grid->addWidget(lat_edit_, 0, 1);
    grid->addWidget(ns_box_, 0, 2);
    grid->addWidget(named(new QLabel(tr("Longitude")), "label_2"), 1, 0);
    grid->addWidget(lon_edit_, 1, 1);
    grid->addWidget(ew_box_, 1, 2);
    altitudeLabel = named(new QLabel(tr("Altitude")), "label_3");
    grid->addWidget(altitudeLabel, 2, 0);
    grid->addWidget(alt_edit_, 2, 1, 1, 2);
    grid->addWidget(named(new QLabel(tr("Airspeed")), "label_4"), 3, 0);
    grid->addWidget(airspeed_edit_, 3, 1, 1, 2);
    grid->addWidget(named(new QLabel(tr("Heading")), "label_5"), 4, 0);
    grid->addWidget(hdg_edit_, 4, 1, 1, 2);
    layout->addLayout(grid);
}

// Accepts plain degrees or degrees:minutes:seconds, where absent sections count as 0. "47:05:23.4"
// gives 47 + 5/60 + 23.4/3600 = 47.08983, and "47:30" gives 47.5. The hemisphere is not read here;
// it comes from the N/S and E/W boxes.
double AirportDialog::parseDegrees(const QString& text)
{
    // QString::toDouble reads '.' whatever the locale; a bad number gives 0.
    if (!text.contains(':'))
        return text.trimmed().toDouble();
    const QStringList sections = text.split(':');
    auto section = [&](int i) { return i < sections.size() ? sections[i].trimmed().toDouble() : 0.0; };
    return section(0) + section(1) / 60.0 + section(2) / 3600.0;
}

// The chosen airfield wins even if the position was edited afterwards. Without one, the field
// nearest to the entered position is given, and without a scenery the result is null, so callers
// must check it.
const Airport* AirportDialog::getAirport() const
{
    if (airport_)
        return airport_;
    return scenery_ ? scenery_->nearestAirport(getLatitude(), getLongitude()) : nullptr;
}

// With no current runway the id is empty and the length 0. That is the state after setScenery, and
// while airportChanged is first sent for a new airfield.
QString AirportDialog::getRunwayId() const { return runway_ ? runway_->id : QString(); }
double AirportDialog::getRunwayLength() const { return runway_ ? runway_->length : 0.0; }

double AirportDialog::getLatitude() const
{
    const double value = parseDegrees(lat_edit_->text());
    return ns_box_->currentIndex() == 1 ? -value : value;
}

double AirportDialog::getLongitude() const
{
    const double value = parseDegrees(lon_edit_->text());
    return ew_box_->currentIndex() == 1 ? -value : value;
}

double AirportDialog::getHeading() const { return hdg_edit_->value(); }
// The factor leads from the displayed unit back to metres, so callers get metres whichever unit is
// shown.
double AirportDialog::getAltitude() const { return UnitValueBox::metric(alt_edit_, imperial() ? ftToM : 1.0); }
double AirportDialog::getAirspeed() const
{
    return UnitValueBox::metric(airspeed_edit_, imperial() ? ktsToKmh : 1.0);
}
QString AirportDialog::getTowplane() const { return towplane_select_->currentData().toString(); }
// These four tests rely on the order of the entries in start_method_. The setters and
// startMethodChanged use the same numbers, so a reordered list needs all of them changed.
bool AirportDialog::isAirborneStart() const { return start_method_->currentIndex() == 0; }
bool AirportDialog::isAerotow() const { return start_method_->currentIndex() == 1; }
bool AirportDialog::isWinchLaunch() const { return start_method_->currentIndex() == 2; }
bool AirportDialog::isSelfLaunch() const { return start_method_->currentIndex() == 3; }

// Splits the sign from the number: -47.5 selects S and writes "47.500000", which getLatitude puts
// together again. Setting the text by program does not emit editingFinished, so this sends no
// aircraftPosChanged; callers that need it must emit it.
void AirportDialog::setLatitude(double degrees)
{
    ns_box_->setCurrentIndex(degrees < 0 ? 1 : 0);
    lat_edit_->setText(QString::number(std::fabs(degrees), 'f', 6));
}

void AirportDialog::setLongitude(double degrees)
{
    ew_box_->setCurrentIndex(degrees < 0 ? 1 : 0);
    lon_edit_->setText(QString::number(std::fabs(degrees), 'f', 6));
}

void AirportDialog::setHeading(double degrees) { hdg_edit_->setValue(truncated(degrees)); }

void AirportDialog::setAltitude(double metres)
{
    if (imperial())
        alt_edit_->setSuffix(" ft");
    // Gets both the exact metres and the whole number to display. With imperial units 1000 m is
    // 3280.8 ft and shows as 3280.
    UnitValueBox::show(alt_edit_, metres, truncated(imperial() ? metres * mToFt : metres));
}

void AirportDialog::setAirspeed(double kmh)
{
    if (imperial())
        airspeed_edit_->setSuffix(" kts");
    UnitValueBox::show(airspeed_edit_, kmh, truncated(imperial() ? kmh * kmhToKts : kmh));
}

// Replaces only values too low for flight. After a ground start, 0 km/h and 0 m become 100 km/h
// and 1000 m, while 90 km/h and 500 m stay as they are.
void AirportDialog::applyAirborneClamps()
{
    if (getAirspeed() < 10)
        setAirspeed(100);
    if (getAltitude() < 1)
        setAltitude(1000);
}

void AirportDialog::setAirborneStart()
{
    start_method_->setCurrentIndex(0);
    towplane_select_->setEnabled(false);
    applyAirborneClamps();
}

// Changing the index already runs startMethodChanged, but Qt sends no signal when the entry was
// current before. The explicit calls make the result the same in both cases, putting the aircraft
// back on the runway. The other start setters work alike.
void AirportDialog::setAerotow()
{
    start_method_->setCurrentIndex(1);
    towplane_select_->setEnabled(true);
    updateFromRunway();
}

void AirportDialog::setWinchLaunch()
{
    start_method_->setCurrentIndex(2);
    towplane_select_->setEnabled(false);
    updateFromRunway();
}

void AirportDialog::setSelfLaunch()
{
    start_method_->setCurrentIndex(3);
    towplane_select_->setEnabled(false);
    updateFromRunway();
}

void AirportDialog::setTowplane(const QString& name)
{
    // Searches the folder ids stored as item data, not the visible type names. An unknown id
    // leaves the current choice in place.
    const int index = towplane_select_->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        towplane_select_->setCurrentIndex(index);
}

void AirportDialog::setScenery(LocationSelect* scenery)
{
    scenery_ = scenery;
    {
        // Keeps the selection slots from running during the clearing, while airport_ and runway_
        // still point into the former scenery.
        const QSignalBlocker listBlocker(apt_list_);
        const QSignalBlocker runwayBlocker(rwy_select_);
        apt_list_->clear();
        rwy_select_->clear();
    }
    runway_ = nullptr;
    airport_ = nullptr;
    setAltitudeMsl(false);
    start_method_->setCurrentIndex(0);
    towplane_select_->setEnabled(false);
    applyAirborneClamps();
    if (!scenery_)
        return;
    for (const Airport& airport : scenery_->airports()) {
        auto* row = new QListWidgetItem(airport.name + " (" + airport.code + ")", apt_list_);
        // The plain name is the key by which airportSelectionChanged and selectAirport find the
        // airfield; the visible text also holds the code, which the filter can match.
        row->setData(Qt::UserRole, airport.name);
    }
}

// Offers the aircraft folders whose aircraft.cfg has a tow_pilot_file key, sorted by folder name
// without regard to case. Unreadable configurations are logged and skipped. The result is false
// when no tug was found or the folder chooser was cancelled, and the box is then empty.
bool AirportDialog::loadTowplanes()
{
    QString folder = QString::fromStdString(Btk::dataDir);
    if (folder.isEmpty()) {
        logError() << "Warning: Missing VA2_RUZU!";
        folder = LauncherPrompts::getExistingDirectory(nullptr, QString(), QString());
    }
    towplane_select_->clear();
    if (folder.isEmpty()) // the chooser was cancelled
        return false;
    const QString aircraftFolder = folder + "/aircraft";
    const QStringList names =
        QDir(aircraftFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const std::string path = (aircraftFolder + "/" + name + "/aircraft.cfg").toStdString();
        BtkCfgFile file(path);
        if (!file.is_open() || file.fail()) {
            logError() << "warning: couldn't open config file " << path;
            continue;
        }
        // Shown by its type, as the aircraft page shows aircraft; chosen by its folder id.
        std::string type;
        bool towplane = false;
        char line[lineSize];
        while (file.getLine(line, lineSize)) {
            if (BtkCfgFile::matchKey(line, "tow_pilot_file"))
                towplane = true;
            else if (BtkCfgFile::matchKey(line, "aircraft_type"))
                BtkCfgFile::getString(line, "aircraft_type", type);
        }
        // An aircraft without a type is shown by its folder name. The folder name is stored as
        // data in either case, since getTowplane and setTowplane work with it.
        if (towplane)
            towplane_select_->addItem(type.empty() ? name : QString::fromStdString(type), name);
    }
    return towplane_select_->count() > 0;
}

// Does nothing without a current runway or when its id is empty, so the fields then keep their
// values.
void AirportDialog::updateFromRunway()
{
    if (!runway_ || runway_->id.isEmpty())
        return;
    // A copy, because the signals sent below can run slots that change runway_ before the last
    // use.
    const Runway runway = *runway_;
    setLatitude(runway.lat);
    setLongitude(runway.lon);
    // Comes after latitude and longitude: a changed heading runs updateAircraftHeading at once,
    // which reads the position fields and must find the new runway there. That signal carries the
    // whole-degree heading; the one at the end carries the exact one.
    hdg_edit_->setValue(truncated(runway.hdg));
    if (start_method_->currentIndex() >= 1 && start_method_->currentIndex() <= 3) {
        setAltitude(0);
        setAirspeed(0);
    }
    emit aircraftPosChanged(runway.lat, runway.lon, runway.hdg);
}

bool AirportDialog::selectAirport(QString apt)
{
    for (int row = 0; row < apt_list_->count(); ++row) {
        if (apt_list_->item(row)->data(Qt::UserRole).toString() != apt)
            continue;
        // Making another row current runs airportSelectionChanged, which sets the airfield and its
        // first runway. If the row was current already, no slot runs, and the call below still
        // returns the aircraft to the runway.
        apt_list_->setCurrentRow(row);
        updateFromRunway();
        return true;
    }
    return false;
}

// Needs airport_ to be set. An id that is not found falls back to the first runway, and an
// airfield without runways leaves runway_ null.
void AirportDialog::makeRunwayCurrent(const QString& id)
{
    runway_ = nullptr;
    for (const Runway& runway : airport_->runways)
        if (runway.id == id) {
            runway_ = &runway;
            break;
        }
    if (!runway_ && !airport_->runways.empty())
        runway_ = &airport_->runways.front();
    if (runway_)
        std::cerr << "runway: " << runway_->id.toStdString() << std::endl;
}

// Returns false and changes nothing if the id is not in the runway box or no airfield is chosen.
// airportChanged comes last, so listeners already read the new runway and position.
bool AirportDialog::selectRWY(QString rwy)
{
    const int index = rwy_select_->findData(rwy);
    if (index < 0 || !airport_)
        return false;
    makeRunwayCurrent(rwy);
    updateFromRunway();
    emit airportChanged();
    return true;
}

void AirportDialog::airportSelectionChanged()
{
    QListWidgetItem* row = apt_list_->currentItem();
    if (!scenery_ || !row)
        return;
    const QString name = row->data(Qt::UserRole).toString();
    const Airport* found = nullptr;
    for (const Airport& airport : scenery_->airports())
        if (airport.name == name) {
            found = &airport;
            break;
        }
    if (!found)
        return;
    airport_ = found;
    runway_ = nullptr;
    std::cerr << "airport: " << airport_->name.toStdString() << std::endl;
    {
        // The first item added would become current and run runwaySelectionChanged before the list
        // is complete; the runway is chosen explicitly further down instead.
        const QSignalBlocker blocker(rwy_select_);
        rwy_select_->clear();
        for (const Runway& runway : airport_->runways)
            rwy_select_->addItem("RWY " + runway.id, runway.id);
    }
    // Listeners see the new airfield with no runway yet. For a field without runways this is the
    // only signal, and the position fields keep their values; otherwise a second one follows once
    // the first runway is set.
    emit airportChanged();
    if (airport_->runways.empty())
        return;
    makeRunwayCurrent(rwy_select_->itemData(0).toString());
    updateFromRunway();
    emit airportChanged();
}

void AirportDialog::applyFilter(QString filter)
{
    for (int row = 0; row < apt_list_->count(); ++row) {
        QListWidgetItem* item = apt_list_->item(row);
        // Compares with the whole row text, so "demo" finds "Demo Field (DEMO)" by name or code,
        // and an empty filter shows every row. Rows are only hidden, so the chosen airfield stays
        // chosen.
        item->setHidden(!item->text().contains(filter, Qt::CaseInsensitive));
    }
}

void AirportDialog::airportActivated(QListWidgetItem*) {}

// Runs on every change of the heading box, by the user or by program, so setHeading also reports
// the position when the value differs.
void AirportDialog::updateAircraftHeading(int hdg)
{
    emit aircraftPosChanged(getLatitude(), getLongitude(), hdg);
}

void AirportDialog::updateAircraftPos()
{
    emit aircraftPosChanged(getLatitude(), getLongitude(), hdg_edit_->value());
}

void AirportDialog::setAltitudeMsl(bool msl)
{
    altitudeMsl_ = msl;
    if (altitudeLabel) // the start methods are listed before the form's label exists
        altitudeLabel->setText(msl ? tr("Altitude (QNH)") : tr("Altitude"));
}

// Also runs with -1 when the constructor clears the list; then no branch below touches speed,
// altitude or position, and the tug box is disabled. The tug box is enabled for aerotow alone.
void AirportDialog::startMethodChanged(int id)
{
    // A ground start's altitude is 0 above the field; going back to the air starts anew.
    if (id != 0)
        setAltitudeMsl(false);
    if (id == 0)
        applyAirborneClamps();
    else if (id >= 1 && id <= 3)
        updateFromRunway();
    towplane_select_->setEnabled(start_method_->currentIndex() == 1);
}

void AirportDialog::runwaySelectionChanged(int idx)
{
    // Qt reports -1 when a box has no current entry, so the index is checked before its data is
    // read.
    if (!airport_ || !scenery_ || idx < 0 || idx >= rwy_select_->count())
        return;
    makeRunwayCurrent(rwy_select_->itemData(idx).toString());
    updateFromRunway();
    emit airportChanged();
}

void AirportDialog::unitsChanged(int units)
{
    logDebug() << "LocationDialog::unitsChanged()";
    const bool imperial = units == 1;
    // The boxes still show the other units.
    const double kmh = UnitValueBox::metric(airspeed_edit_, imperial ? 1.0 : ktsToKmh);
    // Goes by the units argument, not by displayUnits: the old unit's factor reads the box and the
    // new one writes it. Switching 100 km/h to imperial shows 53 kts, and 1000 m shows 3280 ft.
    const double metres = UnitValueBox::metric(alt_edit_, imperial ? 1.0 : ftToM);
    airspeed_edit_->setSuffix(imperial ? " kts" : " km/h");
    UnitValueBox::show(airspeed_edit_, kmh, truncated(imperial ? kmh * kmhToKts : kmh));
    alt_edit_->setSuffix(imperial ? " ft" : " m");
    UnitValueBox::show(alt_edit_, metres, truncated(imperial ? metres * mToFt : metres));
}

void AirportDialog::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    // The base class ignores mouse events, which would pass them on to the parent widget.
    // Accepting after the base call keeps clicks on the panel's background from reaching it; the
    // order matters, as the base call would undo an earlier accept.
    event->accept();
}

void AirportDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    event->accept();
}
