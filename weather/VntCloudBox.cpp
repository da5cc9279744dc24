/*
 * Moves a box of a cloud model to and from its fixed-size record and fills it with random
 * particles. A failed read may already have replaced the weights and count, while the corners are
 * set only once the checks have passed. Filling takes its count from scaledCount, then draws
 * position, sprite and size for one particle after another and hands each to the cloud's
 * addParticle, which keeps bottom and top in step.
 */
#include "weather/VntCloudBox.h"

#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "weather/VntCloudBytes.h"
#include "weather/VntCloudData.h"

#include <algorithm>
#include <cmath>

namespace {

// u in 0..1 from one draw of the process-wide source.
float uniform() { return float(Btk::rand() & 0x7fff) / 32767.0f; }

} // namespace

VntCloudBox::VntCloudBox() = default;

VntCloudBox::~VntCloudBox()
{
    logDebug() << "~VntCloudBox()";
}

bool VntCloudBox::read(VntCloudBytesIn& in, std::string& error)
{
    // Six floats and seven integers of 4 bytes make the 52, so this one test lets the reads below
    // ignore their results.
    if (in.remaining() < recordBytes) {
        error = "box record cut short";
        return false;
    }
    float corners[6];
    for (float& value : corners)
        in.readF32(value);
    // Set by i / 2, side by i % 2: i = 3 is B outer.
    for (int i = 0; i < 6; ++i)
        in.readI32(weights[i / 2][i % 2]);
    in.readI32(particleCount);
    for (float value : corners)
        if (!std::isfinite(value)) {
            error = "box corner is not a number";
            return false;
        }
    if (particleCount < 0 || particleCount > maxParticles) {
        error = "box particle count " + std::to_string(particleCount) + " outside 0.." +
                std::to_string(maxParticles);
        return false;
    }
    lower = {corners[0], corners[1], corners[2]};
    upper = {corners[3], corners[4], corners[5]};
    return true;
}

void VntCloudBox::write(std::string& out) const
{
    for (float value : {lower.x, lower.y, lower.z, upper.x, upper.y, upper.z})
        VntCloudBytesOut::putF32(out, value);
    for (int i = 0; i < 6; ++i)
        VntCloudBytesOut::putI32(out, weights[i / 2][i % 2]);
    VntCloudBytesOut::putI32(out, particleCount);
}

int32_t VntCloudBox::scaledCount(double detail) const
{
    // The detail option is the user's; a count beyond the file limit times 16 is capped.
    const double scaled = std::trunc(double(particleCount) * detail);
    // Negated so that a detail that is not a number also ends here; 50 particles at detail 0.01
    // truncate to 0 and give 1.
    if (!(scaled >= 1.0))
        return 1;
    // The cap of 160000 also keeps the conversion to int32_t defined.
    return int32_t(std::min(scaled, 16.0 * maxParticles));
}

void VntCloudBox::fillParticles(float smallestSize, float sizeRange, VntCloudData& cloud, double detail) const
{
    const int32_t count = scaledCount(detail);
    const BtkVec3f centre = (lower + upper) * 0.5f;
    const float centreDistance = centre.length();
    const BtkVec3f span = upper - lower;
    cloud.particles.reserve(cloud.particles.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        BtkVec3f p;
        p.x = lower.x + uniform() * span.x;
        p.y = lower.y + uniform() * span.y;
        p.z = lower.z + uniform() * span.z;
        const float k = uniform();
        const int side = p.length() < centreDistance ? 0 : 1; // inner particles lie nearer the origin
        const float a = float(weights[0][side]), b = float(weights[1][side]), c = float(weights[2][side]);
        const float sum = a + b + c;
        // All weights 0 gives set C.
        int16_t sprite;
        // Outer weights 0, 2, 1 give sum 3: k never falls below 0, below 2/3 picks B, the rest C.
        if (sum != 0.0f && k < a / sum)
            sprite = int16_t(Btk::rand() % 2);
        else if (sum != 0.0f && k < b / sum + a / sum)
            sprite = int16_t(4 + Btk::rand() % 4);
        else
            sprite = int16_t(8 + Btk::rand() % 4);
        const float size = smallestSize + uniform() * sizeRange;
        cloud.addParticle(VntCloudParticle(p, size, sprite));
    }
}
