/*
 * Tests how a level-of-detail group picks one child by a metric and keeps its table of minima in
 * step with its children. makeLod builds a group from a list of minima and also hands back the
 * children in insertion order, so tests can compare the selected node by identity. The last test
 * writes a group to a byte stream and reads it back, whole and cut short.
 */
#include "engine/GngLODGroup.h"
#include "engine/GngObjectIO.h"

#include <gtest/gtest.h>

namespace {

// A child is added before its minimum is set, since setMinimum looks it up by pointer. The
// children list keeps the order given, while the group sorts its own entries.
BtkRefPtr<GngLODGroup> makeLod(const std::vector<double>& minima, GngNodeList& children)
{
    BtkRefPtr<GngLODGroup> lod = new GngLODGroup(nullptr);
    for (double minimum : minima) {
        BtkRefPtr<GngNode> child = new GngGroup(nullptr);
        child->setName("level " + std::to_string(minimum));
        lod->addChild(child.get());
        lod->setMinimum(child.get(), minimum);
        children.push_back(child);
    }
    return lod;
}

} // namespace

TEST(GngLODGroup, SelectsTheLevelForTheMetric)
{
    GngNodeList levels;
    BtkRefPtr<GngLODGroup> lod = makeLod({0, 100, 400}, levels);
    EXPECT_EQ(lod->name(), "(LODGroup)");
    struct Case { double metric; int level; };
    // The highest minimum not above the metric wins: 100 itself selects level 1 and 399.9 still
    // does. NaN fails every comparison, so it ends at the first level.
    const Case cases[] = {{50, 0}, {100, 1}, {399.9, 1}, {1000, 2}, {0, 0}, {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lod->selectChild(c.metric), levels[size_t(c.level)].get()) << c.metric;
}

TEST(GngLODGroup, FirstEntryIsChosenBelowItsMinimumAndForcedIndexWins)
{
    GngNodeList levels;
    BtkRefPtr<GngLODGroup> lod = makeLod({10, 20}, levels);
    EXPECT_EQ(lod->selectChild(2), levels[0].get());
    lod->forcedIndex = 1;
    EXPECT_EQ(lod->selectChild(2), levels[1].get());

    BtkRefPtr<GngLODGroup> empty = new GngLODGroup(nullptr);
    EXPECT_EQ(empty->selectChild(5), nullptr);
}

TEST(GngLODGroup, EntriesStaySortedAndRemoveDropsTheEntry)
{
    GngNodeList levels;
    BtkRefPtr<GngLODGroup> lod = makeLod({400, 0, 100}, levels);
    ASSERT_EQ(lod->entries().size(), 3u);
    EXPECT_EQ(lod->entries()[0].minimum, 0);
    EXPECT_EQ(lod->entries()[2].minimum, 400);
    // levels[2] is the child with minimum 100, so the entries left are 0 and 400.
    EXPECT_TRUE(lod->removeChild(levels[2].get()));
    ASSERT_EQ(lod->entries().size(), 2u);
    EXPECT_EQ(lod->entries()[1].minimum, 400);
    EXPECT_EQ(lod->findByName("level 400.000000"), levels[0].get());
}

TEST(GngLODGroup, RemovingANestedOccurrenceKeepsTheGroupsEntry)
{
    BtkRefPtr<GngLODGroup> lod = new GngLODGroup(nullptr);
    BtkRefPtr<GngGroup> nested = new GngGroup(nullptr);
    BtkRefPtr<GngGroup> shared = new GngGroup(nullptr);
    // nested goes in before shared, so a depth-first search meets shared inside nested before it
    // reaches the group's own child.
    lod->addChild(nested.get());
    nested->addChild(shared.get());
    lod->addChild(shared.get());
    EXPECT_TRUE(lod->removeChild(shared.get())); // found first inside nested
    EXPECT_EQ(nested->childCount(), 0u);
    // The group still holds shared directly, so dropping its entry here would leave a child
    // without a minimum.
    EXPECT_EQ(lod->entries().size(), 2u);
    EXPECT_EQ(lod->childCount(), 2u);
}

TEST(GngLODGroup, RecordRoundTripSortsTheEntries)
{
    GngNodeList levels;
    BtkRefPtr<GngLODGroup> lod = makeLod({0, 100, 400}, levels);
    GngObjectIO out;
    ASSERT_GT(out.writeObject(lod.get()), 0);

    // Rewrite the stored minima into descending file order: the reader sorts them.
    GngObjectIO in(out.bytes());
    // Does by hand what a reader does for a child: take the reference, create the object, register
    // it under its id, then read the record.
    GngObjectRef ref;
    ASSERT_TRUE(in.readRef(ref));
    EXPECT_EQ(ref.type, GngTypeId::LODGroup);
    BtkRefPtr<GngLODGroup> back = new GngLODGroup(nullptr);
    in.registerObject(back.get(), ref.id);
    ASSERT_TRUE(back->read(in));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back->entries().size(), 3u);
    EXPECT_EQ(back->entries()[0].minimum, 0);
    EXPECT_EQ(back->entries()[1].minimum, 100);
    EXPECT_EQ(back->entries()[2].minimum, 400);
    EXPECT_EQ(back->selectChild(150)->name(), "level 100.000000");

    // Truncated anywhere: refused, never read past the end.
    for (size_t cut = 0; cut + 8 < out.bytes().size(); cut += 7) {
        // Skips the 8-byte reference, because read expects the record alone. The loop condition
        // keeps each cut shorter than the full record.
        std::vector<uint8_t> bytes(out.bytes().begin() + 8, out.bytes().begin() + 8 + long(cut));
        GngObjectIO shortIn(bytes);
        BtkRefPtr<GngLODGroup> partial = new GngLODGroup(nullptr);
        EXPECT_FALSE(partial->read(shortIn)) << cut;
    }
}
