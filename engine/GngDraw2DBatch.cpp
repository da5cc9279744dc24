/*
 * Rewrites each primitive as separate triangles or lines, appends them to one vertex list and
 * draws that list run by run in flush. begin, vertex and end form a small state machine: held_
 * keeps the earlier vertices that the next triangle or line needs, given_ counts those received.
 * Everything passes through add, which keeps the runs as consecutive, gapless ranges of the vertex
 * list. RunState switches texturing and blending between runs, and flush brackets the drawing so
 * that the caller's state comes back. Colour and outline mode outlast a flush.
 */
#include "engine/GngDraw2DBatch.h"

#include "engine/GngFont.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngGLCalls.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"

#include <cstdint>

void GngDraw2DBatch::begin(GLenum mode)
{
    mode_ = mode;
    given_ = 0;
}

void GngDraw2DBatch::vertex(float x, float y)
{
    // The colour is copied into each vertex, so setColor may be called between vertices.
    const Vertex v{x, y, 0, 0, colour_};
    const size_t k = given_++;
    switch (mode_) {
    case GL_TRIANGLES:
        // The first two of every three vertices wait in held_, the third completes the triangle;
        // an incomplete rest is never drawn. Quads work alike in fours.
        if (k % 3 < 2)
            held_[k % 3] = v;
        else
            triangle(held_[0], held_[1], v);
        break;
    case GL_QUADS:
        if (k % 4 < 3) {
            held_[k % 4] = v;
        } else if (outlines_) {
            // A quad's outline has no diagonal.
            line(held_[0], held_[1]);
            line(held_[1], held_[2]);
            line(held_[2], v);
            line(v, held_[0]);
        } else {
            // Split along the diagonal from the first to the third vertex, both halves with the
            // quad's winding.
            triangle(held_[0], held_[1], held_[2]);
            triangle(held_[0], held_[2], v);
        }
        break;
    case GL_TRIANGLE_FAN:
        // held_[0] stays the hub while held_[1] moves along the rim, so from the third vertex on
        // each one adds a triangle.
        if (k >= 2)
            triangle(held_[0], held_[1], v);
        held_[k == 0 ? 0 : 1] = v;
        break;
    case GL_TRIANGLE_STRIP:
        if (k >= 2) {
            // Every other triangle of a strip turns the other way round.
            if (k % 2 == 0)
                triangle(held_[0], held_[1], v);
            else
                triangle(held_[1], held_[0], v);
            // Slides the window of the last two vertices. The fourth vertex, k = 3, thus meets the
            // second and third and gives the triangle third, second, fourth.
            held_[0] = held_[1];
            held_[1] = v;
        } else {
            held_[k] = v;
        }
        break;
    case GL_LINES:
        if (k % 2 == 0)
            held_[0] = v;
        else
            line(held_[0], v);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        // held_[0] keeps the first vertex for end to close a loop with; held_[1] is the latest
        // one.
        if (k == 0)
            held_[0] = v;
        else
            line(held_[1], v);
        held_[1] = v;
        break;
    default:
        break;
    }
}

void GngDraw2DBatch::end()
{
    // A loop's closing line can only be added here, when its last vertex is known; a single vertex
    // gives no line.
    if (mode_ == GL_LINE_LOOP && given_ >= 2)
        line(held_[1], held_[0]);
    // Mode 0 matches no case in vertex, so vertices given outside begin and end are dropped.
    mode_ = 0;
    given_ = 0;
}

void GngDraw2DBatch::text(GngFont& font, float x, float y, const char* text)
{
    font.addText(*this, x, y, text);
}

void GngDraw2DBatch::texturedQuad(Texture& texture, float x0, float y0, float x1, float y1, float u0, float v0,
                                  float u1, float v1)
{
    const Vertex a{x0, y0, u0, v0, colour_}, b{x0, y1, u0, v1, colour_}, c{x1, y1, u1, v1, colour_},
        d{x1, y0, u1, v0, colour_};
    // Calls add directly rather than triangle, so glyphs stay filled while polygonMode asks for
    // outlines.
    for (const Vertex* v : {&a, &b, &c, &a, &c, &d})
        add(GL_TRIANGLES, &texture, *v);
}

void GngDraw2DBatch::add(GLenum mode, Texture* texture, const Vertex& vertex)
{
    // Only the last run may grow, which preserves the drawing order: ten rectangles in a row make
    // one run of 60 vertices, but rectangle, glyph, rectangle makes three runs.
    if (runs_.empty() || runs_.back().mode != mode || runs_.back().texture != texture)
        runs_.push_back({mode, texture, vertices_.size(), 0});
    ++runs_.back().count;
    vertices_.push_back(vertex);
}

void GngDraw2DBatch::triangle(const Vertex& a, const Vertex& b, const Vertex& c)
{
    // Edges shared by neighbouring triangles appear in the outline too, so a fan shows its spokes.
    if (outlines_) {
        line(a, b);
        line(b, c);
        line(c, a);
        return;
    }
    add(GL_TRIANGLES, nullptr, a);
    add(GL_TRIANGLES, nullptr, b);
    add(GL_TRIANGLES, nullptr, c);
}

void GngDraw2DBatch::line(const Vertex& a, const Vertex& b)
{
    add(GL_LINES, nullptr, a);
    add(GL_LINES, nullptr, b);
}

namespace {

// Texturing and blending as each run needs them: texts textured and blended with source
// alpha, as a texture font draws, shapes untextured in the blending the caller had. With a
// state manager the changes go through it, inside a level the flush pops; without one
// straight to GL, inside an attribute push, and shapes after texts stay blended.
class RunState
{
public:
    explicit RunState(GngStateManager* manager) : manager_(manager)
    {
        if (!manager_)
            return;
        const GngState& state = manager_->state();
        // Noted before the first run changes anything, since these values decide what set gives
        // back to untextured runs.
        callerBlends_ = state.enables.count(GL_BLEND) != 0;
        auto func = state.attributes.find(GngBlendFunc::typeId());
        if (func != state.attributes.end() && func->second) {
            callerFunc_ = static_cast<GngBlendFunc*>(func->second.get());
            callerHasTextFunc_ =
                callerFunc_->source == GL_SRC_ALPHA && callerFunc_->destination == GL_ONE_MINUS_SRC_ALPHA;
        }
    }

    void set(bool textured)
    {
        // known_ lets the first call through even for an untextured run, when textured_ already
        // matches but the actual state is not yet known.
        if (known_ && textured == textured_)
            return;
        known_ = true;
        textured_ = textured;
        if (!manager_) {
            if (textured) {
                GngGLCalls::enable(GL_TEXTURE_2D);
                GngGLCalls::enable(GL_BLEND);
                GngGLCalls::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                GngGLCalls::disable(GL_TEXTURE_2D);
            }
            return;
        }
        manager_->selectUnit(0);
        if (textured) {
            manager_->enableTexMode(GL_TEXTURE_2D, 0);
            manager_->enable(GL_BLEND);
            // Not needed when the caller's own function is already the one for texts; the way back
            // below is then skipped as well.
            if (!callerHasTextFunc_)
                manager_->applyAttribute(textFunc_.get());
        } else {
            manager_->disableTexMode(GL_TEXTURE_2D, 0);
            if (!callerBlends_)
                manager_->disable(GL_BLEND);
            if (!callerHasTextFunc_ && callerFunc_)
                manager_->applyAttribute(callerFunc_.get());
        }
    }

private:
    GngStateManager* manager_;
    bool known_ = false, textured_ = false;
    bool callerBlends_ = false, callerHasTextFunc_ = false;
    BtkRefPtr<GngBlendFunc> callerFunc_;
    BtkRefPtr<GngBlendFunc> textFunc_ = new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
};

} // namespace

bool GngDraw2DBatch::drawRuns(GngStateManager* manager)
{
    RunState state(manager);
    Texture* bound = nullptr;
    for (const Run& run : runs_) {
        state.set(run.texture != nullptr);
        // An untextured run in between leaves bound alone, because it binds nothing: text, shape,
        // text from one atlas page binds once.
        if (run.texture && run.texture != bound) {
            run.texture->bind();
            bound = run.texture;
        }
        GngGLCalls::drawArrays(run.mode, GLint(run.first), GLsizei(run.count));
    }
    return bound != nullptr;
}

void GngDraw2DBatch::flush()
{
    if (runs_.empty()) {
        vertices_.clear();
        return;
    }
    GngStateManager* manager = GngStateManager::current();
    bool arraysBound = false;
    if (manager) {
        // Client arrays from memory need no buffer bound; the cache's arrays are switched
        // off through it, so it knows what GL holds, and given back afterwards.
        manager->bindBuffer(GL_ARRAY_BUFFER, 0);
        // Opened before RunState touches texturing or blending, so that the matching popState
        // takes those changes back.
        manager->pushState();
        const GngBoundArrays bound = manager->boundArrays();
        // The arrays are pushed only if at least one is bound; the same flag decides on popArrays,
        // which keeps the two paired.
        arraysBound = bound.vertices || bound.normals || bound.colours;
        for (const auto& texCoords : bound.texCoords)
            arraysBound = arraysBound || texCoords;
        if (arraysBound)
            manager->pushArrays();
        manager->setVertexArray(nullptr);
        manager->setNormalArray(nullptr);
        manager->setColorArray(nullptr);
        manager->resetTexCoordArrays();
    } else {
        // These groups cover what is changed below: the texture and blend switches, the blend
        // function and the current colour.
        GngGLCalls::pushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
        GngGLCalls::pushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    }
    const GLsizei stride = sizeof(Vertex);
    // The GL pointers lead straight into vertices_, so nothing may be added to the batch until
    // drawRuns is done. A run always has vertices, so front() is valid here.
    const Vertex& first = vertices_.front();
    GngGLCalls::vertexPointer(2, GL_FLOAT, stride, &first.x);
    GngGLCalls::colorPointer(4, GL_FLOAT, stride, first.colour.data());
    // The texture coordinate pointer and its switch belong to the client's active unit, so unit 0
    // must be chosen before both.
    GngGLCalls::clientActiveTexture(GL_TEXTURE0);
    GngGLCalls::texCoordPointer(2, GL_FLOAT, stride, &first.u);
    GngGLCalls::enableClientState(GL_VERTEX_ARRAY);
    GngGLCalls::enableClientState(GL_COLOR_ARRAY);
    GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
    const bool boundTexture = drawRuns(manager);
    if (manager) {
        // These were enabled past the manager, which was told that no arrays are set, so they go
        // off directly before it puts its own back.
        GngGLCalls::disableClientState(GL_VERTEX_ARRAY);
        GngGLCalls::disableClientState(GL_COLOR_ARRAY);
        GngGLCalls::disableClientState(GL_TEXTURE_COORD_ARRAY);
        if (arraysBound)
            manager->popArrays();
        manager->popState();
        // After a draw with colours per vertex GL's current colour is undefined.
        const GngState& state = manager->state();
        auto colour = state.attributes.find(GngColorAttribute::typeId());
        if (colour != state.attributes.end() && colour->second)
            colour->second->apply();
        // The glyph pages were bound behind the cache's back.
        if (boundTexture)
            manager->forgetUnit0Texture();
    } else {
        GngGLCalls::popClientAttrib();
        GngGLCalls::popAttrib();
    }
    // Clearing keeps the vectors' capacity, so later frames of similar size need no new memory.
    vertices_.clear();
    runs_.clear();
}
