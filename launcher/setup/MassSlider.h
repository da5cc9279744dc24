// The slider of one load station on the options panel: moving it sets the station's level.
#pragma once

#include <QSlider>

struct LoadStation;

class MassSlider : public QSlider
{
    Q_OBJECT
public:
    MassSlider(LoadStation* station, QWidget* parent = nullptr);
    LoadStation* station() const { return station_; }

public slots:
    void setLevel(int value);

private:
    LoadStation* station_;
};
