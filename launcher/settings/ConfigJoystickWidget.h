// The joystick settings page: the connected controllers, the binding of eight axis and 23
// button functions per controller with their options, capture by moving the control, and
// "joystick.dat" in the user folder. Controllers that are not connected keep their blocks.
#pragma once

#include "devices/joystick/GngJoysticks.h"
#include "launcher/settings/ConfigModule.h"
#include "launcher/settings/JoystickDevice.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class JoyAxisTableItem;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTextStream;

class ConfigJoystickWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    // Display and file names of the functions, in function order.
    static const char* const axisFileNames[JoystickDevice::axisFunctions];
    static const char* const buttonFileNames[JoystickDevice::buttonFunctions];

    ConfigJoystickWidget(QWidget* parent, QWidget* deviceWindow);
    ~ConfigJoystickWidget() override;

    void load(VntOptions& options) override;
    void store(VntOptions& options) override;

    bool initDevices();
    void setDefaults(GngJoystick& device, JoystickDevice& record);
    bool readJoystickFile(const QString& path);
    // Written to a temporary name in the same folder, then renamed over the old file.
    bool writeJoystickFile(const QString& path);
    void showDevice(int device);
    bool checkAxisConflict(int function, int axis);
    bool checkButtonConflict(int function, int button);
    static int buttonIndex(const QString& fileName);
    static int axisIndex(const QString& fileName);
    bool isDeviceConnected(const QString& id) const;
    static int selectedRow(QTableWidget* table);
    JoyAxisTableItem* axisItem(int row) const;
    JoyAxisTableItem* buttonItem(int row) const;

    const std::vector<JoystickDevice>& records() const { return records_; }
    int currentRecord() const { return currentRecord_; }
    int currentDevice() const { return currentDevice_; }
    GngJoysticks& devices() { return devices_; }
    // The defaults go once per program run; a test that stands for a new run starts afresh.
    static void resetDefaultsGiven();
    static QString joystickFilePath();

public slots:
    void changeDevice(int i);
    void axisChanged(int func, int axis);
    void buttonChanged(int func, int button);
    void axisSelectionChanged();
    void axisOptionsChanged();
    void buttonSelectionChanged();
    void buttonOptionsChanged();
    void grabAxis();
    void grabButton();

private:
    void buildForm();
    void writeAxis(QTextStream& out, int function, const JoystickDevice::Axis& axis) const;
    void writeButton(QTextStream& out, int function, const JoystickDevice::Button& button) const;
    bool checkConflict(bool axes, int function, int index);
    void fillTable(QTableWidget* table, const QStringList& names, const QStringList& choices,
                   const std::vector<int>& values, bool axes);
    bool haveRecord() const { return currentRecord_ >= 0 && currentRecord_ < static_cast<int>(records_.size()); }

    GngJoysticks devices_;
    std::vector<JoystickDevice> records_;
    int currentRecord_ = 0;
    int currentDevice_ = -1;
    QStringList axisNames_;
    QStringList buttonNames_;
    QWidget* deviceWindow_; // not owned

    QComboBox* deviceBox_ = nullptr;
    QTableWidget* axisTable_ = nullptr;
    QGroupBox* axisOptions_ = nullptr;
    QPushButton* grabAxis_ = nullptr;
    QCheckBox* reverse_ = nullptr;
    QCheckBox* exponential_ = nullptr;
    QSlider* deadZone_ = nullptr;
    QSpinBox* deadZoneBox_ = nullptr;
    QTableWidget* buttonTable_ = nullptr;
    QGroupBox* buttonOptions_ = nullptr;
    QPushButton* grabButton_ = nullptr;
    QCheckBox* autoRepeat_ = nullptr;
};
