// Vertex and index arrays: storage, records and the buffer-object rule, against a
// recorder without a GL context (buffer objects are announced as present).
#include "engine/GngColorArray.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexArray.h"
#include "engine/GngNormalArray.h"
#include "engine/GngTexCoordArray.h"
#include "engine/GngVertexArray.h"

#include <gtest/gtest.h>

namespace {

// Puts the process-wide capability and switch values into a known state for each test and takes
// them back afterwards, so tests that run later do not inherit the buffer-object setting.
class ArrayTest : public testing::Test
{
protected:
    ArrayTest() : recorder(false)
    {
        // The copy has to come before the next line changes the shared caps, because the
        // destructor writes this copy back.
        savedCaps = GngGL::caps();
        GngGL::caps().vertexBufferObject = true;
        GngArraySettings::useBufferObjects = true;
        recorder.start();
    }
    ~ArrayTest() override
    {
        recorder.stop();
        GngGL::caps() = savedCaps;
        // Set to a plain false, not to a remembered value: whatever runs next finds buffer objects
        // switched off.
        GngArraySettings::useBufferObjects = false;
    }

    GngGLCaps savedCaps;
    GngGLRecorder recorder;
};

} // namespace

TEST_F(ArrayTest, FiveHundredElementsStayClientSideFiveHundredAndOneGetABuffer)
{
    struct Case { size_t count; int buffers; };
    // The limit lies between the first two cases: 500 elements bind from client memory, 501
    // generate and fill one buffer. An empty array also gets none, yet its pointer is still set
    // once.
    const Case cases[] = {{500, 0}, {501, 1}, {0, 0}};
    for (const Case& c : cases) {
        recorder.clear();
        BtkRefPtr<GngVertexArray3f> array = new GngVertexArray3f(c.count);
        array->bind();
        EXPECT_EQ(recorder.count("glGenBuffers"), c.buffers) << c.count;
        EXPECT_EQ(recorder.count("glBufferData"), c.buffers) << c.count;
        EXPECT_EQ(recorder.count("glVertexPointer"), 1);
        recorder.clear();
        array->bind();
        EXPECT_EQ(recorder.count("glBufferData"), 0) << "second bind uploads nothing";
    }
}

TEST_F(ArrayTest, ChangedDataIsUploadedAgainOnTheNextBind)
{
    BtkRefPtr<GngNormalArray3f> normals = new GngNormalArray3f(600);
    normals->bind();
    recorder.clear();
    normals->append({0, 0, 1});
    testing::internal::CaptureStderr();
    normals->bind();
    // The whole of stderr is compared, so one extra line fails the test. The text names the vertex
    // array class although a normal array is bound, and has to stay like that.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GngVertexArray3f::clearBufferData()\n");
    // A change does not refill the old buffer in place: that one is deleted and the data is
    // uploaded anew.
    EXPECT_EQ(recorder.count("glDeleteBuffers"), 1);
    EXPECT_EQ(recorder.count("glBufferData"), 1);
    for (const GngGLCall& call : recorder.calls()) {
        if (call.name == "glBufferData") {
            // The 600 initial normals and the appended one, at three 4-byte floats each: 601 x 12
            // = 7212 bytes.
            EXPECT_EQ(call.args[1], 601 * 12);
        }
    }
}

TEST_F(ArrayTest, ColourArrayUsesABufferOnlyWhenAskedTo)
{
    // A thousand elements is well over the 500 that vertex arrays keep client-side, so the missing
    // buffer in the first bind comes from the useBuffer flag and not from the size.
    BtkRefPtr<GngColorArray4ub> colours = new GngColorArray4ub(1000);
    colours->bind();
    EXPECT_EQ(recorder.count("glGenBuffers"), 0);
    colours->useBuffer = true;
    testing::internal::CaptureStderr();
    colours->bind();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "color VBO (upload)\n");
    EXPECT_EQ(recorder.count("glGenBuffers"), 1);
}

TEST_F(ArrayTest, IndexArrayUploadsOnTheFirstDrawOnly)
{
    BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_TRIANGLES, 1000);
    indices->draw();
    indices->draw();
    EXPECT_EQ(recorder.count("glBufferData", GL_ELEMENT_ARRAY_BUFFER), 1);
    EXPECT_EQ(recorder.count("glDrawElements", GL_TRIANGLES), 2);
    GngArraySettings::useBufferObjects = false;
    recorder.clear();
    indices->draw(); // switch off: client memory, the buffer is left alone
    EXPECT_EQ(recorder.count("glBindBuffer"), 0);
    EXPECT_EQ(recorder.count("glDrawElements"), 1);
}

TEST(GngArrays, GrowGetSetAndEmptyData)
{
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f();
    EXPECT_EQ(vertices->data(), nullptr);
    vertices->grow(3);
    EXPECT_EQ(vertices->size(), 3u);
    // Cleared by hand so that the next check can tell whether grow(2) sets it. With three elements
    // already there it must not; set() further down must.
    vertices->store.buffer.changed = false;
    vertices->grow(2);
    EXPECT_FALSE(vertices->store.buffer.changed);
    vertices->set(1, {1.5, 2.5, -3});
    EXPECT_EQ(vertices->get(1).y, 2.5);
    EXPECT_TRUE(vertices->store.buffer.changed);

    BtkRefPtr<GngTexCoordArray2f> coords = new GngTexCoordArray2f(1);
    // Only two components are stored, so the 9 is dropped and get() reports 0 for z.
    coords->set(0, {0.25, 0.75, 9});
    EXPECT_EQ(coords->get(0).z, 0);
    EXPECT_EQ(coords->get(0).y, 0.75);

    BtkRefPtr<GngColorArray4ub> colours = new GngColorArray4ub(1);
    colours->set(0, {1, 0.5f, 0, 1});
    // 0.5 x 255 = 127.5 is cut to 127, not rounded, so reading it back gives about 0.498.
    EXPECT_EQ(colours->store.values[1], 127);
    EXPECT_FLOAT_EQ(colours->get(0)[1], 127 / 255.0f);

    BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_LINES, 0);
    indices->append(70000); // stored truncated to 16 bits
    // 70000 - 65536 = 4464.
    EXPECT_EQ(indices->get(0), 70000 & 0xffff);
}

TEST(GngArrays, ColourRecordCarriesTwelveEmptyBytesPerColour)
{
    BtkRefPtr<GngColorArray4ub> colours = new GngColorArray4ub(0);
    for (int i = 0; i < 3; ++i)
        colours->append({1, 0, 0, 1});
    GngObjectIO out;
    colours->write(out);
    // A 4-byte count, three colours of 4 bytes, then 3 x 12 filler bytes: 52 in all.
    ASSERT_EQ(out.bytes().size(), 4u + 12 + 36);
    EXPECT_EQ(out.bytes()[4], 255);
    EXPECT_EQ(out.bytes()[4 + 12], 0);
    GngObjectIO in(out.bytes());
    BtkRefPtr<GngColorArray4ub> back = new GngColorArray4ub(0);
    ASSERT_TRUE(back->read(in));
    EXPECT_EQ(back->size(), 3u);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(GngArrays, RecordsRoundTripAndRefuseLyingCounts)
{
    BtkRefPtr<GngIndexArray32> indices = new GngIndexArray32(GL_TRIANGLE_STRIP, 0);
    for (int i = 0; i < 5; ++i)
        indices->append(i * 100000);
    GngObjectIO out;
    indices->write(out);
    GngObjectIO in(out.bytes());
    // Built with mode 0, so the strip mode checked below can only have come from the record.
    BtkRefPtr<GngIndexArray32> back = new GngIndexArray32(0, 0);
    ASSERT_TRUE(back->read(in));
    EXPECT_EQ(back->mode, uint32_t(GL_TRIANGLE_STRIP));
    EXPECT_EQ(back->get(4), 400000);

    struct Case { std::vector<uint32_t> words; bool ok; size_t size; };
    // A count of 2 needs six words after it. Six are there in the second case, three in the third,
    // which is refused, as is the huge count with nothing behind it.
    const Case cases[] = {{{0}, true, 0}, {{2, 0, 0, 0, 0, 0, 0}, true, 2}, {{2, 0, 0, 0}, false, 0},
                          {{0xffffffff}, false, 0}};
    for (const Case& c : cases) {
        GngObjectIO record;
        for (uint32_t word : c.words)
            record.writeU32(word);
        GngObjectIO reader(record.bytes());
        BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f(0);
        EXPECT_EQ(vertices->read(reader), c.ok) << c.words[0];
        if (c.ok) {
            EXPECT_EQ(vertices->size(), c.size);
        }
    }
}
