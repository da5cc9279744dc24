#include "weather/VntCloudQuads.h"

#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"

#include <algorithm>
#include <cmath>

VntCloudQuads::VntCloudQuads()
    : vertices_(new GngVertexArray3f()), colours_(new GngColorArray4ub()), texCoords_(new GngTexCoordArray2f())
{
    // Rewritten every frame: client memory, never a buffer object.
    vertices_->useBuffer = false;
    colours_->useBuffer = false;
    texCoords_->useBuffer = false;
}

void VntCloudQuads::add(const VntCloudQuad& quad)
{
    const size_t first = count_ * 4;
    if (vertices_->size() < first + 4) {
        const size_t grown = std::max<size_t>(64, (first + 4) * 2);
        vertices_->grow(grown);
        colours_->grow(grown);
        texCoords_->grow(grown);
    }
    // The strip's order q1 q2 q3 q4 goes round the quad as q1 q2 q4 q3.
    static constexpr int order[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const int i = order[k];
        float* v = vertices_->store.element(first + size_t(k));
        v[0] = quad.position[i].x;
        v[1] = quad.position[i].y;
        v[2] = quad.position[i].z;
        uint8_t* c = colours_->store.element(first + size_t(k));
        for (int n = 0; n < 4; ++n)
            c[n] = uint8_t(std::lround(std::clamp(quad.colour[i][n], 0.0f, 1.0f) * 255.0f));
        float* t = texCoords_->store.element(first + size_t(k));
        t[0] = quad.texCoord[i][0];
        t[1] = quad.texCoord[i][1];
    }
    ++count_;
}

void VntCloudQuads::draw()
{
    GngStateManager* manager = GngStateManager::current();
    if (count_ == 0 || !manager)
        return;
    manager->pushArrays();
    manager->setVertexArray(vertices_.get());
    // An array left on by an earlier drawable would be read for all our vertices, past its end.
    manager->setNormalArray(nullptr);
    manager->setColorArray(colours_.get());
    GngTexCoordArrayList texCoords{BtkRefPtr<GngTexCoordArray>(texCoords_.get())};
    manager->setTexCoordArrays(texCoords);
    GngGLCalls::drawArrays(GL_QUADS, 0, GLsizei(count_ * 4));
    manager->popArrays();
    // A colour array leaves the current colour undefined: give GL the cache's again.
    if (GngStateAttribute* colour = manager->state().attribute(GngColorAttribute::typeId()))
        colour->apply();
}
