// Fonts, the font cache, the 2D overlay and the 2D shapes: the shapes through the call
// recorder, fonts on a real context (Mesa under Xvfb) with the fonts the build copied.
#include "engine/GngDraw2D.h"
#include "engine/GngDraw2DBatch.h"
#include "engine/GngFont.h"
#include "engine/GngGLCalls.h"
#include "engine/GngOverlay.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextLabel.h"
#include "support/GlTestContext.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// This face has no glyph for U+FFFD, which the question mark test below depends on.
const std::string fontFile = std::string(VT_BINARY_DIR) + "/data/fonts/LiberationSans-Regular.ttf";

struct Point { double x, y; };

// The vertices of each begin/end pair the recorder saw, with the primitive mode.
struct Primitive { int64_t mode; std::vector<Point> points; };

// Rebuilds the drawn shapes from the recorded calls: glBegin opens a new primitive and each
// glVertex2f is added to the latest one. Other calls are passed over, as is a vertex before the
// first glBegin.
std::vector<Primitive> primitives(const GngGLRecorder& recorder)
{
    // The recorder keeps float arguments as integers in thousandths, so x = 30 arrives as 30000
    // and is divided back. The shape tests therefore compare with a tolerance of 1e-3 or more.
    std::vector<Primitive> out;
    for (const GngGLCall& call : recorder.calls()) {
        if (call.name == "glBegin")
            out.push_back({call.args[0], {}});
        else if (call.name == "glVertex2f" && !out.empty())
            out.back().points.push_back({call.args[0] / 1000.0, call.args[1] / 1000.0});
    }
    return out;
}

// Gives each font test a small context and a current state manager. Most tests call pixelView(),
// draw, and then count pixels or grab the frame.
class GngFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        manager.makeCurrent();
    }
    void TearDown() override
    {
        // The current manager is unset before the member is destroyed. Emptying the cache also
        // lets the next test count cached fonts from zero.
        GngStateManager::makeCurrent(nullptr);
        GngFont::clearCache();
    }
    // Draws into the test's frame buffer with a pixel projection, cleared to black.
    void pixelView()
    {
        // One unit is one pixel and the origin is at the bottom left, so drawText(4, 12, ...)
        // starts 4 pixels from the left and 12 from the bottom. The modelview matrix is left
        // selected, so a glTranslatef that follows moves the drawing.
        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    int litPixels()
    {
        // The background is black and the text is white, so the first channel is enough. Faint
        // antialiased edges of 128 or less are not counted.
        int lit = 0;
        for (int y = 0; y < gl.height(); ++y)
            for (int x = 0; x < gl.width(); ++x)
                lit += gl.pixel(x, y)[0] > 128;
        return lit;
    }

    // Declared before the manager, so the context is created first and destroyed last.
    GlTestContext gl{96, 48};
    GngStateManager manager;
};

} // namespace

TEST_F(GngFontTest, CacheGivesOneFontPerFileSizeAndMode)
{
    BtkRefPtr<GngFont> a = GngFont::getFont(fontFile, 14, GngFont::Texture);
    ASSERT_TRUE(a->loaded()) << fontFile;
    EXPECT_EQ(GngFont::getFont(fontFile, 14, GngFont::Texture).get(), a.get());
    EXPECT_NE(GngFont::getFont(fontFile, 15, GngFont::Texture).get(), a.get());
    EXPECT_NE(GngFont::getFont(fontFile, 14, GngFont::Polygon).get(), a.get());
    // Three entries: size 14 textured, size 15 textured and size 14 polygon. The repeated lookup
    // added none.
    EXPECT_EQ(GngFont::cacheSize(), 3u);
    GngFont::clearCache();
    EXPECT_EQ(GngFont::cacheSize(), 0u);
    EXPECT_TRUE(a->loaded()); // still held here
}

TEST_F(GngFontTest, MissingFontIsHandedOutButNotCachedAndMeasuresNothing)
{
    const std::string missing = std::string(VT_BINARY_DIR) + "/data/fonts/none.ttf";
    BtkRefPtr<GngFont> first = GngFont::getFont(missing, 12, GngFont::Texture);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->loaded());
    EXPECT_EQ(GngFont::cacheSize(), 0u);
    // The first font is still held, so its address cannot be reused, and a different pointer
    // proves that a second object was made.
    EXPECT_NE(GngFont::getFont(missing, 12, GngFont::Texture).get(), first.get()); // tried again
    // With no font loaded the two overloads differ: the int version sets both results to 0, while
    // the float version leaves the caller's values as they were. The odd start values make both
    // visible.
    int w = 5, h = 5;
    first->getTextSize("Text", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    float fw = 7, fh = 8;
    first->getTextSize("Text", fw, fh);
    EXPECT_EQ(fw, 7);
    EXPECT_EQ(fh, 8);
    pixelView();
    first->drawText(10, 10, "Text");
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(GngFontTest, InvalidModeIsReported)
{
    testing::internal::CaptureStderr();
    // Built directly instead of through the cache. The message is compared whole, so any further
    // output on stderr would fail the test too.
    GngFont font(fontFile, 12, 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GngFont: Invalid font mode requested!\n");
    EXPECT_FALSE(font.loaded());
    EXPECT_EQ(font.ftFont(), nullptr);
}

TEST_F(GngFontTest, MeasuresGrowWithTextAndSize)
{
    BtkRefPtr<GngFont> small = GngFont::getFont(fontFile, 12, GngFont::Texture);
    BtkRefPtr<GngFont> large = GngFont::getFont(fontFile, 24, GngFont::Texture);
    float w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    small->getTextSize("Glide", w1, h1);
    small->getTextSize("Glide ratio", w2, h2);
    large->getTextSize("Glide", w3, h3);
    EXPECT_GT(w1, 10);
    EXPECT_GT(h1, 5);
    EXPECT_GT(w2, w1);
    // Doubling the size should double the width, but rounding of glyph advances can shift it. The
    // margin is a quarter of the small width: for a width of 30, anything from 52.5 to 67.5
    // passes.
    EXPECT_NEAR(w3, 2 * w1, 0.25 * w1);
    EXPECT_GT(large->ascender(), 0);
    // The descender is measured from the baseline and is negative because it lies below it.
    EXPECT_LT(large->descender(), 0);
    EXPECT_GT(large->advance("W"), large->advance("i"));
}

TEST_F(GngFontTest, EveryModeDrawsText)
{
    // Walks the modes by number, which relies on Bitmap being the first enumerator, Extrude the
    // last and the values between them having no gaps.
    for (int mode = GngFont::Bitmap; mode <= GngFont::Extrude; ++mode) {
        BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 28, mode);
        ASSERT_TRUE(font->loaded()) << mode;
        pixelView();
        // Texturing goes through the state manager and is switched off again after the text, so
        // each mode starts from the same state.
        manager.enableTexMode(GL_TEXTURE_2D, 0);
        glColor4f(1, 1, 1, 1);
        font->drawText(4, 12, "Hm");
        manager.disableTexMode(GL_TEXTURE_2D, 0);
        // The modes rasterise differently, so a low limit is used that shows text without fixing
        // its exact shape.
        EXPECT_GT(litPixels(), 20) << "mode " << mode;
    }
}

TEST_F(GngFontTest, OverlayWithoutFontDrawsBitmapsButNoTextAndRestoresState)
{
    GngOverlay overlay;
    // The font file does not exist. The capture keeps any message about it out of the test output,
    // and its text is not checked.
    testing::internal::CaptureStderr();
    overlay.setup(0, 0, gl.width(), gl.height(), std::string(VT_BINARY_DIR) + "/data/fonts/none.ttf", 12);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(overlay.hasFont);
    BtkRefPtr<GngImage> image = new GngImage();
    image->setFormat(GngImage::RGBA_32);
    image->setWidth(4);
    image->setHeight(4);
    image->recalc();
    ASSERT_TRUE(image->allocate());
    // Every byte is 255, so the image is opaque white and each of its 4 x 4 pixels counts as lit.
    std::fill(image->getData(), image->getData() + image->getBytes(), uint8_t(255));
    overlay.bitmaps.push_back({image, 10, 10});
    pixelView();
    overlay.begin();
    overlay.printf(30, 10, "%d m", 120);
    overlay.end();
    // Exactly the bitmap's 4 x 4 = 16 pixels. Any text drawn from x = 30 on would add to them.
    EXPECT_EQ(litPixels(), 16);
    // A depth of 0 shows that whatever begin() pushed was popped again by end().
    EXPECT_EQ(manager.stackDepth(), 0u);

    // The same overlay now gets a working font and still holds its bitmap. The text starts at x =
    // 2 and may overlap the bitmap, so a lower limit is checked instead of an exact count.
    ASSERT_TRUE(overlay.setFont(fontFile, 20));
    pixelView();
    overlay.begin();
    overlay.printf(2, 10, "%d m", 120);
    overlay.end();
    EXPECT_GT(litPixels(), 16 + 20);
}

TEST_F(GngFontTest, LabelBoundCoversItsTextFromTheOrigin)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 20, GngFont::Texture);
    // The words are wider than they are tall and the bar is taller than it is wide, so both
    // outcomes of the max() below are covered.
    for (const char* text : {"Glider", "|", "D-1234"}) {
        BtkRefPtr<GngTextLabel> label = new GngTextLabel(nullptr, text, font.get());
        EXPECT_EQ(label->name(), "(Text Label)");
        // The bound is computed on demand: it is dirty from construction until getBound() is
        // called.
        EXPECT_TRUE(label->boundDirty);
        int w = 0, h = 0;
        font->getTextSize(text, w, h);
        // A width of 0 would let the comparisons below pass on an empty bound.
        ASSERT_GT(w, 0);
        // A text w x h: radius max(w, h) / 2 about (radius, h / 2, 0), so 40 x 10 gives 20
        // about (20, 5, 0).
        float r = float(std::max(w, h)) / 2;
        const GngBoundingSphere& bound = label->getBound();
        EXPECT_FALSE(label->boundDirty);
        EXPECT_FLOAT_EQ(bound.radius, r) << text;
        EXPECT_FLOAT_EQ(bound.centre[0], r) << text;
        EXPECT_FLOAT_EQ(bound.centre[1], float(h) / 2) << text;
        EXPECT_FLOAT_EQ(bound.centre[2], 0) << text;
    }
}

TEST_F(GngFontTest, LabelIsAlignedAboutItsOrigin)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 24, GngFont::Texture);
    struct Case { int hAlign; bool left, right; };
    // Centred text must light both sides of its origin. With 0 it runs to the right of the origin,
    // and with AlignRight it ends there and runs to the left.
    const Case cases[] = {{GngTextLabel::AlignCentre, true, true}, {0, false, true}, {GngTextLabel::AlignRight, true, false}};
    for (const Case& c : cases) {
        BtkRefPtr<GngTextLabel> label = new GngTextLabel(nullptr, "WWW", font.get());
        label->hAlign = c.hAlign;
        pixelView();
        // Moves the label's origin to the middle of the frame, (48, 24), so the two halves of the
        // image show on which side the text lies.
        glTranslatef(float(gl.width()) / 2, float(gl.height()) / 2, 0);
        manager.enableTexMode(GL_TEXTURE_2D, 0);
        glColor4f(1, 1, 1, 1);
        label->draw(nullptr, GngMatrix());
        manager.disableTexMode(GL_TEXTURE_2D, 0);
        int leftLit = 0, rightLit = 0;
        // Columns 0 to 47 count as left and 48 to 95 as right. Up to 10 lit pixels are tolerated
        // on the empty side, for edges that spill over the origin.
        for (int y = 0; y < gl.height(); ++y)
            for (int x = 0; x < gl.width(); ++x)
                (x < gl.width() / 2 ? leftLit : rightLit) += gl.pixel(x, y)[0] > 128;
        EXPECT_EQ(leftLit > 10, c.left) << "align " << c.hAlign;
        EXPECT_EQ(rightLit > 10, c.right) << "align " << c.hAlign;
    }
}

// Bytes that are not UTF-8 (a peer's chat, a Latin-1 file) reach every measure and draw as
// "?" in the interface's face, which has no glyph for U+FFFD; the font library would read
// past them or crash. Valid text, accents included, is left as it is.
TEST_F(GngFontTest, BytesThatAreNotUtf8AreMeasuredAndDrawnAsQuestionMarks)
{
    // The text in bytes must measure and draw exactly like the text in seen.
    struct Case { const char* bytes; const char* seen; };
    // Each byte that cannot be decoded gives one question mark, so a sequence cut short after two
    // bytes gives two. Some literals are split because a hex escape takes every hex digit that
    // follows: written as one, \xC0b would be a single escape.
    const Case cases[] = {
        {"a\xC0" "b", "a?b"},                 // a lead byte without its continuation
        {"hi\xFF", "hi?"},                    // never a UTF-8 byte
        {"\xFE\xFF", "??"},
        {"a\x80", "a?"},                      // a continuation without its lead
        {"x\xE2\x82", "x??"},                 // cut short at the end
        {"\xC0\x80" "b", "??b"},              // overlong
        {"\xED\xA0\x80", "???"},              // a surrogate
        {"\xF4\x90\x80\x80", "????"},         // above U+10FFFF
        {"a\xEF\xBF\xBD" "b", "a?b"},         // U+FFFD itself, which the face lacks
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
    };
    for (int mode : {int(GngFont::Texture), int(GngFont::Bitmap)}) {
        BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 20, mode);
        ASSERT_TRUE(font->loaded());
        // Checked first, because a face with that glyph would draw it instead of the question mark
        // and every expectation here would be wrong.
        EXPECT_FALSE(font->hasReplacementGlyph());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", seen as " << c.seen);
            float lx = 0, ly = 0, ux = 0, uy = 0, elx = 0, ely = 0, eux = 0, euy = 0;
            ASSERT_TRUE(font->getBoundingBox(c.bytes, lx, ly, ux, uy));
            ASSERT_TRUE(font->getBoundingBox(c.seen, elx, ely, eux, euy));
            // The extents are compared, and the width must also be positive, so two empty boxes
            // cannot pass as equal.
            EXPECT_FLOAT_EQ(ux - lx, eux - elx);
            EXPECT_FLOAT_EQ(uy - ly, euy - ely);
            EXPECT_GT(ux - lx, 0);
            EXPECT_FLOAT_EQ(font->advance(c.bytes), font->advance(c.seen));
            // Clears, draws and grabs in one step, so the two images differ in nothing but the
            // text.
            auto drawn = [&](const char* text) {
                pixelView();
                manager.enableTexMode(GL_TEXTURE_2D, 0);
                glColor4f(1, 1, 1, 1);
                font->drawText(4, 16, text);
                manager.disableTexMode(GL_TEXTURE_2D, 0);
                return gl.grabFrame();
            };
            // Both images come from the same font, position and context, so they are compared
            // exactly, without a tolerance.
            const QImage expected = drawn(c.seen);
            EXPECT_TRUE(drawn(c.bytes) == expected);
            // The frame's batch takes the same text.
            pixelView();
            // The frame was cleared just before, so the earlier drawing cannot pass for the
            // batch's.
            manager.enableTexMode(GL_TEXTURE_2D, 0);
            GngDraw2DBatch batch;
            batch.setColor(GngVec4f(1, 1, 1, 1));
            font->addText(batch, 4, 16, c.bytes);
            // The batch must be flushed while texturing is still on and before the frame is
            // grabbed.
            batch.flush();
            manager.disableTexMode(GL_TEXTURE_2D, 0);
            EXPECT_TRUE(gl.grabFrame() == expected);
        }
    }
}

// A face that has U+FFFD draws it for a bad byte: the pilot sees that something was there.
TEST_F(GngFontTest, AFaceWithTheReplacementGlyphDrawsItForABadByte)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(std::string(VT_BINARY_DIR) + "/data/fonts/reg.ttf", 20, GngFont::Texture);
    ASSERT_TRUE(font->loaded());
    EXPECT_TRUE(font->hasReplacementGlyph());
    EXPECT_FLOAT_EQ(font->advance("a\xC0" "b"), font->advance("a\xEF\xBF\xBD" "b"));
    // The replacement glyph and the question mark differ in width by more than one unit in this
    // face, so the equality above cannot come from a question mark being used.
    EXPECT_GT(std::fabs(font->advance("a\xC0" "b") - font->advance("a?b")), 1.0f);
}

// A texture font draws a text in one batch per atlas page: the same pixels (to a step of
// rounding) as FTGL's own texture font draws glyph by glyph, at whole and fractional positions, in several sizes,
// with kerning pairs, ligature-prone pairs and characters beyond ASCII.
TEST(GngFontBatch, DrawsWhatFtglsOwnTextureFontDraws)
{
    GlTestContext gl{420, 64};
    ASSERT_TRUE(gl.valid());
    // Prepares a frame for either renderer. The background and the text colour differ in every
    // channel and the text is slightly transparent, so errors in blending or in channel order show
    // up. The offset is applied through the modelview matrix.
    auto frame = [&](float x, float y) {
        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1.0f, 0.8f, 0.2f, 0.9f);
        glTranslatef(x, y, 0);
    };
    // The empty string is included as an edge case: its advance must match and the frame must keep
    // the plain background.
    const char* texts[] = {"AVATAR To Wa Ty 1234.56 m/s", "H\xc3\xb6he: 1 487 m \xe2\x80\x93 \xc3\x84\xc3\x96\xc3\x9c 90\xc2\xb0",
                           "fi ffl ,.;:!? [ 21.00 15.00 0.80 ]", ""};
    const float positions[][2] = {{4, 20}, {4.5f, 20.25f}, {7.75f, 31.5f}};
    for (int size : {9, 12, 20, 33}) {
        // The reference is set up by hand: at a resolution of 72 dpi one point is one pixel, so
        // its size matches that of the font under test.
        FTTextureFont reference(fontFile.c_str());
        ASSERT_FALSE(reference.Error());
        reference.FaceSize(unsigned(size), 72);
        reference.CharMap(ft_encoding_unicode);
        // Built directly and not through the cache, so nothing has to be cleared afterwards.
        GngFont font(fontFile, size, GngFont::Texture);
        ASSERT_TRUE(font.loaded());
        for (const char* text : texts)
            for (const auto& at : positions) {
                SCOPED_TRACE(testing::Message() << "size " << size << " at " << at[0] << ", " << at[1] << ": " << text);
                EXPECT_FLOAT_EQ(font.advance(text), reference.Advance(text));
                frame(at[0], at[1]);
                reference.Render(text);
                const QImage expected = gl.grabFrame();
                // The reference was moved by the matrix, while this font gets the position as
                // arguments. The matrix must therefore be back at the origin, or the offset would
                // be applied twice.
                frame(0, 0);
                font.drawText(at[0], at[1], text);
                const QImage drawn = gl.grabFrame();
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                // Filtering may round a channel by one step either way; a glyph placed
                // or sampled differently would differ by far more.
                int differing = 0;
                // A pixel counts as differing when red, green or blue is off by 3 or more. Alpha
                // is not compared.
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x) {
                        const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                        differing += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                                     std::abs(qBlue(a) - qBlue(b)) > 2;
                    }
                EXPECT_EQ(differing, 0);
                // Saves both images so that a failure can be looked at. Each further mismatch
                // overwrites them, so the files show the last one.
                if (differing) {
                    expected.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/font-ftgl.png"));
                    drawn.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/font-batched.png"));
                }
            }
    }
}

TEST(GngDraw2D, RoundedRectWithNoSidesIsThePlainRectangle)
{
    // With false the calls are recorded but not passed on to GL, so the shape tests need no
    // context.
    GngGLRecorder recorder(false);
    recorder.start();
    drawRoundedRect(10, 20, 40, 30, 5, 0);
    recorder.stop();
    std::vector<Primitive> shapes = primitives(recorder);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].mode, GL_QUADS);
    // The first two arguments are the centre: 10 plus or minus 40 / 2 gives x from -10 to 30, and
    // 20 plus or minus 30 / 2 gives y from 5 to 35. The radius of 5 has no effect when no side is
    // chosen. The points run counter-clockwise from the bottom left.
    const Point expected[] = {{-10, 5}, {30, 5}, {30, 35}, {-10, 35}};
    ASSERT_EQ(shapes[0].points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(shapes[0].points[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(shapes[0].points[i].y, expected[i].y, 1e-3);
    }
}

TEST(GngDraw2D, RoundedRectWithAllSidesGrowsByTheRadiusWithRoundCorners)
{
    GngGLRecorder recorder(false);
    recorder.start();
    drawRoundedRect(10, 20, 40, 30, 5, 15);
    recorder.stop();
    std::vector<Primitive> shapes = primitives(recorder);
    // One block of quads, followed by one fan for each of the four corners.
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].mode, GL_QUADS);
    // Five quads of 4 points, all inside a single begin/end pair.
    EXPECT_EQ(shapes[0].points.size(), 20u); // the rectangle and four side strips
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Primitive& shape : shapes)
        for (const Point& p : shape.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // The plain rectangle, -10 to 30 by 5 to 35, grows by the radius of 5 on each side.
    EXPECT_NEAR(minX, -15, 1e-3);
    EXPECT_NEAR(maxX, 35, 1e-3);
    EXPECT_NEAR(minY, 0, 1e-3);
    EXPECT_NEAR(maxY, 40, 1e-3);
    // Corners: (right, top) from 0, (left, top) from pi/2, (left, bottom) from pi,
    // (right, bottom) from 3 pi/2; each a fan of the corner and 11 points on radius 5.
    const Point corners[] = {{30, 35}, {-10, 35}, {-10, 5}, {30, 5}};
    for (size_t c = 0; c < 4; ++c) {
        const Primitive& fan = shapes[c + 1];
        EXPECT_EQ(fan.mode, GL_TRIANGLE_FAN);
        ASSERT_EQ(fan.points.size(), 12u);
        EXPECT_NEAR(fan.points[0].x, corners[c].x, 1e-3);
        EXPECT_NEAR(fan.points[0].y, corners[c].y, 1e-3);
        double start = c * M_PI / 2;
        // Point 0 is the corner itself, so the arc starts at index 1. Ten steps of pi/20 make a
        // quarter circle: for the second corner, index 1 lies at pi/2, which is (-10, 40), and
        // index 11 at pi, which is (-15, 35).
        for (size_t i = 1; i < 12; ++i) {
            double angle = start + double(i - 1) * M_PI / 20;
            EXPECT_NEAR(fan.points[i].x, corners[c].x + 5 * std::cos(angle), 2e-3);
            EXPECT_NEAR(fan.points[i].y, corners[c].y + 5 * std::sin(angle), 2e-3);
        }
    }
}

TEST(GngDraw2D, ShapesHaveTheirPointCounts)
{
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case { const char* what; void (*draw)(); int64_t mode; size_t points; Point first; };
    // A filled ellipse of 9 has its centre and 9 rim points. The outlines start one step past
    // angle 0: the circle of 4 about (1, 1) with radius 3 starts at 90 degrees, at (1, 4). A ring
    // of 6 has 7 pairs, the last closing it, and starts on the inner radius 10 - 2 = 8. A sector
    // of 90 degrees has its centre and 91 rim points, one for each degree from 0 to 90.
    const Case cases[] = {
        {"filled ellipse", [] { drawFilledEllipse(0, 0, 2, 1, 9); }, GL_TRIANGLE_FAN, 10, {0, 0}},
        {"ellipse", [] { drawEllipse(0, 0, 2, 1, 8); }, GL_LINE_LOOP, 8, {2 * std::cos(M_PI / 4), std::sin(M_PI / 4)}},
        {"circle", [] { drawCircle(1, 1, 3, 4); }, GL_LINE_LOOP, 4, {1, 4}},
        {"ring", [] { drawRing(0, 0, 10, 2, 6); }, GL_TRIANGLE_STRIP, 14, {8, 0}},
        {"sector of 0 width", [] { drawSector(5, 5, 3, 2, 0, 0); }, GL_TRIANGLE_FAN, 2, {5, 5}},
        {"sector of 90 degrees", [] { drawSector(0, 0, 1, 1, 90, 45); }, GL_TRIANGLE_FAN, 92, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so shapes from the case before are not counted again.
        GngGLRecorder recorder(false);
        recorder.start();
        c.draw();
        recorder.stop();
        std::vector<Primitive> shapes = primitives(recorder);
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        EXPECT_EQ(shapes[0].mode, c.mode) << c.what;
        ASSERT_EQ(shapes[0].points.size(), c.points) << c.what;
        EXPECT_NEAR(shapes[0].points[0].x, c.first.x, 1e-3) << c.what;
        EXPECT_NEAR(shapes[0].points[0].y, c.first.y, 1e-3) << c.what;
    }
    // The zero-width sector's one point lies straight below the centre.
    GngGLRecorder recorder(false);
    recorder.start();
    drawSector(5, 5, 3, 2, 0, 0);
    recorder.stop();
    // Index 0 is the centre (5, 5), so index 1 is the rim point. It lies lower by the vertical
    // radius of 2, at (5, 3).
    Point below = primitives(recorder)[0].points[1];
    EXPECT_NEAR(below.x, 5, 1e-3);
    EXPECT_NEAR(below.y, 3, 1e-3);
}
