#include "weather/VntCloudData.h"

#include <algorithm>
#include <cmath>

VntCloudData::~VntCloudData() = default;

void VntCloudData::setImpostorsDirty(bool) {}

void VntCloudData::setOpacity(float value)
{
    if (value == opacity)
        return;
    opacity = value;
    setImpostorsDirty(true);
}

void VntCloudData::addParticle(const VntCloudParticle& particle)
{
    // Heights are -z: the lower edge lies size below the centre.
    bottom = std::min(bottom, -particle.position.z - particle.size);
    top = std::max(top, particle.size - particle.position.z);
    particles.push_back(particle);
}

float VntCloudData::boundRadius() const
{
    float radius = 0.0f;
    for (const VntCloudParticle& p : particles)
        radius = std::max(radius, p.position.length() + p.size);
    return radius;
}

size_t VntCloudData::sortParticles(const BtkVec3f& eye, const BtkVec3f& view, float radius, float minDepthPerSize,
                                   float minDepth, std::vector<VntCloudParticle*>& out)
{
    out.clear();
    const bool fading = opacity < 1.0f;
    for (VntCloudParticle& p : particles) {
        if (fading) {
            // The cloud shrinks towards its centre: the outer 20 % of what is left fades.
            p.alpha = std::min(1.0f, (radius * opacity - p.position.length()) / (0.2f * radius));
            if (!(p.alpha > 0.0f))
                continue;
        } else {
            p.alpha = 1.0f;
        }
        p.depth = (p.position - eye).dot(view);
        // Written so that a depth that is not a number is left out too: the sort needs
        // an order.
        if (!(p.depth >= minDepthPerSize * p.size + minDepth))
            continue;
        out.push_back(&p);
    }
    std::sort(out.begin(), out.end(), [](const VntCloudParticle* a, const VntCloudParticle* b) {
        return a->depth > b->depth;
    });
    return out.size();
}

float VntCloudData::veilAlpha(const BtkVec3f& eye, float radius) const
{
    const float d = eye.length();
    if (!(d < radius))
        return 0.0f;
    const float height = -eye.z;
    float inside = height > bottom ? 1.0f : 0.0f;
    if (top > bottom)
        inside = std::clamp(4.0f * (height - bottom) / (top - bottom), 0.0f, 1.0f);
    return opacity * inside * (1.0f - std::min(1.0f, d / (0.75f * radius)));
}

void VntCloudData::facingBasis(const BtkVec3f& direction, BtkVec3f& right, BtkVec3f& up)
{
    BtkVec3f side = direction.cross(BtkVec3f(0.0f, 0.0f, -1.0f));
    if (side.length() < 1e-6f)
        side = direction.cross(BtkVec3f(1.0f, 0.0f, 0.0f));
    right = side.normalized();
    up = right.cross(direction);
}

int VntCloudData::impostorLevel(int viewportMax, float radius, float distance)
{
    const double projected = std::trunc(2.0 * viewportMax * double(radius) / double(distance));
    if (!(projected > 1.0))
        return 0;
    // Beyond any texture size; also keeps the conversion below defined.
    if (projected >= 1073741824.0)
        return 30;
    return int(std::floor(std::log2(projected)));
}
