// A frame's flat shapes and texts collected in drawing order and drawn with one array draw
// per run of the same primitive kind and texture: shapes become triangles or lines with
// their colour in every vertex, glyphs textured triangles of their font's atlas. What a
// frame of readouts costs in immediate mode (a begin/end, a state push and four vertex
// calls a glyph) becomes a few calls. Coordinates are taken in the matrices current when
// the batch is flushed; the fonts of the texts it holds must live until then. The overlay
// owns one and draws what is left in it at its end.
#pragma once

#include "engine/GngDraw2D.h"
#include "engine/GngVec4f.h"

#include <cstddef>
#include <vector>

class GngStateManager;

class GngDraw2DBatch : public GngDraw2DTarget
{
public:
    // Bound on texture unit 0 before the run of vertices that uses it is drawn.
    class Texture
    {
    public:
        virtual ~Texture() = default;
        virtual void bind() = 0;
    };

    struct Vertex
    {
        float x, y;
        float u, v; // unused by untextured runs
        GngVec4f colour;
    };

    GngDraw2DBatch() = default;
    GngDraw2DBatch(const GngDraw2DBatch&) = delete;
    GngDraw2DBatch& operator=(const GngDraw2DBatch&) = delete;

    void setColor(const GngVec4f& colour) override { colour_ = colour; }
    void texturing(bool) override {}
    void polygonMode(GLenum mode) override { outlines_ = mode == GL_LINE; }
    void begin(GLenum mode) override;
    void vertex(float x, float y) override;
    void end() override;
    // Texture fonts add their glyphs; other fonts draw at once, after what is held.
    void text(GngFont& font, float x, float y, const char* text) override;
    // Draws and empties the batch: texturing on unit 0 as each run needs it, blending
    // (source alpha, one minus source alpha) for textured runs, shapes in the blending
    // the caller set; the state manager's state, its colour and GL's client arrays are
    // as before.
    void flush() override;

    // A glyph: the quad (x0, y0), (x0, y1), (x1, y1), (x1, y0) with texture coordinates
    // from (u0, v0) to (u1, v1), in the colour.
    void texturedQuad(Texture& texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1);

    const GngVec4f& color() const { return colour_; }
    bool empty() const { return runs_.empty(); }
    // Array draws the next flush makes.
    size_t runCount() const { return runs_.size(); }

private:
    struct Run
    {
        GLenum mode; // GL_TRIANGLES or GL_LINES
        Texture* texture;
        size_t first, count;
    };
    void add(GLenum mode, Texture* texture, const Vertex& vertex);
    void triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void line(const Vertex& a, const Vertex& b);
    // Draws every run; true when a texture was bound.
    bool drawRuns(GngStateManager* manager);

    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    GngVec4f colour_{1, 1, 1, 1};
    bool outlines_ = false;
    // The primitive between begin and end: its mode, how many vertices came, and the ones
    // still needed to make its next triangle or line.
    GLenum mode_ = 0;
    size_t given_ = 0;
    Vertex held_[3] = {};
};
