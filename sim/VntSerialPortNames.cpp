/*
 * Maps COMn names to this machine's ports by their place in a naturally sorted list. The list is
 * read anew from Qt on each query, so a number can point to another device once ports are added or
 * removed. comNumber decides which names are mapped; where it gives 0, the name is used literally.
 */
#include "sim/VntSerialPortNames.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <cctype>

namespace VntSerialPortNames {

namespace {
// The name split into the text before its trailing digits and their value (-1 without).
std::pair<std::string, long long> splitNumber(const std::string& name)
{
    size_t end = name.size();
    // The cast matters because isdigit is undefined for negative char values.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    const std::string digits = name.substr(end);
    long long value = -1;
    // Up to 17 digits fit a long long; a longer run keeps -1 and is ordered by the text comparison
    // in naturalLess.
    if (!digits.empty() && digits.size() < 18)
        value = std::stoll(digits);
    return {name.substr(0, end), value};
}
} // namespace

bool naturalLess(const std::string& a, const std::string& b)
{
    auto left = splitNumber(a), right = splitNumber(b);
    if (left.first != right.first)
        return left.first < right.first;
    // Comparing values puts ttyS2 before ttyS10, which plain text order would reverse.
    if (left.second != right.second)
        return left.second < right.second;
    // Names such as ttyS1 and ttyS01 tie up to here; the text settles them.
    return a < b;
}

std::vector<std::string> systemPorts()
{
    std::vector<std::string> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back(info.portName().toStdString());
    std::sort(ports.begin(), ports.end(), naturalLess);
    return ports;
}

int comNumber(const std::string& name)
{
    // At most nine digits follow the prefix, so stoll cannot overflow.
    if (name.size() < 4 || name.size() > 12)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    for (size_t i = 3; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    const long long n = std::stoll(name.substr(3));
    return n >= 1 && n <= 1000000 ? static_cast<int>(n) : 0;
}

std::string deviceName(const std::string& name, const std::vector<std::string>& ports)
{
    const int n = comNumber(name);
    // With ttyS0 and ttyUSB0 present, COM2 gives ttyUSB0 and COM3 comes back unchanged.
    if (n >= 1 && static_cast<size_t>(n) <= ports.size())
        return ports[static_cast<size_t>(n) - 1];
    return name;
}

std::string deviceName(const std::string& name)
{
    return comNumber(name) > 0 ? deviceName(name, systemPorts()) : name;
}

bool isPresent(const std::string& name)
{
    const int n = comNumber(name);
    if (n > 0)
        return static_cast<size_t>(n) <= systemPorts().size();
    const QString wanted = QString::fromStdString(name);
    // Either form matches, such as ttyS0 or /dev/ttyS0.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (info.portName() == wanted || info.systemLocation() == wanted)
            return true;
    return false;
}

} // namespace VntSerialPortNames
