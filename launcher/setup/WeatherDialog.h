// The weather page: simple wind and its wind layers, turbulence, visibility, thermals,
// cumulus and the date and time of the start. Values live only in the controls; stored
// values are metric, the altitude boxes and the dial's speed follow the display units.
#pragma once

#include <QFrame>
#include <QString>

class QDateEdit;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimeEdit;
class QWindDial;
class WindLayerDialog;

class WeatherDialog : public QFrame
{
    Q_OBJECT
public:
    explicit WeatherDialog(QWidget* parent = nullptr);
    ~WeatherDialog() override;

    WindLayerDialog* windLayerDialog() const { return windLayers_; }
    bool getGenLayers() const { return genLayers_; }
    void setGenLayers(bool on) { genLayers_ = on; }

    int getWindStrength() const;  // tenths of m/s
    int getWindDirection() const; // degrees
    int getThermalActivity() const;
    double getThermalStrength() const; // m/s
    double getThermalRadius() const;   // m
    double getThermalCeiling() const;  // m
    double getCumulusProb() const;
    double getCloudBase() const;  // m
    double getVisibility() const; // m
    double getTurbulence() const;
    QString getDate() const; // "ddMMyyyy"
    QString getTime() const; // "hhmmss"

    void setWindStrength(int tenthsMs);
    void setWindDirection(int degrees);
    void setThermalActivity(int maxThermals);
    void setThermalStrength(double ms);
    void setThermalRadius(double metres);
    void setThermalCeiling(double metres);
    void setCumulusProb(double fraction);
    void setCloudBase(double metres);
    void setVisibility(double metres);
    void setTurbulence(double fraction);
    void setDate(int day, int month, int year);
    void setTime(int hours, int minutes, int seconds);

    void setMultiplayerMode(bool on);

    // The Beaufort description of a wind speed in m/s.
    static QString beaufortText(double ms);

public slots:
    void updateSimpleWind();
    void updateSimpleWindSpeed(int tenthsMs);
    void editWindLayers();
    void layersReset();
    // Called only when the unit system really changed: a second call converts again.
    void unitsChanged(int units);
    void validateCloudBase(int val);
    void validateInversionAltitude(int val);

private:
    void setAltitudeBox(QSpinBox* box, double metres);
    double altitudeFromBox(const QSpinBox* box) const;

    QSlider* simple_wind_str_;
    QWindDial* wind_dial_;
    QPushButton* edit_layers_button_;
    QSlider* turb_slider_;
    QSlider* visibility_slider_;
    QSpinBox* visibility_spinbox_;
    QSlider* thermal_slider_;
    QSlider* thm_str_edit_;
    QSlider* thm_size_edit_;
    QSpinBox* ceiling_edit_;
    QSlider* clouds_slider_;
    QSpinBox* cloud_base_edit_;
    QDateEdit* date_edit_;
    QTimeEdit* time_edit_;
    QLabel* windDescription_; // Beaufort text of the simple wind

    WindLayerDialog* windLayers_;
    bool genLayers_ = true;
};
