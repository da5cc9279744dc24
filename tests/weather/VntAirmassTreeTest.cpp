/*
 * Checks how a tree of latitude and longitude tiles files airmass items by their boxes and finds
 * them again at a point. Items go in and out through the root, which passes them down to leaf
 * tiles, and the `at` helper collects what a point query returns. The tests look at the tiles
 * directly as well as at query results, so they depend on the order of the children and on when
 * tiles are created and deleted. The last test covers how the depth follows from the area's span.
 */
#include "WeatherTestSupport.h"

#include "weather/VntAirmassTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The default mask 1 finds items built with 3, since 3 & 1 is not zero.
std::vector<VntSpatialItem*> at(const VntAirmassTree& tree, double latitude, double longitude, int32_t mask = 1)
{
    std::vector<VntSpatialItem*> found;
    tree.root->query(latitude, longitude, mask, found);
    return found;
}

// Slots can be null, both below a tile that was never divided and where an emptied leaf was
// deleted.
int childCount(const VntQuadTile* tile)
{
    int n = 0;
    for (const VntQuadTile* child : tile->children)
        n += child != nullptr;
    return n;
}

TEST(AirmassTree, InsertCreatesEveryChildOnThePathAndFillsOneLeaf)
{
    VntAirmassTree tree(0.0, 0.0, 0.2, 0.2, 2);
    ConstantAirmass item(3, 1.0, 0.01, 0.01, 0.02, 0.02);
    tree.root->insert(&item);

    const VntQuadTile* root = tree.root.get();
    ASSERT_EQ(childCount(root), 4);
    const VntQuadTile* southWest = root->children[0];
    EXPECT_DOUBLE_EQ(southWest->north, 0.1);
    EXPECT_DOUBLE_EQ(southWest->east, 0.1);
    EXPECT_EQ(childCount(southWest), 4);
    // The other three quarters exist but stay undivided, because the item's box does not reach
    // them.
    for (int q = 1; q < 4; ++q)
        EXPECT_EQ(childCount(root->children[q]), 0) << q;
    // Two halvings of 0.2 degrees give leaves of 0.05, so the box from 0.01 to 0.02 fits in the
    // first one.
    const VntQuadTile* leaf = southWest->children[0];
    EXPECT_EQ(leaf->level, 2);
    EXPECT_DOUBLE_EQ(leaf->north, 0.05);
    ASSERT_EQ(leaf->items.size(), 1u);
    for (int q = 1; q < 4; ++q)
        EXPECT_TRUE(southWest->children[q]->items.empty()) << q;
    EXPECT_EQ(at(tree, 0.015, 0.015), std::vector<VntSpatialItem*>{&item});
    EXPECT_TRUE(at(tree, 0.03, 0.015).empty()); // in the leaf, outside the box
}

TEST(AirmassTree, RemovingLastItemDeletesLeafAndInsertRecreatesIt)
{
    VntAirmassTree tree(0.0, 0.0, 0.2, 0.2, 2);
    ConstantAirmass item(3, 1.0, 0.01, 0.01, 0.02, 0.02);
    tree.root->insert(&item);

    // The capture must start before the removal, as the deletion is also checked by its exact log
    // text.
    testing::internal::CaptureStderr();
    tree.root->remove(&item);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Empty item list - Committing suicide!\n"), std::string::npos);
    EXPECT_NE(log.find("~VntQuadTile()\n"), std::string::npos);
    EXPECT_EQ(tree.root->children[0]->children[0], nullptr);
    EXPECT_NE(tree.root->children[0]->children[1], nullptr); // only the emptied leaf goes
    EXPECT_TRUE(at(tree, 0.015, 0.015).empty());

    ConstantAirmass again(3, 1.0, 0.01, 0.01, 0.02, 0.02);
    tree.root->insert(&again);
    ASSERT_NE(tree.root->children[0]->children[0], nullptr);
    EXPECT_EQ(at(tree, 0.015, 0.015), std::vector<VntSpatialItem*>{&again});
    tree.root->remove(&again);
}

TEST(AirmassTree, OneLevelTreeKeepsItsRootWhenEmptied)
{
    VntAirmassTree tree(0.0, 0.0, 0.05, 0.05, 0);
    ConstantAirmass item(3, 1.0, 0.01, 0.01, 0.02, 0.02);
    tree.root->insert(&item);
    ASSERT_EQ(tree.root->items.size(), 1u);
    tree.root->remove(&item);
    // At depth 0 the root is itself the leaf, and the insert below still goes through it.
    ASSERT_TRUE(tree.root.valid());
    EXPECT_TRUE(at(tree, 0.015, 0.015).empty());
    tree.root->insert(&item);
    EXPECT_EQ(at(tree, 0.015, 0.015).size(), 1u);
    tree.root->remove(&item);
}

TEST(AirmassTree, QueryReadsOneLeafAndHonoursMask)
{
    VntAirmassTree tree(0.0, 0.0, 0.2, 0.2, 2);
    // The box straddles the border at 0.05 both ways; a query must still return it once, not once
    // per leaf.
    ConstantAirmass across(3, 1.0, 0.04, 0.04, 0.06, 0.06); // in four leaves
    ConstantAirmass wave(8, 1.0, 0.04, 0.04, 0.06, 0.06);
    tree.root->insert(&across);
    tree.root->insert(&wave);
    struct Case
    {
        double latitude, longitude;
        int32_t mask;
        size_t expected;
    } cases[] = {
        {0.05, 0.05, 1, 1},   // on the edge of four cells: the south-west one answers
        {0.055, 0.045, 1, 1}, {0.05, 0.05, 8, 1}, {0.05, 0.05, 9, 2}, {0.05, 0.05, 4, 0},
        {0.5, 0.05, 1, 0}, // outside the tree
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(tree, c.latitude, c.longitude, c.mask).size(), c.expected)
            << c.latitude << ", " << c.longitude << " mask " << c.mask;
    tree.root->remove(&across);
    tree.root->remove(&wave);
}

TEST(AirmassTree, ItemOutsideTheAreaIsNeverFound)
{
    VntAirmassTree tree(0.0, 0.0, 0.2, 0.2, 2);
    ConstantAirmass outside(3, 1.0, 1.0, 1.0, 1.1, 1.1);
    tree.root->insert(&outside);
    EXPECT_TRUE(at(tree, 1.05, 1.05).empty());
    // Removal also has to cope with an item that no leaf holds.
    tree.root->remove(&outside);
}

TEST(AirmassTree, LevelsKeepLeavesAtMostTenKilometresHigh)
{
    struct Case
    {
        double spanM;
        int expectedLevels;
        double expectedCellM;
    } cases[] = {{5000, 0, 10000}, {9999, 0, 10000}, {25000, 2, 40000}, {32000, 2, 40000}, {41000, 3, 80000}};
    for (const Case& c : cases) {
        double cell = 0.0;
        EXPECT_EQ(VntAirmassTree::levelsForSpan(c.spanM * Vnt::degPerM, &cell), c.expectedLevels) << c.spanM;
        EXPECT_NEAR(cell, c.expectedCellM, 1e-6) << c.spanM;
    }
}

} // namespace
