// One wind layer as the pages pass it.
#pragma once

struct WindLayerData
{
    double altitude = 0;  // m
    double direction = 0; // degrees, where the wind comes from
    double strength = 0;  // m/s
};
