// The 2D batch on a real context (Mesa under Xvfb): every kind of primitive and texts give
// the pixels that immediate mode gives, runs of one kind and texture make one draw, and a
// flush leaves GL and the state cache as it found them.
#include "engine/GngDraw2DBatch.h"
#include "engine/GngFont.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

const std::string fontFile = std::string(VT_BINARY_DIR) + "/data/fonts/LiberationSans-Regular.ttf";

class BatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        manager.makeCurrent();
        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        // As the overlay's state has it for its texts.
        manager.enable(GL_BLEND);
        manager.applyAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    }
    void TearDown() override
    {
        GngStateManager::makeCurrent(nullptr);
        GngFont::clearCache();
    }
    // The frame the drawing makes on a cleared background.
    QImage frame(const std::function<void()>& draw)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        return gl.grabFrame();
    }
    // Pixels whose channels differ by more than a step of rounding.
    static int differing(const QImage& a, const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                     std::abs(qBlue(p) - qBlue(q)) > 2;
            }
        return n;
    }

    GlTestContext gl{160, 100};
    GngStateManager manager;
};

void fan(GngDraw2DTarget& to)
{
    to.setColor(GngVec4f(1, 0.5f, 0, 0.6f));
    to.begin(GL_TRIANGLE_FAN);
    to.vertex(80, 50);
    for (int i = 0; i <= 12; ++i)
        to.vertex(float(80 + 40 * std::cos(i * M_PI / 8)), float(50 + 30 * std::sin(i * M_PI / 8)));
    to.end();
}

// Quads whose colour changes half-way through, overlapping translucently.
void gradientQuads(GngDraw2DTarget& to)
{
    for (int i = 0; i < 3; ++i) {
        const float x = 10.0f + 30 * i;
        to.begin(GL_QUADS);
        to.setColor(GngVec4f(0, 1, 0, 0.6f));
        to.vertex(x, 10);
        to.vertex(x, 60);
        to.setColor(GngVec4f(1, 0, 0.5f, 0.6f));
        to.vertex(x + 45, 60);
        to.vertex(x + 45, 10);
        to.end();
    }
}

void strip(GngDraw2DTarget& to)
{
    to.setColor(GngVec4f(0.6f, 0.3f, 0.3f, 0.6f));
    drawRing(to, 80, 50, 35, 5, 36);
}

void triangles(GngDraw2DTarget& to)
{
    to.setColor(GngVec4f(0.8f, 0.8f, 0.4f, 1));
    to.begin(GL_TRIANGLES);
    to.vertex(20, 20);
    to.vertex(70, 25.5f);
    to.vertex(40, 80);
    to.vertex(100, 10);
    to.vertex(150, 30);
    to.vertex(120, 90);
    to.end();
}

void lines(GngDraw2DTarget& to)
{
    to.setColor(GngVec4f(1, 1, 0, 0.6f));
    drawRoundedRectOutline(to, 80, 50, 100, 50, 8);
    drawEllipse(to, 80, 50, 30, 15, 24);
    to.begin(GL_LINES);
    to.vertex(5, 5);
    to.vertex(155, 95);
    to.end();
}

void outlinedQuad(GngDraw2DTarget& to)
{
    to.setColor(GngVec4f(1, 0, 0, 0.6f));
    to.polygonMode(GL_LINE);
    to.begin(GL_QUADS);
    to.vertex(100, 20);
    to.vertex(140, 20);
    to.vertex(140, 80);
    to.vertex(100, 80);
    to.end();
    to.polygonMode(GL_FILL);
    to.begin(GL_QUADS); // filled again
    to.vertex(20, 20);
    to.vertex(60, 20);
    to.vertex(60, 60);
    to.vertex(20, 60);
    to.end();
}

void roundedBoxes(GngDraw2DTarget& to)
{
    to.setColor(GngVec4f(0, 0, 1, 0.5f));
    drawRoundedRect(to, 60, 40, 70, 30, 10, 15);
    to.setColor(GngVec4f(0.3f, 0.3f, 0.3f, 0.8f));
    drawRoundedRect(to, 100, 60, 60, 20, 6, 1 | 2);
    drawSector(to, 40, 70, 20, 20, 45, 30);
    drawFilledEllipse(to, 130, 25, 15, 10, 20);
}

// A box with a shadowed text over it, then a text in a second font and a shape over both.
void textOverShapes(GngDraw2DTarget& to)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 14, GngFont::Texture);
    BtkRefPtr<GngFont> large = GngFont::getFont(fontFile, 18, GngFont::Texture);
    to.setColor(GngVec4f(0, 0, 1, 0.5f));
    drawRoundedRect(to, 80, 50, 120, 24, 5, 15);
    to.texturing(true);
    to.setColor(GngVec4f(0, 0, 0, 1));
    to.text(*font, 26, 43, "Tow released: 1 487 m");
    to.setColor(GngVec4f(1, 1, 1, 1));
    to.text(*font, 25, 44, "Tow released: 1 487 m");
    to.setColor(GngVec4f(1, 0, 0, 0.6f));
    to.text(*large, 10.5f, 75.25f, "18\xc2\xb0 9.4 km");
    to.texturing(false);
    to.setColor(GngVec4f(0, 1, 0, 0.6f));
    to.begin(GL_QUADS);
    to.vertex(70, 70);
    to.vertex(100, 70);
    to.vertex(100, 90);
    to.vertex(70, 90);
    to.end();
}

} // namespace

TEST_F(BatchTest, DrawsWhatImmediateModeDraws)
{
    struct Case
    {
        const char* what;
        void (*draw)(GngDraw2DTarget&);
    } cases[] = {
        {"triangle fan", fan},           {"quads with colours per vertex", gradientQuads},
        {"triangle strip", strip},       {"triangles", triangles},
        {"lines, strips and loops", lines}, {"outlined and filled quads", outlinedQuad},
        {"rounded boxes", roundedBoxes}, {"texts over and under shapes", textOverShapes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage expected = frame([&] { c.draw(GngDraw2DTarget::immediate()); });
        GngDraw2DBatch batch;
        const QImage drawn = frame([&] {
            c.draw(batch);
            batch.flush();
        });
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(batch.empty()) << "a flush empties the batch";
        EXPECT_TRUE(expected != frame([] {})) << "the case draws something";
        const int n = differing(drawn, expected);
        EXPECT_EQ(n, 0);
        if (n) {
            const std::string name = std::string(VT_BINARY_DIR) + "/tests/batch_" + std::to_string(&c - cases);
            expected.save(QString::fromStdString(name + "_immediate.png"));
            drawn.save(QString::fromStdString(name + "_batched.png"));
        }
    }
}

// Texts of one font in a row are one draw, a shape between texts another, each font's
// atlas page its own; nothing is drawn in immediate mode.
TEST_F(BatchTest, DrawsEachRunOfOneKindAndTextureOnce)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 12, GngFont::Texture);
    BtkRefPtr<GngFont> large = GngFont::getFont(fontFile, 18, GngFont::Texture);
    GngDraw2DBatch batch;
    for (int i = 0; i < 30; ++i)
        batch.text(*font, 10, float(90 - 3 * i), ("Vgnd: [ 21.00 15.00 0.80 ] m/s #" + std::to_string(i)).c_str());
    batch.begin(GL_QUADS);
    batch.vertex(0, 0);
    batch.vertex(10, 0);
    batch.vertex(10, 10);
    batch.vertex(0, 10);
    batch.end();
    batch.begin(GL_LINES);
    batch.vertex(0, 20);
    batch.vertex(10, 20);
    batch.end();
    batch.text(*large, 10, 50, "9.4 km");
    batch.text(*font, 10, 30, "WP: Ridge East");
    EXPECT_EQ(batch.runCount(), 5u);
    GngGLRecorder recorder(true);
    recorder.start();
    batch.flush();
    recorder.stop();
    EXPECT_EQ(recorder.count("glDrawArrays"), 5) << recorder.listing();
    EXPECT_EQ(recorder.count("glDrawArrays", GL_LINES), 1);
    EXPECT_EQ(recorder.count("glBegin"), 0);
    EXPECT_EQ(recorder.count("glPushAttrib"), 0) << "the state goes through the cache";
    EXPECT_LT(recorder.total(), 60);
}

// After a flush GL draws as before: no client arrays of the batch left on, the cache's own
// bound again, its colour current, its texturing and blending as they were.
TEST_F(BatchTest, FlushLeavesTheStateAsItFoundIt)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(fontFile, 14, GngFont::Texture);
    manager.disable(GL_BLEND);
    manager.selectUnit(0);
    manager.disableTexMode(GL_TEXTURE_2D, 0);
    manager.setColor(GngVec4f(0.25f, 0.5f, 0.75f, 1));
    GngDraw2DBatch batch;
    batch.setColor(GngVec4f(1, 1, 1, 1));
    batch.text(*font, 5, 40, "Alt: 1487.00 m");
    // Translucent, and drawn without blending as the caller has it.
    batch.setColor(GngVec4f(1, 0, 0, 0.5f));
    batch.begin(GL_TRIANGLES);
    batch.vertex(100, 10);
    batch.vertex(150, 10);
    batch.vertex(150, 90);
    batch.end();
    glClear(GL_COLOR_BUFFER_BIT);
    batch.flush();

    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_EQ(manager.stackDepth(), 0u);
    auto shape = gl.pixel(140, 20);
    EXPECT_EQ(shape[0], 255) << "unblended";
    EXPECT_EQ(shape[2], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A drawable's array bound in the cache is bound again afterwards.
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f(3);
    vertices->useBuffer = false;
    manager.setVertexArray(vertices.get());
    batch.text(*font, 5, 40, "Lat: 46.5200");
    batch.flush();
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, vertices->data());
    EXPECT_EQ(manager.boundArrays().vertices.get(), vertices.get());
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    manager.setVertexArray(nullptr);
}
