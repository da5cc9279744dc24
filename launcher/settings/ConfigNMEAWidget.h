// The NMEA settings page: the serial output on or off and its port. COM1 to COM10 are
// offered when present, each shown with the device it opens ("/dev/ttyUSB0 (COM1)") and
// stored by its COM name; a port from the options file that was not found is added, and
// a name typed into the list is kept as typed.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

class ConfigNMEAWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigNMEAWidget(QWidget* parent = nullptr);
    ~ConfigNMEAWidget() override;

    void load(VntOptions& options) override;
    void store(VntOptions& options) override;

private:
    void probePorts();

    QCheckBox* enable_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QComboBox* port_ = nullptr;
};
