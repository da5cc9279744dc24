// One B record of an IGC file: time of day, position as whole degrees and decimal minutes
// (negative south and west), validity, altitudes and the FXA, SIU and ENL extensions.
#pragma once

#include <cstdint>

struct IgcFix
{
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    int16_t latDegrees = 0;
    int16_t lonDegrees = 0;
    float latMinutes = 0; // same sign as the degrees
    float lonMinutes = 0;
    char validity = 'A';  // 'A' 3D fix, 'V' 2D or none
    int16_t pressureAltitude = 0; // m
    int16_t gnssAltitude = 0;     // m
    int16_t fxa = 1;              // fix accuracy (m)
    uint8_t siu = 4;              // satellites in use
    int16_t enl = 0;              // engine noise level

    double latitude() const { return latDegrees + latMinutes / 60.0; }
    double longitude() const { return lonDegrees + lonMinutes / 60.0; }
    int secondsOfDay() const { return hour * 3600 + minute * 60 + second; }
};
