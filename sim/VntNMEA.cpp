/*
 * Turns aircraft, control and wind values into checksummed text sentences and sends them out of a
 * serial port. VntNmeaInput::of gathers the values, gpsSentences or stateSentence formats them,
 * frame wraps each sentence, and write hands the finished buffer to QSerialPort. The send methods
 * ask writePending first and drop the new set while older bytes are still waiting. Without an open
 * port, write prints the text to standard error and returns false.
 */
#include "sim/VntNMEA.h"

#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftState.h"
#include "sim/VntSerialPortNames.h"
#include "weather/VntAtmosphere.h"

#include <QSerialPort>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double knotsPerMs = 1.9438446603753485;
constexpr double radToDeg = 57.29577951308232;

// Degrees and minutes of an absolute angle, the minutes rounded to the printed decimals
// and carried into the degrees, so 59.996' never reads "60.00".
void degreesMinutes(double angle, int decimals, int& degrees, double& minutes)
{
    // The sign is dropped here; gpsSentences prints it as the N/S or E/W letter. With two
    // decimals, 47.99995 gives 59.997 raw minutes, which round to 60.00 and carry to 48 degrees 0
    // minutes.
    const double absolute = std::fabs(angle);
    degrees = static_cast<int>(absolute);
    const float rawMinutes = static_cast<float>((absolute - degrees) * 60.0);
    const double scale = std::pow(10.0, decimals);
    minutes = std::round(rawMinutes * scale) / scale;
    if (minutes >= 60.0) {
        degrees += 1;
        minutes -= 60.0;
    }
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    // vsnprintf cuts the text at 255 characters; a longer body would go out shortened, with a
    // checksum that matches the shortened text.
    char text[256];
    va_list args;
    va_start(args, pattern);
    vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

int atLeastZero(double value) { return std::max(0, static_cast<int>(value)); }

} // namespace

VntNmeaInput VntNmeaInput::of(double timeOfDay, const VntAircraftState& state, const VntAircraftControls& controls,
                              VntAtmosphere* atmosphere)
{
    // The date fields stay 0 here, so rmcDate uses the computer's date unless the caller fills
    // them in.
    VntNmeaInput in;
    in.timeOfDay = timeOfDay;
    in.latitude = state.latitude;
    in.longitude = state.longitude;
    in.altitude = state.altitude;
    in.groundSpeed = state.localVelocity.length();
    // atan2 gives -180 to 180 degrees, measured from x towards y, and a negative result gains a
    // full turn: x = 0, y = -10 gives -90, stored as 270.
    double track = std::atan2(state.localVelocity.y, state.localVelocity.x) * radToDeg;
    in.groundTrack = track < 0 ? track + 360.0 : track;
    in.trueAirspeed = state.trueAirspeed;
    in.alpha = state.alpha;
    in.beta = state.beta;
    in.roll = state.roll;
    in.pitch = state.pitch;
    in.bodyAccelerationZ = state.bodyAcceleration.z;
    in.vario = state.vario;
    in.varioAverage = state.varioAverage;
    in.macCready = controls.macCready;
    if (atmosphere) {
        const BtkVec3d wind = atmosphere->getWinds(state);
        in.windNorth = wind.x;
        in.windEast = wind.y;
        in.windDown = wind.z;
    }
    return in;
}

VntNMEA::VntNMEA() = default;

VntNMEA::~VntNMEA()
{
    close();
}

bool VntNMEA::open(const std::string& portName, int baudRate)
{
    // One port is held at a time; the earlier one is closed first, so the same device can be
    // opened again.
    if (port_)
        close();
    fprintf(stderr, "VntNMEA: open serial port: %s\n", portName.c_str());
    port_ = std::make_unique<QSerialPort>(QString::fromStdString(VntSerialPortNames::deviceName(portName)));
    if (!port_->open(QIODevice::WriteOnly)) {
        fprintf(stderr, "VntNMEA: Wasn't able to open serial port %s: %s\n", portName.c_str(),
                port_->errorString().toLocal8Bit().constData());
        // The reset destroys the object that holds the error text, so it has to follow the
        // message.
        port_.reset();
        return false;
    }
    static const int rates[] = {4800, 9600, 14400, 19200, 38400, 57600, 115200};
    if (std::find(std::begin(rates), std::end(rates), baudRate) == std::end(rates)) {
        fprintf(stderr, "Invalid baud rate \n");
        return false;
    }
    if (!port_->setBaudRate(baudRate) || !port_->setDataBits(QSerialPort::Data8) ||
        !port_->setParity(QSerialPort::NoParity) || !port_->setStopBits(QSerialPort::OneStop) ||
        !port_->setFlowControl(QSerialPort::NoFlowControl)) {
        fprintf(stderr, "VntNMEA: Failed to set serial port parameters!\n");
        return false;
    }
    port_->setReadBufferSize(queueBytes);
    return true;
}

// Can be called repeatedly, and the destructor calls it too, so the message appears even when no
// port was ever opened.
void VntNMEA::close()
{
    fprintf(stderr, "VntNMEA::close()\n");
    if (port_ && port_->isOpen())
        port_->close();
    port_.reset();
    buffer.clear();
    // clear alone keeps the allocation; this asks for the memory back as well.
    buffer.shrink_to_fit();
}

bool VntNMEA::isOpen() const
{
    return port_ && port_->isOpen();
}

bool VntNMEA::writePending() const
{
    // Qt buffers what write accepts and passes it to the device later; this counts the bytes still
    // in that buffer. Without a port the answer is false, so a send goes on to write and fails
    // there.
    return port_ && port_->bytesToWrite() > 0;
}

std::string VntNMEA::frame(char lead, const std::string& body)
{
    // XOR of the body's bytes, leaving out the lead character and the asterisk. It cannot exceed
    // 255, so two hex digits hold it: the body AB gives 41 xor 42 = 03, and the sentence ends in
    // *03.
    unsigned checksum = 0;
    for (unsigned char byte : body)
        checksum ^= byte;
    char tail[8];
    snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
    return lead + body + tail;
}

double VntNMEA::windDirection(double north, double east)
{
    // The zero vector has no direction and would divide by zero below.
    if (north == 0.0 && east == 0.0)
        return 0.0;
    // acos covers only 0 to 180 degrees, so a negative east mirrors the angle into the other half:
    // north 0, east -5 gives 90, then 270. The clamp stops rounding from pushing the ratio past 1,
    // where acos returns NaN.
    double direction = std::acos(std::clamp(north / std::sqrt(north * north + east * east), -1.0, 1.0));
    if (east < 0)
        direction = 2 * M_PI - direction;
    return direction * radToDeg;
}

std::string VntNMEA::rmcDate(const VntNmeaInput& in)
{
    int day = in.day, month = in.month, year = in.year;
    if (day <= 0) {
        time_t now = ::time(nullptr);
        struct tm local{};
        localtime_r(&now, &local);
        day = local.tm_mday;
        // tm_mon counts from 0 and needs the 1. tm_year counts from 1900 and needs no correction,
        // since only its last two digits are printed: 125 and 2025 both give 25.
        month = local.tm_mon + 1;
        year = local.tm_year;
    }
    return format("%02d%02d%02d", std::clamp(day, 0, 99), std::clamp(month, 0, 99), ((year % 100) + 100) % 100);
}

std::string VntNMEA::trackText(double degrees)
{
    // Rounded to the tenth first, so that 359.96 reads 0.0 and never 360.0.
    double tenths = std::round(std::fmod(std::isfinite(degrees) ? degrees : 0.0, 360.0) * 10.0);
    // fmod keeps the sign, so -0.5 degrees arrives as -5 tenths and becomes 3595, printed as
    // 359.5. A NaN or infinite track has already been replaced by 0.
    if (tenths < 0)
        tenths += 3600.0;
    if (tenths >= 3600.0)
        tenths -= 3600.0;
    return format("%03.1f", tenths / 10.0 + 0.0); // + 0.0: never "-0.0"
}

// Returns five sentences joined in one string, so that a single write carries the whole set.
std::string VntNMEA::gpsSentences(const VntNmeaInput& in)
{
    // Whole milliseconds of the clock first: frame times summed in binary leave a second
    // just short of itself, which would repeat the second before.
    const long s = static_cast<long>(std::floor(std::round(in.timeOfDay * 1000.0) / 1000.0));
    // The modulo on the hours wraps a clock that runs past midnight: 86405 s prints as 000005.
    const int hours = static_cast<int>((s / 3600) % 24), minutes = static_cast<int>((s / 60) % 60),
              seconds = static_cast<int>(s % 60);
    const char ns = in.latitude >= 0 ? 'N' : 'S', ew = in.longitude >= 0 ? 'E' : 'W';
    int latDeg, lonDeg;
    double latMin, lonMin;

    std::string out;
    degreesMinutes(in.latitude, 2, latDeg, latMin);
    degreesMinutes(in.longitude, 2, lonDeg, lonMin);
    out += frame('$', format("GPRMC,%02d%02d%02d,A,%02d%05.2f,%c,%03d%05.2f,%c,%.1f,%s,%s,000.0,E", hours, minutes,
                             seconds, latDeg, latMin, ns, lonDeg, lonMin, ew, in.groundSpeed * knotsPerMs,
                             trackText(in.groundTrack).c_str(), rmcDate(in).c_str()));
    // The angles are split again because the rounding must match the four decimals printed here.
    // Latitude 47.5125 reads 4730.75 above and 4730.7500 here.
    degreesMinutes(in.latitude, 4, latDeg, latMin);
    degreesMinutes(in.longitude, 4, lonDeg, lonMin);
    out += frame('$', format("GPGGA,%02d%02d%02d,%02d%07.4f,%c,%03d%07.4f,%c,1,07,1.5,%.1f,M,0.0,M,0,0000", hours,
                             minutes, seconds, latDeg, latMin, ns, lonDeg, lonMin, ew, in.altitude));
    out += frame('$', format("PCAID,L,%d,%d,0", static_cast<int>(in.altitude), 0));

    const double windSpeed = std::sqrt(in.windNorth * in.windNorth + in.windEast * in.windEast);
    // Scaled integers: wind speed in tenths, airspeed in hundredths, altitude raised by 1000. Both
    // varios and the vertical wind are tenths of a knot around 200: a vario of 2 m/s gives 238,
    // while -12 m/s would give -33 and is held at 0. windDown is subtracted, so rising air reads
    // above 200.
    out += frame('!', format("w,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                             static_cast<int>(windDirection(in.windNorth, in.windEast)),
                             static_cast<int>(windSpeed * 10), 1, 500, static_cast<int>(in.altitude + 1000), 1013,
                             static_cast<int>(in.trueAirspeed * 100),
                             atLeastZero(in.vario * knotsPerMs * 10 + 200),
                             atLeastZero(in.varioAverage * knotsPerMs * 10 + 200),
                             atLeastZero(200 - in.windDown * knotsPerMs * 10),
                             static_cast<int>(static_cast<float>(in.macCready * 10) * knotsPerMs), 0, 0));
    // The last value is the acceleration in multiples of 9.80665 m/s^2, plus 1: an acceleration of
    // 0 prints 1.00.
    out += frame('!', format("s,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f", in.pitch * radToDeg, in.roll * radToDeg,
                             in.alpha * radToDeg, in.beta * radToDeg, in.vario,
                             in.bodyAccelerationZ / 9.80665 + 1));
    return out;
}

std::string VntNMEA::stateSentence(const VntNmeaInput& in)
{
    // The same six values as the s sentence, with three decimals instead of two; a changed formula
    // has to be changed in both.
    return frame('!', format("st,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f", in.pitch * radToDeg, in.roll * radToDeg,
                             in.alpha * radToDeg, in.beta * radToDeg, in.vario,
                             in.bodyAccelerationZ / 9.80665 + 1));
}

bool VntNMEA::sendGpsSentences(const VntNmeaInput& input)
{
    // Tested before formatting, so a skipped set leaves buffer as it was.
    if (writePending()) {
        fprintf(stderr, "VntNMEA: Output busy, please wait...\n");
        return false;
    }
    buffer = gpsSentences(input);
    return write();
}

bool VntNMEA::sendGpsSentences(double timeOfDay, const VntAircraftState& state, const VntAircraftControls& controls,
                               VntAtmosphere* atmosphere)
{
    return sendGpsSentences(VntNmeaInput::of(timeOfDay, state, controls, atmosphere));
}

bool VntNMEA::sendStateSentence(const VntNmeaInput& input)
{
    if (writePending())
        return false;
    buffer = stateSentence(input);
    return write();
}

bool VntNMEA::sendStateSentence(const VntAircraftState& state)
{
    // stateSentence reads no time, control or wind value, so the 0, the default controls and the
    // null atmosphere never show in the output.
    VntAircraftControls noControls;
    return sendStateSentence(VntNmeaInput::of(0, state, noControls, nullptr));
}

bool VntNMEA::write()
{
    if (!isOpen()) {
        fprintf(stderr, "VntNMEA: write error: %s\n", buffer.c_str());
        return false;
    }
    const qint64 written = port_->write(buffer.data(), static_cast<qint64>(buffer.size()));
    // Qt returns the number of bytes it accepted, or -1; anything but the full size counts as
    // failure, and the rest is not retried.
    if (written != static_cast<qint64>(buffer.size())) {
        fprintf(stderr, "VntNMEA: write error: %s\n", buffer.c_str());
        return false;
    }
    return true;
}
