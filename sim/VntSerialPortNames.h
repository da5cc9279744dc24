// Serial port names as "options.dat" holds them ("COM1" and so on) and the ports of this
// machine: COMn is the n-th serial port in natural name order (ttyS0, ttyS1, ..., ttyS10,
// ttyUSB0). Any other name is a port name of its own and passes unchanged. The launcher's
// port list and the simulator's NMEA output share this mapping.
#pragma once

#include <string>
#include <vector>

namespace VntSerialPortNames {

// The machine's serial ports, in natural name order.
std::vector<std::string> systemPorts();
// n for "COMn" (letter case ignored, n >= 1), else 0.
int comNumber(const std::string& name);
// The port to open for a name, over a given port list: COMn beyond the list stays as it is.
std::string deviceName(const std::string& name, const std::vector<std::string>& ports);
std::string deviceName(const std::string& name);
// Whether a "COMn" name has a port on this machine; other names are asked as they are.
bool isPresent(const std::string& name);
// Natural order: equal letter prefixes compare by their trailing number.
bool naturalLess(const std::string& a, const std::string& b);

} // namespace VntSerialPortNames
