// Stand-ins for the devices the settings pages list: display modes, sound devices, serial
// ports and game controllers. Each installs itself for its lifetime. Fake controllers have
// no SDL device behind them, so a test moves them by setting their records.
#pragma once

#include "devices/joystick/GngJoysticks.h"
#include "launcher/settings/DisplayModeProvider.h"
#include "launcher/settings/JoystickProvider.h"
#include "launcher/settings/SerialPortProvider.h"
#include "launcher/settings/SoundDeviceProvider.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// The constructor keeps what install returned and the destructor installs it again, so two fakes
// of one kind must end in the reverse order of their creation. The other fakes here work the same
// way. list_ is public, so a test can change it between calls.
class FakeDisplayModes : public DisplayModeProvider
{
public:
    explicit FakeDisplayModes(std::vector<DisplayMode> list = {}) : list_(std::move(list))
    {
        previous_ = install(this);
    }
    ~FakeDisplayModes() override { install(previous_); }
    std::vector<DisplayMode> modes() override { return list_; }
    std::vector<DisplayMode> list_;

private:
    DisplayModeProvider* previous_;
};

class FakeSoundDevices : public SoundDeviceProvider
{
public:
    explicit FakeSoundDevices(std::vector<std::string> names = {}, SoundDeviceList::Enumeration kind = SoundDeviceList::All)
    {
        list.enumeration = kind;
        // Set even when names is empty; a test that needs the other state changes the public list
        // afterwards.
        list.listed = true;
        list.names = std::move(names);
        previous_ = install(this);
    }
    ~FakeSoundDevices() override { install(previous_); }
    SoundDeviceList devices() override { return list; }
    SoundDeviceList list;

private:
    SoundDeviceProvider* previous_;
};

class FakeSerialPorts : public SerialPortProvider
{
public:
    explicit FakeSerialPorts(QStringList present = {}, QMap<QString, QString> devices = {})
        : present_(std::move(present)), devices_(std::move(devices))
    {
        previous_ = install(this);
    }
    ~FakeSerialPorts() override { install(previous_); }
    // Each query is logged in asked before the answer, so repeated names and names that are not
    // present appear there too.
    bool isPresent(const QString& name) override
    {
        asked.push_back(name);
        return present_.contains(name);
    }
    // A name without an entry in devices_ comes back unchanged: with only COM1 mapped to ttyS0,
    // COM2 gives COM2.
    QString deviceOf(const QString& name) override { return devices_.value(name, name); }
    QStringList asked;

private:
    QStringList present_;
    QMap<QString, QString> devices_;
    SerialPortProvider* previous_;
};

struct FakeStick
{
    std::string name;
    std::string id;
    std::vector<std::string> axisNames; // the axes it reports, from index 0
    int buttons = 12;
};

class FakeJoysticks : public JoystickProvider
{
public:
    explicit FakeJoysticks(std::vector<FakeStick> sticks = {}) : sticks(std::move(sticks)) { previous_ = install(this); }
    ~FakeJoysticks() override { install(previous_); }
    // Counts before looking at fail, so inits includes failed attempts. On failure devices is left
    // as it was; on success the sticks are appended to what it already holds.
    bool init(GngJoysticks& devices, void*) override
    {
        ++inits;
        if (fail)
            return false;
        for (const FakeStick& stick : sticks) {
            auto device = std::make_unique<GngJoystick>();
            device->productName = stick.name;
            device->guidText = stick.id;
            // Gives each stick the full set of axis records; those past the last name keep their
            // default values.
            device->axes.assign(GngJoystick::axisRecords, GngJoystickAxis());
            // Names beyond the number of records are dropped.
            for (size_t i = 0; i < stick.axisNames.size() && i < device->axes.size(); ++i) {
                device->axes[i].name = stick.axisNames[i];
                device->axes[i].present = true;
            }
            // buttons must not be negative, as the cast would turn it into a huge count.
            device->buttons.assign(static_cast<size_t>(stick.buttons), GngJoystickButton());
            devices.devices.push_back(std::move(device));
        }
        return true;
    }
    std::vector<FakeStick> sticks;
    bool fail = false;
    int inits = 0;

private:
    JoystickProvider* previous_;
};

// A stick with the six main axes and a slider, as DirectInput names them.
inline FakeStick flightStick(const std::string& name = "Flight Stick", const std::string& id = "0000000a-0000-0000-0000-000000000001")
{
    return {name, id, {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider"}, 12};
}
