// The airfield and start panel over the location page's map: the scenery's airfields with
// a filter, the runway, the start method and tow plane, and the start position, altitude,
// airspeed and heading. Values go in and out in degrees, m and km/h; the spin boxes show
// whole numbers in the display units (truncated).
#pragma once

#include <QFrame>
#include <QString>

struct Airport;
class LocationSelect;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
struct Runway;

class AirportDialog : public QFrame
{
    Q_OBJECT
public:
    explicit AirportDialog(QWidget* parent = nullptr);
    ~AirportDialog() override;

    // Degrees from "47.5" or "47:30:00" (degrees:minutes:seconds), '.' as the decimal point
    // whatever the locale; 0 for text that is no number.
    static double parseDegrees(const QString& text);

    // The current airfield; without one the scenery's airfield nearest to the entered
    // position; null without a scenery or airfields.
    const Airport* getAirport() const;
    QString getRunwayId() const;
    double getRunwayLength() const; // m, 0 without a runway
    double getLatitude() const;     // degrees, south negative
    double getLongitude() const;    // degrees, west negative
    double getHeading() const;      // degrees
    double getAltitude() const;     // m
    double getAirspeed() const;     // km/h
    // An airborne start's altitude is above sea level (a situation's QNH), not above the
    // ground under the start.
    bool isAltitudeMsl() const { return altitudeMsl_; }
    QString getTowplane() const;
    bool isAirborneStart() const;
    bool isAerotow() const;
    bool isWinchLaunch() const;
    bool isSelfLaunch() const;

    void setLatitude(double degrees);
    void setLongitude(double degrees);
    void setHeading(double degrees);
    void setAltitude(double metres);
    void setAirspeed(double kmh);
    void setAltitudeMsl(bool msl);
    void setAirborneStart();
    void setAerotow();
    void setWinchLaunch();
    void setSelfLaunch();
    void setTowplane(const QString& name);
    void setScenery(LocationSelect* scenery);
    // Lists the aircraft folders whose "aircraft.cfg" names a tow pilot; true when any.
    bool loadTowplanes();
    // Position and heading from the current runway; a ground start also zeroes altitude
    // and airspeed.
    void updateFromRunway();

signals:
    void airportChanged();
    void aircraftPosChanged(double lat, double lon, double hdg);

public slots:
    bool selectAirport(QString apt);
    // False when no runway entry has this id or no airfield is current.
    bool selectRWY(QString rwy);
    void airportSelectionChanged();
    void applyFilter(QString filter);
    void airportActivated(QListWidgetItem* item);
    void updateAircraftHeading(int hdg);
    void updateAircraftPos();
    void startMethodChanged(int id);
    void runwaySelectionChanged(int idx);
    void unitsChanged(int units);

protected:
    // The panel keeps its clicks from the map beneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildForm();
    void applyAirborneClamps();
    void makeRunwayCurrent(const QString& id);

    LocationSelect* scenery_ = nullptr;
    const Airport* airport_ = nullptr;
    const Runway* runway_ = nullptr;
    bool altitudeMsl_ = false;

    QLabel* mainHeadingLabel = nullptr;
    QLabel* altitudeLabel = nullptr;
    QLineEdit* apt_filter_ = nullptr;
    QListWidget* apt_list_ = nullptr;
    QComboBox* rwy_select_ = nullptr;
    QComboBox* start_method_ = nullptr;
    QComboBox* towplane_select_ = nullptr;
    QLineEdit* lat_edit_ = nullptr;
    QComboBox* ns_box_ = nullptr;
    QLineEdit* lon_edit_ = nullptr;
    QComboBox* ew_box_ = nullptr;
    QSpinBox* alt_edit_ = nullptr;
    QSpinBox* airspeed_edit_ = nullptr;
    QSpinBox* hdg_edit_ = nullptr;
};
