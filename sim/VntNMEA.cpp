#include "sim/VntNMEA.h"

#include <QSerialPort>

#include <cstdio>

VntNMEA::VntNMEA() = default;

VntNMEA::~VntNMEA()
{
    close();
}

bool VntNMEA::open(const std::string& portName, int baudRate)
{
    close();
    port_ = std::make_unique<QSerialPort>(QString::fromStdString(portName));
    port_->setBaudRate(baudRate);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    if (port_->open(QIODevice::WriteOnly))
        return true;
    port_.reset();
    return false;
}

void VntNMEA::close()
{
    fprintf(stderr, "VntNMEA::close()\n");
    if (port_ && port_->isOpen())
        port_->close();
    port_.reset();
}

bool VntNMEA::isOpen() const
{
    return port_ && port_->isOpen();
}
