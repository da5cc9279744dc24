// The serial port that the GPS and instrument sentences go out on. Writes never wait: a
// set offered while the port still holds bytes of the previous one is dropped.
#pragma once

#include <memory>
#include <string>

class QSerialPort;
class VntAircraftControls;
class VntAircraftState;
class VntAtmosphere;

// What the sentences report, gathered from the aircraft, its controls and the weather.
struct VntNmeaInput
{
    double timeOfDay = 0;              // s of the UTC day
    double latitude = 0, longitude = 0; // deg
    double altitude = 0;               // m
    double groundSpeed = 0;            // m/s
    double groundTrack = 0;            // deg, 0..360
    double trueAirspeed = 0;           // m/s
    double alpha = 0, beta = 0;        // rad
    double roll = 0, pitch = 0;        // rad
    double bodyAccelerationZ = 0;      // m/s^2
    double vario = 0, varioAverage = 0; // m/s
    double macCready = 0;              // m/s
    double windNorth = 0, windEast = 0, windDown = 0; // m/s, where the air moves
    // The UTC date for the RMC sentence; day 0: the computer's date.
    int day = 0, month = 0, year = 0;

    // atmosphere may be null: no wind.
    static VntNmeaInput of(double timeOfDay, const VntAircraftState& state, const VntAircraftControls& controls,
                           VntAtmosphere* atmosphere);
};

class VntNMEA
{
public:
    static constexpr int queueBytes = 4096;

    VntNMEA();
    ~VntNMEA();
    VntNMEA(const VntNMEA&) = delete;
    VntNMEA& operator=(const VntNMEA&) = delete;

    // Opens the named port ("/dev/ttyUSB0", or a name Qt resolves below /dev) for writing
    // at a rate of 4800 to 115200 baud, 8 data bits, no parity, one stop bit, no flow
    // control. False, with the reason on standard error, when it cannot.
    bool open(const std::string& portName, int baudRate);
    // Writes "VntNMEA::close()" to standard error and closes the port if it is open.
    void close();
    bool isOpen() const;
    // The port still holds bytes of the last write.
    bool writePending() const;

    // The GPS set: false when skipped (busy) or the write failed.
    bool sendGpsSentences(const VntNmeaInput& input);
    bool sendGpsSentences(double timeOfDay, const VntAircraftState& state, const VntAircraftControls& controls,
                          VntAtmosphere* atmosphere);
    // The attitude sentence: false when skipped (busy) or the write failed.
    bool sendStateSentence(const VntNmeaInput& input);
    bool sendStateSentence(const VntAircraftState& state);
    // Sends buffer; false on a write error.
    bool write();

    // The texts as they go out.
    static std::string frame(char lead, const std::string& body);
    // The RMC date field, "ddmmyy".
    static std::string rmcDate(const VntNmeaInput& input);
    // The RMC track field: tenths of a degree from 0.0 to 359.9.
    static std::string trackText(double degrees);
    static std::string gpsSentences(const VntNmeaInput& input);
    static std::string stateSentence(const VntNmeaInput& input);
    // Wind direction (deg, 0..360, from north towards east; 0 for no wind).
    static double windDirection(double north, double east);

    std::string buffer;

private:
    std::unique_ptr<QSerialPort> port_;
};
