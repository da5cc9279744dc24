// One refresh of a glass instrument's page as data: texts at the start of their baseline
// in the instrument's large or small font, and filled triangles and quads, all in page
// pixels from the lower left. The instruments build a page from their state, so what a
// refresh would show can be read without GL; draw() then renders it in black.
#pragma once

#include "base/BtkRefPtr.h"

#include <string>
#include <vector>

class GngFont;

class VntGlassPage
{
public:
    struct Text
    {
        std::string text;
        bool large;
        float x, y;
    };
    // Three corners: a triangle; four: a quad, in drawing order.
    struct Shape
    {
        std::vector<float> xy;
    };

    void text(bool large, float x, float y, const std::string& text);
    // printf-style text.
    void textf(bool large, float x, float y, const char* pattern, ...) __attribute__((format(printf, 5, 6)));
    // The axis-aligned quad between two corners.
    void quad(float x0, float y0, float x1, float y1);
    void triangle(float x0, float y0, float x1, float y1, float x2, float y2);

    // The text whose baseline starts at (x, y); null when none does.
    const Text* textAt(float x, float y) const;
    // The first text equal to the string; null when none is.
    const Text* find(const std::string& text) const;

    // Shapes with texturing and face culling off, then the texts with 2D texturing on for
    // fonts in texture mode; the colour is opaque black. A missing font skips its texts.
    void draw(GngFont* large, GngFont* small) const;

    // Loads the font when it is missing; a file that cannot be used logs the message
    // followed by the path, leaves the font null and returns false.
    static bool loadFont(BtkRefPtr<GngFont>& font, const std::string& path, int size, int mode,
                         const char* message);
    // printf into a string.
    static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

    std::vector<Text> texts;
    std::vector<Shape> shapes;
};
