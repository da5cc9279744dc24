/*
 * Checks the byte layout that records are built from, by writing values, looking at the raw bytes
 * and reading them back through a second stream. The last test goes one level up, to object
 * references that are numbered on first writing and repeated by number afterwards. Reads depend on
 * being made in the order of the writes.
 */
#include "engine/GngByteStream.h"
#include "engine/GngObjectIO.h"
#include "engine/GngSimpleAttributes.h"

#include <gtest/gtest.h>

TEST(GngByteStream, StringsAreStoredWithEvenLength)
{
    struct Case { std::string text; size_t stored; };
    // The stored size is the text plus one byte, rounded up to even: 6 + 1 gives 8, 7 + 1 is 8
    // already, and the empty string takes 2.
    const Case cases[] = {{"", 2}, {"abcdef", 8}, {"abcdefg", 8}, {"(Node)", 8}, {"Unknown", 8}};
    for (const Case& c : cases) {
        GngByteStream out;
        out.writeString(c.text);
        EXPECT_EQ(out.bytes().size(), c.stored) << c.text;
        // The marker is read correctly only if readString also steps over the padding byte.
        out.writeU8(0x5a);
        GngByteStream in(out.bytes());
        std::string back;
        in.readString(back);
        EXPECT_EQ(back, c.text);
        uint8_t marker = 0;
        EXPECT_TRUE(in.readU8(marker));
        EXPECT_EQ(marker, 0x5a);
    }
}

TEST(GngByteStream, NumbersAreLittleEndian)
{
    GngByteStream out;
    out.writeU32(0x01020304);
    out.writeU16(0x0506);
    out.writeF64(1.5);
    ASSERT_EQ(out.bytes().size(), 14u);
    EXPECT_EQ(out.bytes()[0], 0x04);
    EXPECT_EQ(out.bytes()[3], 0x01);
    EXPECT_EQ(out.bytes()[4], 0x06);
    GngByteStream in(out.bytes());
    uint32_t a = 0;
    uint16_t b = 0;
    double c = 0;
    EXPECT_TRUE(in.readU32(a) && in.readU16(b) && in.readF64(c));
    EXPECT_EQ(a, 0x01020304u);
    EXPECT_EQ(b, 0x0506);
    EXPECT_EQ(c, 1.5);
}

TEST(GngByteStream, ShortReadFailsLeavesTheValueAndStaysFailed)
{
    GngByteStream in(std::vector<uint8_t>{1, 2, 3});
    uint32_t value = 77;
    EXPECT_FALSE(in.readU32(value));
    EXPECT_EQ(value, 77u);
    EXPECT_TRUE(in.failed());
    uint8_t small = 0;
    EXPECT_FALSE(in.readU8(small)); // failed for good
    GngByteStream counts(std::vector<uint8_t>(16, 0));
    EXPECT_TRUE(counts.canRead(4, 4));
    // 5 x 4 = 20 is more than the 16 bytes held, while 4 x 4 fits exactly.
    EXPECT_FALSE(counts.canRead(5, 4));
    EXPECT_FALSE(counts.canRead(0xffffffffu, 8));
}

TEST(GngObjectIO, SecondWriteOfAnObjectIsABackReference)
{
    BtkRefPtr<GngBlendFunc> blend = new GngBlendFunc(GL_ONE, GL_ZERO);
    GngObjectIO out;
    EXPECT_EQ(out.writeObject(nullptr), 0);
    EXPECT_EQ(out.writeObject(blend.get()), 1);
    EXPECT_EQ(out.writeObject(blend.get()), 1);
    GngObjectIO in(out.bytes());
    GngObjectRef ref;
    ASSERT_TRUE(in.readRef(ref));
    EXPECT_TRUE(ref.isNull());
    ASSERT_TRUE(in.readRef(ref));
    EXPECT_EQ(ref.type, GngTypeId::BlendFunc);
    EXPECT_EQ(ref.id, 1u);
    // readRef stops after the reference, so the 8 bytes of the object's body are skipped by hand
    // to reach the next one.
    in.seek(in.position() + 8); // the blend record
    ASSERT_TRUE(in.readRef(ref));
    EXPECT_TRUE(ref.isBack());
    EXPECT_EQ(ref.id, 1u);
    EXPECT_EQ(in.remaining(), 0u);
}
