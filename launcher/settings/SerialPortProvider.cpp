/*
 * Answers port questions from a listing of the machine's ports that is made on first use and kept
 * until current() is called again.
 */
#include "launcher/settings/SerialPortProvider.h"

#include "sim/VntSerialPortNames.h"

#include <vector>

namespace {

class MachinePorts : public SerialPortProvider
{
public:
    bool isPresent(const QString& name) override
    {
        // One listing serves the whole probe of COM1 to COM10.
        if (!listed_) {
            ports_ = VntSerialPortNames::systemPorts();
            listed_ = true;
        }
        const std::string text = name.toStdString();
        const int n = VntSerialPortNames::comNumber(text);
        // COMn is matched by count: with three ports listed COM3 is present and COM4 is not. Other
        // names are looked up directly.
        return n > 0 ? static_cast<size_t>(n) <= ports_.size() : VntSerialPortNames::isPresent(text);
    }

    QString deviceOf(const QString& name) override
    {
        // Called for its side effect of filling ports_, which the name mapping below needs.
        isPresent(name); // lists the ports once
        return QString::fromStdString(VntSerialPortNames::deviceName(name.toStdString(), ports_));
    }

    void forget() { listed_ = false; }

private:
    bool listed_ = false;
    std::vector<std::string> ports_;
};

SerialPortProvider* installed = nullptr;

} // namespace

SerialPortProvider& SerialPortProvider::current()
{
    static MachinePorts machine;
    if (installed)
        return *installed;
    // Drops the cached listing, so a caller keeps one reference for a whole series of questions.
    machine.forget(); // each dialog sees the ports as they are now
    return machine;
}

SerialPortProvider* SerialPortProvider::install(SerialPortProvider* provider)
{
    SerialPortProvider* previous = installed;
    installed = provider;
    return previous;
}
