// Small forest files for the tests: tree models (one vertex-array group with positions and
// texture coordinates, one index render of triangles), a texture, and forest.cfg.
#pragma once

#include "base/BtkLogger.h"
#include "engine/GngIndexRender.h"
#include "engine/GngNativeIO.h"
#include "engine/GngVertexArrayGroup.h"
#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <GL/gl.h>

#include <fstream>
#include <string>

namespace forest_fixture {

// A fan of triangles over `vertices` points on a circle of `size` m, plus the centre.
inline bool writeTreeModel(const std::string& path, int vertices, float size = 5.0f, uint32_t mode = GL_TRIANGLES,
                           int renders = 1)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(nullptr);
    auto* positions = new GngVertexArray3f();
    auto* coords = new GngTexCoordArray2f();
    for (int i = 0; i < vertices; ++i) {
        double a = 6.283185307 * i / vertices;
        positions->append(GngVec3d(size * std::cos(a), size * std::sin(a), -size * (i % 2)));
        coords->append(GngVec3d(0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a), 0));
    }
    group->vertices = positions;
    group->texCoords[0] = coords;
    for (int r = 0; r < renders; ++r) {
        auto* render = new GngIndexRender(nullptr);
        auto* indices = new GngIndexArray16(mode, 0);
        for (int i = 1; i + 1 < vertices; ++i) {
            indices->append(0);
            indices->append(i);
            indices->append(i + 1);
        }
        render->addIndexArray(indices);
        group->addChild(render);
    }
    root->addChild(group.get());
    GngNativeIO io;
    return io.write(root.get(), path);
}

// An 8 x 8 green picture (binary PPM, which the Qt reader takes whatever the name ends in).
inline void writeTexture(const std::string& path)
{
    std::string pixels = "P6\n8 8\n255\n";
    for (int i = 0; i < 64; ++i)
        pixels += std::string("\x1e\x78\x28", 3);
    std::ofstream(path, std::ios::binary) << pixels;
}

} // namespace forest_fixture
