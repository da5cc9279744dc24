// The weather page: date and time, thermals, clouds, visibility, turbulence and the simple
// wind with its wind layers. Holds the values at the page's initial settings until its
// controls arrive; every value is metric.
#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>

class WindLayerDialog;

class WeatherDialog : public QWidget
{
    Q_OBJECT
public:
    explicit WeatherDialog(QWidget* parent = nullptr);
    ~WeatherDialog() override;

    void setDate(int day, int month, int year) { date_ = QDate(year, month, day); }
    void setTime(int hours, int minutes, int seconds) { time_ = QTime(hours, minutes, seconds); }
    QDate getDate() const { return date_; }
    QTime getTime() const { return time_; }

    void setThermalStrength(double ms) { thermalStrength_ = ms; }
    double getThermalStrength() const { return thermalStrength_; }
    void setThermalRadius(double metres) { thermalRadius_ = metres; }
    double getThermalRadius() const { return thermalRadius_; }
    void setThermalCeiling(double metres) { thermalCeiling_ = metres; }
    double getThermalCeiling() const { return thermalCeiling_; }
    void setThermalActivity(int maxThermals) { thermalActivity_ = maxThermals; }
    int getThermalActivity() const { return thermalActivity_; }
    void setCumulusProb(double fraction) { cumulusProb_ = fraction; }
    double getCumulusProb() const { return cumulusProb_; }
    void setCloudBase(double metres) { cloudBase_ = metres; }
    double getCloudBase() const { return cloudBase_; }
    void setVisibility(double metres) { visibility_ = metres; }
    double getVisibility() const { return visibility_; }
    void setTurbulence(double fraction) { turbulence_ = fraction; }
    double getTurbulence() const { return turbulence_; }
    void setWindStrength(int tenthsMs) { windStrength_ = tenthsMs; }
    int getWindStrength() const { return windStrength_; }
    void setWindDirection(int degrees) { windDirection_ = degrees; }
    int getWindDirection() const { return windDirection_; }

    void setGenerateLayers(bool on) { generateLayers_ = on; }
    bool generateLayers() const { return generateLayers_; }
    // Builds the wind layers from the simple wind.
    void updateSimpleWind() {}
    void unitsChanged() {}
    void setMultiplayerMode(bool on) { multiplayerMode_ = on; }
    bool multiplayerMode() const { return multiplayerMode_; }

    WindLayerDialog* windLayerDialog() const { return windLayers_; }

private:
    WindLayerDialog* windLayers_;
    QDate date_{2005, 7, 1};
    QTime time_{12, 0, 0};
    double thermalStrength_ = 5.0; // m/s
    double thermalRadius_ = 300;   // m
    double thermalCeiling_ = 0;    // m
    int thermalActivity_ = 3750;   // thermals at most
    double cumulusProb_ = 0.5;
    double cloudBase_ = 0;         // m
    double visibility_ = 100000;   // m
    double turbulence_ = 1.0;
    int windStrength_ = 100;       // tenths of m/s
    int windDirection_ = 360;      // degrees
    bool generateLayers_ = true;
    bool multiplayerMode_ = false;
};
