// The serial port that NMEA and instrument sentences go out on. This holds the port itself
// (open at a baud rate, close); the sentences are written by the NMEA output.
#pragma once

#include <memory>
#include <string>

class QSerialPort;

class VntNMEA
{
public:
    VntNMEA();
    ~VntNMEA();
    VntNMEA(const VntNMEA&) = delete;
    VntNMEA& operator=(const VntNMEA&) = delete;

    // Opens the named port ("/dev/ttyUSB0", or a name Qt resolves below /dev) for writing,
    // 8 data bits, no parity, one stop bit. False when it cannot be opened.
    bool open(const std::string& portName, int baudRate);
    // Writes "VntNMEA::close()" to standard error and closes the port if it is open.
    void close();
    bool isOpen() const;

private:
    std::unique_ptr<QSerialPort> port_;
};
