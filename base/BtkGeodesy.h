// Geodesy on a spherical earth: one nautical mile per arc minute for courses and
// distances, 111195 m per degree for the terrain's surface distance.
#pragma once

// Great-circle distance (m) between two points in degrees, 111195 m per degree of arc.
double surfaceDistance(double lat1, double lon1, double lat2, double lon2);

// Radians in. distance in metres (arc minutes x 1852); course in radians is 2 pi minus the
// true initial course from point 1 to point 2 (so a bearing in degrees is 360 minus it).
void greatCircleDistBearing(double lat1, double lon1, double lat2, double lon2, double& course, double& distance);

// Degrees and metres in, degrees out: the point reached along the great circle from
// (latitude, longitude) on the initial bearing (clockwise from north). Returns latitude2.
double destinationPoint(double latitude, double longitude, double bearing, double distance, double& latitude2,
                        double& longitude2);
