// One frame of a mixed scene drawn by the render traversal in a real GL context (Mesa
// under Xvfb): the GL state seen right after each drawable's draw, the state left at the
// end of the frame and the pixels drawn are compared with a reference recorded from the
// traversal before its GL calls were thinned out (unbind after every draw, client arrays
// off after every group, the matrix loaded at push and pop, states copied per level).
// The scene mixes shared and own states, buffer objects and client arrays, normals and
// colour arrays, nested transforms, a display list, a bin and blended drawables.
#include "RenderFixtures.h"
#include "RenderFrameReference.h"

#include "engine/GngBufferObject.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngRenderVisitor.h"

#include "support/GlTestContext.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace RenderFixtures;

namespace {

constexpr int frameSize = 96;

// Draws like an index render, then writes down the GL state its draw left.
class StateProbe : public GngIndexRender
{
public:
    StateProbe(GngScene* scene, std::vector<std::string>* log, const GngVertexArrayGroup* group)
        : GngIndexRender(scene), log_(log), group_(group)
    {
    }

    void draw(GngCamera* camera, const GngMatrix& modelview) override
    {
        GngIndexRender::draw(camera, modelview);
        std::ostringstream line;
        line << name() << ":";
        for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST, GL_TEXTURE_2D})
            line << (glIsEnabled(cap) ? '1' : '0');
        line << " arrays ";
        arrayState(line, GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_BUFFER_BINDING,
                   group_->vertices ? group_->vertices->data() : nullptr, vertexBuffer());
        arrayState(line, GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_BUFFER_BINDING,
                   group_->normals ? group_->normals->data() : nullptr, normalBuffer());
        arrayState(line, GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_BUFFER_BINDING,
                   group_->colours ? group_->colours->data() : nullptr, colourBuffer());
        line << (glIsEnabled(GL_TEXTURE_COORD_ARRAY) ? 't' : '-');
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        line << " mv";
        for (int i = 0; i < 16; ++i)
            line << ' ' << std::lround(m[i] * 1000);
        bool same = true;
        for (int i = 0; i < 16; ++i)
            same = same && m[i] == modelview[i];
        line << (same ? " =" : " !=");
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        line << " colour";
        for (float c : colour)
            line << ' ' << std::lround(c * 255);
        GLint value = 0;
        line << " ints";
        for (GLenum name : {GL_MATRIX_MODE, GL_DEPTH_WRITEMASK, GL_BLEND_SRC, GL_BLEND_DST, GL_ACTIVE_TEXTURE,
                            GL_CLIENT_ACTIVE_TEXTURE, GL_ELEMENT_ARRAY_BUFFER_BINDING}) {
            glGetIntegerv(name, &value);
            // Only whether an element buffer is bound matters to the next client-side draw.
            if (name == GL_ELEMENT_ARRAY_BUFFER_BINDING)
                value = value != 0 && GLuint(value) != indexBuffer();
            line << ' ' << value;
        }
        log_->push_back(line.str());
    }

private:
    GLuint vertexBuffer() const
    {
        auto* a = dynamic_cast<GngVertexArray3f*>(group_->vertices.get());
        return a ? a->store.buffer.name : 0;
    }
    GLuint normalBuffer() const
    {
        auto* a = dynamic_cast<GngNormalArray3f*>(group_->normals.get());
        return a ? a->store.buffer.name : 0;
    }
    GLuint colourBuffer() const
    {
        auto* a = dynamic_cast<GngColorArray4ub*>(group_->colours.get());
        return a ? a->store.buffer.name : 0;
    }
    GLuint indexBuffer() const
    {
        auto* a = dynamic_cast<GngIndexArray16*>(indexArrays.empty() ? nullptr : indexArrays[0].get());
        return a ? a->store.buffer.name : 0;
    }
    // e: off, o: on with the group's own data, x: on with something else.
    static void arrayState(std::ostringstream& line, GLenum kind, GLenum pointerName, GLenum bindingName,
                           const void* own, GLuint ownBuffer)
    {
        if (!glIsEnabled(kind)) {
            line << '-';
            return;
        }
        void* pointer = nullptr;
        glGetPointerv(pointerName, &pointer);
        GLint binding = 0;
        glGetIntegerv(bindingName, &binding);
        const bool mine = binding != 0 ? (GLuint(binding) == ownBuffer && pointer == nullptr)
                                       : (own != nullptr && pointer == own);
        line << (mine ? (binding != 0 ? 'B' : 'o') : 'x');
    }

    std::vector<std::string>* log_;
    const GngVertexArrayGroup* group_;
};

class RenderFrameGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        savedUse_ = GngArraySettings::useBufferObjects;
        std::copy(std::begin(GngArraySettings::bufferThreshold), std::end(GngArraySettings::bufferThreshold),
                  savedThreshold_);
        // Arrays of more than 3 elements go into buffer objects, so both kinds are drawn.
        GngArraySettings::useBufferObjects = true;
        for (int32_t& threshold : GngArraySettings::bufferThreshold)
            threshold = 3;
        GngStateManager::makeCurrent(scene.stateManager());
        GngGLCalls::clearColor(0, 0, 0, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        buildScene();
    }
    void TearDown() override
    {
        if (!gl.valid())
            return;
        GngArraySettings::useBufferObjects = savedUse_;
        std::copy(std::begin(savedThreshold_), std::end(savedThreshold_), GngArraySettings::bufferThreshold);
    }

    // A box of side 2 s; triangles == 1 draws a single client-side triangle instead.
    GngVertexArrayGroup* addBox(GngGroup* parent, const std::string& name, GngState* state, float s, bool normals,
                                bool colours, bool clientSide, bool oneTriangle)
    {
        BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(&scene);
        BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f();
        BtkRefPtr<GngNormalArray3f> normalArray = new GngNormalArray3f();
        BtkRefPtr<GngColorArray4ub> colourArray = new GngColorArray4ub();
        for (int i = 0; i < 8; ++i) {
            const GngVec3d corner((i & 1) ? s : -s, (i & 2) ? s : -s, (i & 4) ? s : -s);
            vertices->append(corner);
            normalArray->append({corner.x / s * 0.577, corner.y / s * 0.577, corner.z / s * 0.577});
            colourArray->append({(i & 1) ? 1.0f : 0.2f, (i & 2) ? 1.0f : 0.3f, (i & 4) ? 1.0f : 0.4f, 0.8f});
        }
        vertices->useBuffer = !clientSide;
        normalArray->useBuffer = !clientSide;
        colourArray->useBuffer = !clientSide;
        group->vertices = vertices.get();
        if (normals)
            group->normals = normalArray.get();
        if (colours)
            group->colours = colourArray.get();
        BtkRefPtr<StateProbe> probe = new StateProbe(&scene, &log, group.get());
        probe->setName(name);
        BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_TRIANGLES, 0);
        if (oneTriangle) {
            for (int k : {0, 1, 3})
                indices->append(k);
        } else {
            const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
            for (const auto& f : faces)
                for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
                    indices->append(k);
        }
        probe->addIndexArray(indices.get());
        probe->setState(state);
        group->addChild(probe.get());
        parent->addChild(group.get());
        return group.get();
    }

    GngTransform* addTransform(GngGroup* parent, float x, float y, float z, float angleDegrees)
    {
        GngMatrix place, turn;
        place.makeTranslation(x, y, z);
        turn.makeRotation(angleDegrees * M_PI / 180, 0.4 * angleDegrees * M_PI / 180, 0.1);
        GngMatrix both;
        both.multiply(place, turn);
        BtkRefPtr<GngTransform> transform = new GngTransform(&scene, both);
        parent->addChild(transform.get());
        return transform.get();
    }

    static BtkRefPtr<GngState> colourState(const GngVec4f& colour, bool depthTest = true)
    {
        BtkRefPtr<GngState> state = new GngState();
        state->setColor(colour);
        state->disable(GL_LIGHTING);
        if (depthTest)
            state->enable(GL_DEPTH_TEST);
        else
            state->disable(GL_DEPTH_TEST);
        return state;
    }

    void buildScene()
    {
        BtkRefPtr<GngState> shared = colourState({0.9f, 0.3f, 0.2f, 1});
        BtkRefPtr<GngState> culled = colourState({0.2f, 0.8f, 0.3f, 1});
        culled->enable(GL_CULL_FACE);
        BtkRefPtr<GngState> blended = colourState({0.3f, 0.4f, 1.0f, 0.5f});
        blended->enable(GL_BLEND);
        blended->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        blended->setAttribute(new GngDepthMask(0));

        // A row of boxes with one shared state, arrays varied, some client-side.
        for (int i = 0; i < 6; ++i) {
            GngTransform* t = addTransform(scene.root.get(), -5 + 2 * i, 3.5f, -2, 20.0f * i);
            addBox(t, "shared" + std::to_string(i), shared.get(), 0.6f, i % 2 == 0, i % 3 == 0, i >= 4, i == 5);
        }
        // A row with a state each; the middle ones cull back faces, one has no depth test.
        for (int i = 0; i < 6; ++i) {
            GngTransform* t = addTransform(scene.root.get(), -5 + 2 * i, 1, -1, 35.0f * i);
            BtkRefPtr<GngState> own =
                i % 3 == 1 ? culled : colourState({0.15f * i, 0.9f - 0.1f * i, 0.5f, 1}, i != 4);
            addBox(t, "own" + std::to_string(i), own.get(), 0.7f, i % 2 == 1, i == 2, i == 3, false);
        }
        // Nested transforms, a group state (lighting off, colour) that its children inherit
        // and one child that pushes its own.
        GngTransform* outer = addTransform(scene.root.get(), 0, -2, 0, 15);
        BtkRefPtr<GngGroup> inherit = new GngGroup(&scene);
        inherit->setState(colourState({1, 1, 0.2f, 1}).get());
        inherit->pushState = true;
        outer->addChild(inherit.get());
        for (int i = 0; i < 3; ++i) {
            GngTransform* inner = addTransform(inherit.get(), -3 + 3 * i, 0, 0, 40.0f * i);
            GngVertexArrayGroup* box = addBox(inner, "nested" + std::to_string(i), i == 1 ? culled.get() : nullptr,
                                              0.5f, true, i == 2, false, false);
            if (i == 1)
                box->child(0)->pushState = true;
        }
        // A display list holding two boxes.
        BtkRefPtr<GngGroup> listed = new GngGroup(&scene);
        listed->useDisplayList = true;
        scene.root->addChild(listed.get());
        addBox(addTransform(listed.get(), -4, -4.5f, 0, 10), "listed0", shared.get(), 0.5f, false, true, false, false);
        addBox(addTransform(listed.get(), -2, -4.5f, 0, 50), "listed1", culled.get(), 0.5f, true, false, true, false);
        // Queued into bin 0, then blended boxes drawn last in front of the rows.
        GngVertexArrayGroup* binned =
            addBox(addTransform(scene.root.get(), 2, -4.5f, 0, 70), "binned", shared.get(), 0.6f, true, true, false, false);
        static_cast<GngRenderNode*>(binned->child(0))->binMask = 1;
        for (int i = 0; i < 3; ++i) {
            GngVertexArrayGroup* glass = addBox(addTransform(scene.root.get(), -3 + 3 * i, 2, 2, 25.0f * i),
                                                "blended" + std::to_string(i), blended.get(), 0.9f, i == 1, i == 2,
                                                i == 0, false);
            static_cast<GngRenderNode*>(glass->child(0))->transparent = true;
        }
        // Out of view: never drawn.
        addBox(addTransform(scene.root.get(), 0, 0, 30, 0), "behind", shared.get(), 0.5f, true, true, false, false);
    }

    // The traversal as the scene runs it, with one bin.
    void renderFrame()
    {
        ++scene.frameNumber;
        camera->apply();
        GngStateManager::makeCurrent(scene.stateManager());
        GngRenderVisitor visitor(camera.get());
        visitor.bins.resize(1);
        scene.root->accept(visitor);
        visitor.renderBins();
    }

    // Capabilities, client arrays, bindings, matrices and colour after the frame.
    static std::string frameEndState()
    {
        std::ostringstream out;
        for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST, GL_TEXTURE_2D,
                           GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
            out << (glIsEnabled(cap) ? '1' : '0');
        GLint value = 0;
        for (GLenum name : {GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_MATRIX_MODE,
                            GL_MODELVIEW_STACK_DEPTH, GL_DEPTH_WRITEMASK, GL_BLEND_SRC, GL_BLEND_DST,
                            GL_ACTIVE_TEXTURE, GL_CLIENT_ACTIVE_TEXTURE}) {
            glGetIntegerv(name, &value);
            out << ' ' << value;
        }
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        out << " mv";
        for (float v : m)
            out << ' ' << std::lround(v * 1000);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        out << " colour";
        for (float c : colour)
            out << ' ' << std::lround(c * 255);
        return out.str();
    }

    // FNV-1a over the RGBA bytes of the frame.
    std::string pixelDigest() const
    {
        QImage frame = gl.grabFrame();
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < frame.height(); ++y) {
            const uchar* row = frame.constScanLine(y);
            for (int i = 0; i < frame.width() * 4; ++i)
                hash = (hash ^ row[i]) * 1099511628211ull;
        }
        std::ostringstream out;
        out << std::hex << hash;
        return out.str();
    }

    GlTestContext gl{frameSize, frameSize};
    GngScene scene;
    BtkRefPtr<GngCamera> camera = makeCamera(12, true, frameSize);
    std::vector<std::string> log;
    bool savedUse_ = false;
    int32_t savedThreshold_[5] = {};
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

TEST_F(RenderFrameGLTest, FrameLeavesTheReferenceStateAfterEachDrawAndDrawsTheReferencePixels)
{
    // The first frame compiles the display list and fills the buffers; the second is the
    // steady state. Both are compared.
    std::string recorded = "\n";
    for (int frame = 0; frame < 2; ++frame) {
        log.clear();
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderFrame();
        recorded += "frame " + std::to_string(frame) + "\n" + joined(log);
        recorded += "end " + frameEndState() + "\npixels " + pixelDigest() + "\n";
        gl.saveFrame(std::string(vtTestBinaryDir()) + "/render_frame_" + std::to_string(frame) + ".png");
    }
    EXPECT_EQ(recorded, renderFrameReference);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}

} // namespace
