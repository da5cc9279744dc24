// What the widget tests share: a font of fixed metrics (every glyph 8 px wide, capitals
// 10 px high, texts with a descender 2 px deeper) that records what it draws, a clock the
// test steps by hand, and a fixture that installs both with the standard style at scale 1
// and swallows GL calls.
#pragma once

#include "base/BtkTimer.h"
#include "engine/GngGLCalls.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "simui/widgets/VntWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FixedFont : public GngFont
{
public:
    explicit FixedFont(float glyph = 8) : GngFont(10), glyphWidth(glyph) {}

    bool loaded() const override { return true; }
    bool getBoundingBox(const char* text, float& lowerX, float& lowerY, float& upperX, float& upperY) const override
    {
        std::string t = text ? text : "";
        lowerX = lowerY = upperX = upperY = 0;
        if (t.empty())
            return true;
        upperX = advance(text);
        upperY = 10;
        if (t.find_first_of("gjpqy") != std::string::npos)
            lowerY = -2;
        return true;
    }
    float ascender() const override { return 10; }
    float descender() const override { return -2; }
    float advance(const char* text) const override
    {
        int glyphs = 0;
        for (const char* p = text; p && *p; ++p)
            glyphs += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        return glyphs * glyphWidth;
    }
    // One filled 6 x 10 block per glyph other than a space.
    void drawText(float x, float y, const char* text) override
    {
        drawn.push_back({x, y, text ? text : ""});
        float pen = x;
        for (const char* p = text; p && *p; ++p) {
            if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80)
                continue;
            if (*p != ' ') {
                GngGLCalls::begin(GL_QUADS);
                GngGLCalls::vertex2f(pen + 1, y);
                GngGLCalls::vertex2f(pen + 7, y);
                GngGLCalls::vertex2f(pen + 7, y + 10);
                GngGLCalls::vertex2f(pen + 1, y + 10);
                GngGLCalls::end();
            }
            pen += glyphWidth;
        }
    }

    struct Drawn
    {
        float x, y;
        std::string text;
    };
    std::vector<Drawn> drawn;
    float glyphWidth;
};

struct FakeClock
{
    static uint64_t& now()
    {
        static uint64_t ns = 1000000000;
        return ns;
    }
    static uint64_t read() { return now(); }
    static void advance(double seconds) { now() += uint64_t(seconds * 1e9); }
};

class WidgetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        BtkTimer::setTimeSource(&FakeClock::read);
        VntWidget::initStyle(12, 1.0); // colours; the fonts come from the fixture
        VntWidget::setFonts(font.get(), font.get(), font.get());
        recorder.start();
        manager.makeCurrent();
    }
    void TearDown() override
    {
        recorder.stop();
        GngStateManager::makeCurrent(nullptr);
        VntWidget::cleanupFonts();
        BtkTimer::setTimeSource(nullptr);
    }

    BtkRefPtr<FixedFont> font = new FixedFont();
    GngGLRecorder recorder{false};
    GngStateManager manager;
};
