// One controller's bindings as "joystick.dat" keeps them: per axis function the controller's
// axis with reverse, exponential and dead zone, per button function a button with auto
// repeat, and the entries the launcher does not know, kept as read so they survive a save.
// A device block of the file:
//
//   device {
//      id = 1a2b3c4d-0000-0000-0000-504944564944
//      name = Flight Stick
//      axis {
//          func    = ailerons
//          id      = 0
//          reverse = false
//          exponential = true
//          deadzone    = 0.05
//      }
//      button {
//          func   = zoom_in
//          id     = 2
//          repeat = true
//      }
//   }
#pragma once

#include <QString>
#include <QStringList>

#include <array>

struct JoystickDevice
{
    static constexpr int axisFunctions = 8;
    static constexpr int buttonFunctions = 23;

    struct Axis
    {
        int axis = -1; // the controller's axis 0..7, -1 unbound
        bool reverse = false;
        bool exponential = false;
        double deadZone = 0.0; // 0 to 1
    };
    struct Button
    {
        int button = -1; // the controller's button from 0, -1 unbound
        bool repeat = false; // active for as long as it is held
    };

    QString name;
    QString id;
    std::array<Axis, axisFunctions> axes{};
    std::array<Button, buttonFunctions> buttons{};
    // Lines of the block that the launcher does not read (device keys such as
    // "disable_hats", blocks of functions only the simulator knows), trimmed, with their
    // nesting depth below the device block.
    struct Line
    {
        int depth;
        QString text;
    };
    std::vector<Line> unknown;
};
