/*
 * Builds the matrix that places one tree and issues its draw call. The matrix step also picks
 * billboard or model by eye distance, and drawing relies on that choice and on the stored element
 * order, so it has to run first. The matrix reaches GL either as three texture coordinates for a
 * vertex program or through the matrix stack.
 */
#include "terrain/GgTreeInstance.h"

#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngMatrix.h"
#include "terrain/GgForestGen.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

namespace {
constexpr double earthRadius = 6378000.0; // m

void multiTexCoord4fv(GLenum unit, const float* values)
{
    GngGLRecorder* recorder = GngGLCalls::recorder();
    if (recorder)
        recorder->add("glMultiTexCoord4fv", unit, int64_t(values[3] * 1000), 0, 0);
    // A recorder that does not forward takes the place of GL, so the call ends here.
    if (recorder && !recorder->forwards())
        return;
    auto call = reinterpret_cast<PFNGLMULTITEXCOORD4FVARBPROC>(GngGLProcs::get("glMultiTexCoord4fv"));
    if (call)
        call(unit, values);
}
void multMatrixf(const float* values)
{
    GngGLRecorder* recorder = GngGLCalls::recorder();
    if (recorder)
        recorder->add("glMultMatrixf", int64_t(values[12]), int64_t(values[13]), int64_t(values[14]), 0);
    if (!recorder || recorder->forwards())
        glMultMatrixf(values);
}
} // namespace

GgTreeInstance::GgTreeInstance(uint8_t treeType) : type(treeType)
{
    // Indices 0, 5, 10 and 15 are the diagonal, giving an identity.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void GgTreeInstance::computeMatrix(const GngMatrix& tileFrame, const float offset[3], double lat, double lon,
                                   double eyeLat, double eyeLon, double impostorDistance, bool rowOrder)
{
    // The byte spreads the size evenly around treeScale: 0 gives treeScale - 0.25, 255 gives
    // treeScale + 0.25.
    double s = GgForestGen::treeScale - 0.25 + scaleByte * 0.5 / 255.0;
    // Flat approximation around the eye: 0.001 degrees of latitude is about 111.3 m, and the same
    // step in longitude at 60 degrees about 55.7 m.
    double north = (lat - eyeLat) * earthRadius * M_PI / 180.0;
    double east = std::cos(eyeLat * M_PI / 180.0) * (lon - eyeLon) * earthRadius * M_PI / 180.0;
    double dist = std::sqrt(north * north + east * east);
    double angle;
    if (dist > impostorDistance) {
        billboard = 1;
        angle = -std::atan2(north / dist, east / dist);
    } else {
        billboard = 0;
        angle = rotationByte * M_PI / 255.0;
    }
    GngMatrix translation;
    translation.makeTranslation(offset[0], offset[1], offset[2]);
    GngMatrix rotation;
    float c = float(std::cos(angle)), sn = float(std::sin(angle));
    rotation.m[0] = c;
    rotation.m[1] = sn;
    rotation.m[4] = -sn;
    rotation.m[5] = c;
    // The elements were written directly, so the kind is set by hand to agree with them.
    rotation.kind = GngKind::rotation;
    GngMatrix scale;
    scale.m[0] = scale.m[5] = scale.m[10] = float(s);
    scale.kind = GngKind::uniformScale;
    GngMatrix m;
    m.multiply(translation, tileFrame);
    m.multiply(m, rotation);
    m.multiply(m, scale);
    // Row order puts the translation at 3, 7 and 11; column order puts it at 12, 13 and 14, as
    // glMultMatrixf expects.
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            matrix[rowOrder ? 4 * r + col : 4 * col + r] = m.at(r, col);
}

void GgTreeInstance::draw(const GgForestGen& forest, int32_t& billboardCount, int32_t& modelCount) const
{
    const auto& list = billboard ? forest.billboards : forest.models;
    bool program = forest.useVertexProgram && forest.program;
    if (program) {
        // Only the first three rows are sent, so the matrix must have been computed with rowOrder
        // set.
        multiTexCoord4fv(GL_TEXTURE1, matrix);
        multiTexCoord4fv(GL_TEXTURE2, matrix + 4);
        multiTexCoord4fv(GL_TEXTURE3, matrix + 8);
    } else {
        GngGLCalls::pushMatrix();
        multMatrixf(matrix);
    }
    // A type without indices draws nothing, yet is still counted below.
    if (type < list.size() && list[type] && list[type]->size() > 0) {
        const GngIndexArray16& indices = *list[type];
        GngGLCalls::drawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.store.data());
    }
    if (billboard)
        ++billboardCount;
    else
        ++modelCount;
    if (!program)
        GngGLCalls::popMatrix();
}
