// Where the NMEA page asks whether a serial port is there. The product answers from the
// machine's ports through the simulator's own port-name mapping (COMn is the n-th port);
// tests install a fixed set of names.
#pragma once

#include <QString>

class SerialPortProvider
{
public:
    virtual ~SerialPortProvider() = default;
    virtual bool isPresent(const QString& name) = 0;
    // The device a name opens ("/dev/ttyS0" for COM1 when that is the first port); the
    // name itself when it maps to nothing else.
    virtual QString deviceOf(const QString& name) { return name; }

    // The installed provider, the machine's when none is.
    static SerialPortProvider& current();
    // Installs a provider (null restores the machine's); returns the one it replaces, null for the machine's.
    static SerialPortProvider* install(SerialPortProvider* provider);
};
