// One box of a cloud model: a region of the cloud's frame filled with randomly placed
// particles, and the weights by which its inner and outer particles take their sprite
// from the atlas's three sets (A: cells 0-1, B: 4-7, C: 8-11).
//
// Its 52-byte record: f32 lower x, y, z | f32 upper x, y, z | i32 weights A inner, A outer,
// B inner, B outer, C inner, C outer | i32 particle count before the detail factor.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkVec3f.h"

#include <cstdint>
#include <string>

class VntCloudBytesIn;
class VntCloudData;

class VntCloudBox : public BtkObject
{
public:
    VntCloudBox();
    ~VntCloudBox() override;

    // One record; false, with the reason in error, when it is short or holds a corner that
    // is not a number or a particle count outside 0..maxParticles.
    bool read(VntCloudBytesIn& in, std::string& error);
    void write(std::string& out) const;
    // Appends trunc(particle count x detail) particles (at least 1) to the cloud, sized
    // smallest + u x range (m), and widens its bottom and top. Uses the process-wide
    // random source.
    void fillParticles(float smallestSize, float sizeRange, VntCloudData& cloud, double detail) const;
    // The particle count after the detail factor.
    int32_t scaledCount(double detail) const;

    BtkVec3f lower, upper; // m, corners in the cloud's frame
    // Sprite-set weights: [set][0 inner, 1 outer], sets A, B, C.
    int32_t weights[3][2] = {{0, 0}, {1, 2}, {0, 1}};
    int32_t particleCount = 50;

    static constexpr size_t recordBytes = 52;
    // A box of more particles than this is a broken file, not a cloud.
    static constexpr int32_t maxParticles = 10000;
};
