// The airfield and start panel of the location page: airfield, runway, start method and
// the airborne start's position, speed, height and heading. Holds the values only until
// the panel's controls arrive.
#pragma once

#include <QString>
#include <QWidget>

class Airport;

class AirportDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AirportDialog(QWidget* parent = nullptr);
    ~AirportDialog() override;

    double getLatitude() const { return latitude_; }   // degrees
    double getLongitude() const { return longitude_; } // degrees
    void setLatitude(double degrees) { latitude_ = degrees; }
    void setLongitude(double degrees) { longitude_ = degrees; }
    // The selected airfield, or null.
    const Airport* getAirport() const { return nullptr; }
    QString getRunwayId() const { return runwayId_; }
    double getRunwayLength() const { return 0.0; } // m, 0 without a runway
    // False when the airfield or runway is not listed; the selection stays.
    bool selectAirport(const QString& name);
    bool selectRWY(const QString& id);

    void setAirborneStart() { method_ = Airborne; }
    void setAerotow() { method_ = Aerotow; }
    void setWinchLaunch() { method_ = Winch; }
    void setSelfLaunch() { method_ = SelfLaunch; }
    bool isAerotow() const { return method_ == Aerotow; }
    bool isWinchLaunch() const { return method_ == Winch; }
    bool isSelfLaunch() const { return method_ == SelfLaunch; }
    void setTowplane(const QString& id) { towplane_ = id; }
    QString getTowplane() const { return towplane_; }

    void setAirspeed(double kmh) { airspeedKmh_ = kmh; }
    double getAirspeed() const { return airspeedKmh_; }
    void setAltitude(double metres) { altitudeM_ = metres; }
    double getAltitude() const { return altitudeM_; }
    void setHeading(double degrees) { headingDeg_ = degrees; }
    double getHeading() const { return headingDeg_; }

private:
    enum Method { Airborne, Aerotow, Winch, SelfLaunch };
    Method method_ = Airborne;
    double latitude_ = 0, longitude_ = 0;
    QString runwayId_, towplane_;
    double airspeedKmh_ = 0, altitudeM_ = 0, headingDeg_ = 0;
};
