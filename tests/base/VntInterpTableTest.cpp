/*
 * Tests piecewise linear tables and the two-dimensional form that interpolates between whole
 * curves. Lookups remember the segment they ended in, so several tests check the state left behind
 * as well as the value, and the last one compares both with a plain walking search. The readers
 * for text and binary input must refuse data that can't be looked up and name the source in their
 * message. Binary inputs are assembled byte by byte and read back through temporary files.
 */
#include "base/VntInterpTable.h"
#include "base/VntInterpTable2D.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace {

// Rises by 10 over a width of 1, then falls by 20 over a width of 2, so the segments differ in
// slope and in width.
VntInterpTable threePoints()
{
    VntInterpTable table;
    table.addPoint(0.0, 10.0);
    table.addPoint(1.0, 20.0);
    table.addPoint(3.0, 0.0);
    return table;
}

// Little-endian bytes of a binary table, built by hand.
void appendInt(std::string& bytes, int32_t value)
{
    // The shift works on an unsigned copy, so negative counts such as -1 give well-defined bytes,
    // here four times FF.
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}
void appendDouble(std::string& bytes, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Closes the file at the end of the scope, also when an ASSERT leaves the test early. It must not
// be copied, since both copies would close the same FILE.
struct OpenFile
{
    explicit OpenFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
    ~OpenFile()
    {
        if (file)
            std::fclose(file);
    }
    FILE* file;
};

} // namespace

TEST(InterpTable, LookupInterpolatesAndClampsAtBothEnds)
{
    struct Case
    {
        double x, expected;
    };
    // Inside a segment the value is linear: x = 2 gives 20 + (0 - 20) * (2 - 1) / (3 - 1) = 10.
    // Outside, the y of the nearest end point is returned and nothing is extrapolated.
    const Case cases[] = {{0.0, 10.0}, {0.5, 15.0}, {1.0, 20.0}, {2.0, 10.0}, {3.0, 0.0},
                          {-100.0, 10.0}, {1e9, 0.0}, {2.5, 5.0}};
    VntInterpTable table = threePoints();
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(table.lookup(c.x), c.expected) << "x = " << c.x;
}

TEST(InterpTable, CachedSegmentStaysAtTheEndAfterClampedLookups)
{
    VntInterpTable table = threePoints();
    table.lookup(-50.0);
    // The cached index names the right end of a segment, so with three points it must be 1 or 2,
    // even after a lookup that fell off an end.
    EXPECT_EQ(table.cachedIndex, 1);
    table.lookup(50.0);
    EXPECT_EQ(table.cachedIndex, 2);
    EXPECT_DOUBLE_EQ(table.lookup(0.5), 15.0); // walks back from the last segment
    EXPECT_EQ(table.cachedIndex, 1);
}

TEST(InterpTable, DescendingLookupsEqualAscendingOnes)
{
    // Two separate tables are needed because the cached segment is state: one is walked upwards
    // and the other downwards, and the results must not depend on the direction.
    VntInterpTable ascending = threePoints(), descending = threePoints();
    std::vector<double> up, down;
    for (int i = -10; i <= 40; ++i)
        up.push_back(ascending.lookup(i * 0.1));
    for (int i = 40; i >= -10; --i)
        down.push_back(descending.lookup(i * 0.1));
    for (size_t i = 0; i < up.size(); ++i)
        EXPECT_DOUBLE_EQ(up[i], down[down.size() - 1 - i]);
}

TEST(InterpTable, NanArgumentYieldsNan)
{
    VntInterpTable table = threePoints();
    // NaN compares false with any number, so range checks alone neither clamp nor reject it.
    EXPECT_TRUE(std::isnan(table.lookup(std::nan(""))));
}

TEST(InterpTable, TablesTooSmallToInterpolateStayInBounds)
{
    VntInterpTable empty;
    // With no segment to interpolate in, an empty table yields 0 and a single point yields its own
    // y.
    EXPECT_EQ(empty.lookup(1.0), 0.0);
    VntInterpTable single;
    single.addPoint(2.0, 7.0);
    EXPECT_EQ(single.lookup(-3.0), 7.0);
}

TEST(InterpTable, SortKeepsEachYWithItsX)
{
    VntInterpTable table;
    table.addPoint(3, 30);
    table.addPoint(1, 10);
    table.addPoint(2, 20);
    table.sort();
    EXPECT_EQ(table.x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(table.y, (std::vector<double>{10, 20, 30}));
}

TEST(InterpTable, ResizeZeroFillsNewPoints)
{
    VntInterpTable table = threePoints();
    // The added points have x = 0 behind x = 3, so the table no longer ascends and isn't fit for
    // lookups until they are filled in.
    table.resize(5);
    EXPECT_EQ(table.x[4], 0.0);
    EXPECT_EQ(table.y[3], 0.0);
    table.resize(1);
    EXPECT_EQ(table.size(), 1u);
}

TEST(InterpTable, TextFormIsCountThenOnePointPerLineAndReadsBack)
{
    VntInterpTable table;
    table.addPoint(0, 1);
    table.addPoint(1, 2);
    std::ostringstream out;
    table.write(out);
    EXPECT_EQ(out.str(), "2\n0 1\n1 2\n");

    VntInterpTable back;
    std::istringstream in(out.str());
    ASSERT_TRUE(back.read(in, "round trip"));
    EXPECT_EQ(back.x, table.x);
    EXPECT_EQ(back.y, table.y);
}

TEST(InterpTable, TextReaderRefusesTablesThatCannotBeLookedUp)
{
    struct Case
    {
        const char* text;
        const char* why;
    };
    // A usable table has at least two points and strictly ascending x. Equal x would make a
    // segment of zero width, and the interpolation divides by that width.
    const Case cases[] = {
        {"1\n0 1\n", "one point"},
        {"0\n", "no point"},
        {"3\n0 1\n1 2\n1 3\n", "equal x"},
        {"2\n1 1\n0 2\n", "descending x"},
        {"3\n0 1\n1 2\n", "count larger than the points"},
        {"-2\n", "negative count"},
        {"", "empty"},
        {"2\n0 1\n1 x\n", "not a number"},
    };
    for (const Case& c : cases) {
        VntInterpTable table;
        std::istringstream in(c.text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(table.read(in, "cd_fuselage.txt")) << c.why;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cd_fuselage.txt"), std::string::npos) << c.why << ": " << log;
    }
}

TEST(InterpTable, HandMadeBinaryFileReads)
{
    TempDir dir;
    std::string bytes;
    // The layout is a 4-byte count followed by one pair of 8-byte doubles, x then y, for each
    // point.
    appendInt(bytes, 3);
    for (double v : {-10.0, 0.1, 0.0, 0.5, 10.0, 1.2})
        appendDouble(bytes, v);
    OpenFile in(dir.write("cl.bin", bytes));
    VntInterpTable table;
    ASSERT_TRUE(table.readBinary(in.file, "cl.bin"));
    EXPECT_EQ(table.x, (std::vector<double>{-10.0, 0.0, 10.0}));
    EXPECT_EQ(table.y, (std::vector<double>{0.1, 0.5, 1.2}));
    // Halfway between 0.5 at x = 0 and 1.2 at x = 10, which is 0.5 + 0.7 * 0.5.
    EXPECT_DOUBLE_EQ(table.lookup(5.0), 0.85);
}

TEST(InterpTable, ShortOrHostileBinaryFileIsAFailure)
{
    TempDir dir;
    std::string good;
    // The complete file has 4 + 2 * 16 = 36 bytes; the cases below cut it to 35, to 20 (count and
    // first point) and to 3, inside the count.
    appendInt(good, 2);
    for (double v : {0.0, 1.0, 1.0, 2.0})
        appendDouble(good, v);
    std::string negative;
    appendInt(negative, -1);
    std::string huge;
    // The count claims 2147483647 points of 16 bytes, about 34 GB, while one double follows. The
    // reader has to fail cleanly instead of reserving memory for the claim.
    appendInt(huge, 0x7fffffff);
    appendDouble(huge, 0.0);
    std::string equalKeys;
    appendInt(equalKeys, 2);
    for (double v : {1.0, 1.0, 1.0, 2.0})
        appendDouble(equalKeys, v);

    struct Case
    {
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {good.substr(0, good.size() - 1), "last byte missing"},
        {good.substr(0, 4 + 16), "second point missing"},
        {good.substr(0, 3), "count cut off"},
        {"", "empty file"},
        {negative, "negative count"},
        {huge, "count beyond the file"},
        {equalKeys, "equal x"},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten on each pass, after the holder of the pass before has
        // closed it.
        OpenFile in(dir.write("bad.bin", c.bytes));
        VntInterpTable table;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(table.readBinary(in.file, "bad.bin")) << c.why;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.bin"), std::string::npos) << c.why;
    }
}

namespace {

// Curves giving 1 and 2 over the whole argument range, at keys 0 and 1.
VntInterpTable2D twoCurves()
{
    VntInterpTable2D table;
    // keys and tables run in parallel, so entry k of one belongs to entry k of the other. Both
    // curves are flat, which makes the result depend on the key alone: 1 + key.
    for (int k = 0; k < 2; ++k) {
        VntInterpTable curve;
        curve.addPoint(0.0, 1.0 + k);
        curve.addPoint(10.0, 1.0 + k);
        table.keys.push_back(k);
        table.tables.push_back(curve);
    }
    return table;
}

} // namespace

TEST(InterpTable2D, KeyIsInterpolatedAndExtrapolatedBeyondTheEndCurves)
{
    struct Case
    {
        double key, expected;
    };
    // Unlike the argument of a curve, the key isn't clamped. The line through the two curves is
    // continued, so key -1 gives 1 + (2 - 1) * -1 = 0 and key 2 gives 3.
    const Case cases[] = {{-1.0, 0.0}, {0.0, 1.0}, {0.25, 1.25}, {1.0, 2.0}, {2.0, 3.0}};
    VntInterpTable2D table = twoCurves();
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(table.lookup(c.key, 5.0), c.expected) << "key " << c.key;
}

TEST(InterpTable2D, EachCurveClampsInItsArgument)
{
    VntInterpTable2D table;
    VntInterpTable curve;
    curve.addPoint(0.0, 0.0);
    curve.addPoint(1.0, 4.0);
    table.keys = {7.0};
    table.tables = {curve};
    EXPECT_DOUBLE_EQ(table.lookup(-100.0, 0.5), 2.0); // one key: a is ignored
    EXPECT_DOUBLE_EQ(table.lookup(100.0, 9.0), 4.0);
}

TEST(InterpTable2D, TextFormReadsKeysAndCurves)
{
    // After the number of curves, each curve starts with its key and its point count: "0 2" is key
    // 0 with 2 points, and "1 2" is key 1 with 2 points.
    std::istringstream in("2\n0 2\n0 1\n10 1\n1 2\n0 2\n10 2\n");
    VntInterpTable2D table;
    ASSERT_TRUE(table.read(in, "polar"));
    EXPECT_DOUBLE_EQ(table.lookup(2.0, 5.0), 3.0);
}

TEST(InterpTable2D, ReadRefusesNoCurveOrKeysThatDoNotAscend)
{
    // In turn: no curve, the key 1 twice, key 1 followed by key 0, and a second curve that is
    // announced but absent.
    const char* texts[] = {"0\n", "2\n1 2\n0 1\n10 1\n1 2\n0 2\n10 2\n", "2\n1 2\n0 1\n10 1\n0 2\n0 2\n10 2\n",
                           "2\n0 2\n0 1\n10 1\n"};
    for (const char* text : texts) {
        std::istringstream in(text);
        VntInterpTable2D table;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(table.read(in, "re.txt")) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("re.txt"), std::string::npos);
    }
}

TEST(InterpTable2D, BinaryReaderStopsAtTheFirstBadCurveKeepingTheOnesBefore)
{
    TempDir dir;
    std::string bytes;
    appendInt(bytes, 2);
    appendDouble(bytes, 100000.0);
    appendInt(bytes, 2);
    for (double v : {0.0, 1.0, 1.0, 2.0})
        appendDouble(bytes, v);
    appendDouble(bytes, 200000.0);
    // Two points are promised, but the data ends after the first x.
    appendInt(bytes, 2);
    appendDouble(bytes, 0.0); // the second curve is cut off
    OpenFile in(dir.write("re.bin", bytes));
    VntInterpTable2D table;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.readBinary(in.file, "re.bin"));
    testing::internal::GetCapturedStderr();
    // The first curve remains in the table although the read failed, so a caller has to go by the
    // return value and not by whether the table holds data.
    ASSERT_EQ(table.tables.size(), 1u);
    EXPECT_EQ(table.keys[0], 100000.0);
}

TEST(InterpTable2D, HandMadeBinaryFileReads)
{
    TempDir dir;
    std::string bytes;
    appendInt(bytes, 2);
    for (int k = 0; k < 2; ++k) {
        // Each curve is written as its key (a double), its count (4 bytes) and then its points.
        appendDouble(bytes, k);
        appendInt(bytes, 2);
        for (double v : {0.0, 1.0 + k, 10.0, 1.0 + k})
            appendDouble(bytes, v);
    }
    OpenFile in(dir.write("re.bin", bytes));
    VntInterpTable2D table;
    ASSERT_TRUE(table.readBinary(in.file, "re.bin"));
    EXPECT_DOUBLE_EQ(table.lookup(-1.0, 3.0), 0.0);
    EXPECT_DOUBLE_EQ(table.lookup(2.0, 3.0), 3.0);
}

namespace {

// The lookup that only walks from the cached segment, one segment per step: the reference
// for the lookup that searches by halves when the key is far.
double walkingLookup(const VntInterpTable& table, int32_t& cached, double key)
{
    const std::vector<double>& x = table.x;
    const std::vector<double>& y = table.y;
    const int32_t n = int32_t(x.size());
    int32_t i = cached;
    // i is the right end of the current segment and must lie in 1 to n - 1, since both x[i - 1]
    // and x[i] are read below. Any other cached value restarts at the first segment, which
    // presumes at least two points.
    if (i < 1 || i > n - 1)
        i = cached = 1;
    // Steps left while the key lies before the segment. Reaching i = 0 means that it lies before
    // the first point; returning at once keeps the loop condition from reading x[-1], and the
    // cache goes back to 1.
    while (x[i - 1] > key) {
        cached = --i;
        if (i < 1) {
            cached = 1;
            return y[0];
        }
    }
    // The comparison is strict, so a key equal to a breakpoint stays in the segment where the walk
    // already is. Coming from the left or from the right can therefore leave different cached
    // indices for the same key.
    while (key > x[i]) {
        cached = ++i;
        if (i >= n) {
            cached = n - 1;
            return y[n - 1];
        }
    }
    return y[i - 1] + (y[i] - y[i - 1]) * (key - x[i - 1]) / (x[i] - x[i - 1]);
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(InterpTable, FarKeysFindTheSegmentTheWalkFinds)
{
    // Keys that jump across the table, creep along it, hit the breakpoints exactly (where
    // the two neighbouring segments may round differently) and fall off both ends.
    std::mt19937 random(41);
    // Starts at 2 points, the smallest table with a segment. Gaps of at least 0.001 keep x
    // strictly ascending.
    for (int points : {2, 3, 5, 6, 40, 1000}) {
        SCOPED_TRACE(points);
        VntInterpTable table;
        double x = -50.0;
        std::uniform_real_distribution<double> gap(0.001, 3.0), value(-1e3, 1e3);
        for (int i = 0; i < points; ++i) {
            table.addPoint(x, value(random));
            x += gap(random);
        }
        std::uniform_real_distribution<double> anywhere(table.x.front() - 5.0, table.x.back() + 5.0),
            creep(-0.5, 0.5);
        std::uniform_int_distribution<size_t> breakpoint(0, table.x.size() - 1);
        // The reference starts from the table's own cached index and then keeps its own copy, so
        // each comparison also depends on the segments found by the lookups before it.
        int32_t cached = table.cachedIndex;
        double key = 0.0;
        for (int i = 0; i < 20000; ++i) {
            // The four kinds of key alternate: a jump, a small step from that jump, an exact
            // breakpoint and a far miss. The misses switch sides, -1e9 for i % 8 == 3 and 1e9 for
            // i % 8 == 7, so the next jump starts from either end in turn.
            switch (i % 4) {
            case 0: key = anywhere(random); break;
            case 1: key += creep(random); break;
            case 2: key = table.x[breakpoint(random)]; break;
            default: key = i % 8 == 3 ? -1e9 : 1e9; break;
            }
            const double expected = walkingLookup(table, cached, key);
            ASSERT_TRUE(sameBits(table.lookup(key), expected)) << key;
            // Equal values aren't enough: a wrong segment here could change how a later breakpoint
            // is rounded.
            ASSERT_EQ(table.cachedIndex, cached) << key;
        }
    }
}
