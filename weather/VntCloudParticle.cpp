/*
 * Computes a particle's quad: corners from its centre and half edge, colours from the heights of
 * its edges and the sun, and texture coordinates from its atlas cell.
 */
#include "weather/VntCloudParticle.h"

#include <algorithm>

void VntCloudParticle::quad(const BtkVec3f& right, const BtkVec3f& up, const VntCloudColorTable& table,
                            const BtkVec3f& sun, VntCloudQuad& out) const
{
    const BtkVec3f r = right * size, u = up * size;
    out.position[0] = position - r - u;
    out.position[1] = position + r - u;
    out.position[2] = position - r + u;
    out.position[3] = position + r + u;
    // Heights of the quad's lower and upper edges (heights are -z).
    const VntCloudColorTable::Colour bottom = table.lookup(-position.z - size);
    // With z = -100 and size 20, the lower edge is looked up at 80 m and the upper at 120 m.
    const VntCloudColorTable::Colour top = table.lookup(size - position.z);
    // Cell 6 lies in column 2 of row 1 and so starts at (0.5, 0.25).
    const float u0 = float(sprite % atlasColumns) * cellSize, w0 = float(sprite / atlasColumns) * cellSize;
    const float texCoords[4][2] = {{u0, w0}, {u0 + cellSize, w0}, {u0, w0 + cellSize}, {u0 + cellSize, w0 + cellSize}};
    for (int i = 0; i < 4; ++i) {
        const VntCloudColorTable::Colour& c = i < 2 ? bottom : top;
        // Sun light on the side of the cloud that faces it.
        const float light = 0.2f * alpha * std::max(0.0f, out.position[i].normalized().dot(sun));
        for (int k = 0; k < 3; ++k)
            out.colour[i][k] = c[size_t(k)] * alpha + light;
        out.colour[i][3] = alpha;
        out.texCoord[i][0] = texCoords[i][0];
        out.texCoord[i][1] = texCoords[i][1];
    }
}
