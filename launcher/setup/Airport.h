// One airfield of a scenery, read from its "airports.dat":
//
//   airport {
//     name = Demo Field
//     code = DEMO
//     info = Grass strip     # each info line adds one line of the HTML text
//     towplane = vt-tug
//     lat = 47.08983
//     lon = 10.16447
//     elev = 525
//     runway {
//       id = 36
//       lat = 47.08624
//       lon = 10.16447
//       hdg = 360
//       length = 800
//       width = 40
//     }
//   }
#pragma once

#include "launcher/setup/Runway.h"
#include "navdata/VntDefaultIds.h"

#include <QString>

#include <vector>

struct Airport
{
    QString name;
    QString code;
    QString info;                                 // HTML: every info line + "<br>\n"
    QString towplane = VntDefaultIds::towplane;   // aircraft folder of the field's tug
    double lat = 0, lon = 0;                      // degrees, reference point
    double elev = 0;                              // m
    std::vector<Runway> runways;                  // in file order
};
