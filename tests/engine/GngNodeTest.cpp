/*
 * Checks how scene graph nodes merge and cache bounding spheres, keep parent and child lists in
 * step, and answer searches by type or name. The tests build small graphs from groups, transforms,
 * light sources and a stub leaf whose sphere is set by hand, so expected values can be worked out
 * on paper. Bounds are pulled from the top: getBound on a group reaches the leaves' computeBound,
 * while dirtyBound travels the other way through the parents. Nodes are reference counted, so a
 * test keeps its own reference to a node it still needs after removing it.
 */
#include "engine/GngGroup.h"
#include "engine/GngLightSource.h"
#include "engine/GngTransform.h"

#include <gtest/gtest.h>

namespace {

// A leaf with a fixed sphere.
class Leaf : public GngNode
{
public:
    Leaf(float radius, float x, float y, float z, const std::string& nodeName = "(Node)") : GngNode(nullptr)
    {
        sphere.radius = radius;
        sphere.centre[0] = x;
        sphere.centre[1] = y;
        sphere.centre[2] = z;
        setName(nodeName);
    }
    // Clearing boundDirty here is what makes the result count as cached; left set, the leaf would
    // be computed again on later getBound calls and the counter checks would fail.
    void computeBound() override
    {
        bound = sphere;
        boundDirty = false;
        ++computed;
    }
    // Writing to this does not touch the bound by itself; call dirtyBound afterwards so that the
    // leaf and its ancestors pick up the change.
    GngBoundingSphere sphere;
    // Counts runs of computeBound, which lets a test tell a cached bound from a recomputed one.
    int computed = 0;
};

} // namespace

TEST(GngNode, BoundMergeCases)
{
    // Both centres lie on the x axis, so a merge reduces to joining two intervals. The disjoint
    // spheres cover -1..1 and 3..5, together -1..5, giving radius 3 and centre 2; the overlapping
    // ones cover -2..2 and 1..3, together -2..3, giving 2.5 and 0.5. Radius 0 means empty, so that
    // sphere's centre must not pull the result towards 50.
    struct Case
    {
        const char* what;
        float r1, x1, r2, x2;
        float radius, centreX;
    };
    const Case cases[] = {
        {"second inside first", 10, 0, 2, 3, 10, 0},
        {"second contains first", 2, 3, 10, 0, 10, 0},
        {"disjoint spheres", 1, 0, 1, 4, 3, 2},
        {"overlapping, unequal", 2, 0, 1, 2, 2.5f, 0.5f},
        {"empty child adds nothing", 3, 1, 0, 50, 3, 1},
        {"empty first is replaced", 0, 50, 3, 1, 3, 1},
    };
    for (const Case& c : cases) {
        BtkRefPtr<GngGroup> group = new GngGroup(nullptr);
        group->addChild(new Leaf(c.r1, c.x1, 0, 0));
        group->addChild(new Leaf(c.r2, c.x2, 0, 0));
        const GngBoundingSphere& bound = group->getBound();
        EXPECT_FLOAT_EQ(bound.radius, c.radius) << c.what;
        EXPECT_FLOAT_EQ(bound.centre[0], c.centreX) << c.what;
        EXPECT_FALSE(group->boundDirty);
    }
}

TEST(GngNode, GroupWithoutChildrenOrWithEmptyChildrenHasRadiusZero)
{
    BtkRefPtr<GngGroup> group = new GngGroup(nullptr);
    EXPECT_EQ(group->getBound().radius, 0);
    group->addChild(new Leaf(0, 1, 1, 1));
    // A light source can be a child but adds no extent to the group.
    group->addChild(new GngLightSource(nullptr, nullptr));
    EXPECT_EQ(group->getBound().radius, 0);
}

TEST(GngNode, DirtyBoundReachesEveryAncestorAndGetBoundRecomputesOnce)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngGroup> inner = new GngGroup(nullptr);
    Leaf* leaf = new Leaf(1, 0, 0, 0);
    root->addChild(inner.get());
    inner->addChild(leaf);
    root->getBound();
    EXPECT_EQ(leaf->computed, 1);
    // Nothing changed since the last call, so the leaf's counter must stay at 1.
    root->getBound();
    EXPECT_EQ(leaf->computed, 1);
    leaf->sphere.radius = 5;
    leaf->dirtyBound();
    EXPECT_TRUE(inner->boundDirty);
    EXPECT_TRUE(root->boundDirty);
    EXPECT_EQ(root->getBound().radius, 5);
}

TEST(GngNode, TransformCarriesTheSphereIntoParentCoordinates)
{
    GngMatrix m;
    m.makeRotation(0, 0, 0.7);
    // Only the upper 3x3 part is scaled; the translation is written separately into element 12.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.at(r, c) *= 2; // uniform scale 2
    m[12] = 10;
    m.kind = GngKind::rotation | GngKind::uniformScale | GngKind::translation;
    BtkRefPtr<GngTransform> transform = new GngTransform(nullptr, m);
    EXPECT_EQ(transform->name(), "(Group)");
    EXPECT_EQ(BtkRefPtr<GngTransform>(new GngTransform(nullptr))->name(), "(Transform)");
    // Centred on the origin, the leaf is unaffected by the rotation: its radius becomes 1.5 * 2 =
    // 3 and its centre moves to x = 10.
    transform->addChild(new Leaf(1.5f, 0, 0, 0));
    const GngBoundingSphere& bound = transform->getBound();
    EXPECT_NEAR(bound.radius, 3, 1e-5);
    EXPECT_NEAR(bound.centre[0], 10, 1e-5);
}

TEST(GngNode, RemoveChildFindsTheNodeInANestedGroup)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngGroup> inner = new GngGroup(nullptr);
    BtkRefPtr<Leaf> leaf = new Leaf(1, 0, 0, 0);
    BtkRefPtr<Leaf> stranger = new Leaf(1, 0, 0, 0);
    root->addChild(new Leaf(1, 5, 0, 0));
    root->addChild(inner.get());
    inner->addChild(leaf.get());
    // Clears the dirty flags first, so that the flag seen on the root after the removal can only
    // come from the removal.
    root->getBound();

    // A group does not count as its own descendant, and a failed removal leaves the child list as
    // it was.
    EXPECT_FALSE(root->removeChild(root.get()));
    EXPECT_FALSE(root->removeChild(stranger.get()));
    EXPECT_EQ(root->childCount(), 2u);

    EXPECT_TRUE(root->removeChild(leaf.get()));
    EXPECT_EQ(inner->childCount(), 0u);
    EXPECT_TRUE(leaf->parents().empty());
    EXPECT_TRUE(root->boundDirty);
    EXPECT_EQ(leaf->refCount(), 1); // only the test holds it now
    EXPECT_FALSE(BtkRefPtr<GngGroup>(new GngGroup(nullptr))->removeChild(leaf.get()));
}

TEST(GngNode, NodeAddedTwiceHasTwoEntriesAndOneRemoveDropsBothParentEntries)
{
    BtkRefPtr<GngGroup> group = new GngGroup(nullptr);
    BtkRefPtr<Leaf> leaf = new Leaf(1, 0, 0, 0);
    group->addChild(leaf.get());
    // Adding is not deduplicated: the child list and the leaf's parent list both grow to two
    // entries.
    group->addChild(leaf.get());
    EXPECT_EQ(group->childCount(), 2u);
    EXPECT_EQ(leaf->parents().size(), 2u);

    EXPECT_TRUE(group->removeChild(leaf.get()));
    EXPECT_EQ(group->childCount(), 1u);
    EXPECT_TRUE(leaf->parents().empty());
    EXPECT_EQ(group->child(0), leaf.get());
}

TEST(GngNode, DestroyedGroupLeavesItsChildrensParentLists)
{
    BtkRefPtr<Leaf> leaf = new Leaf(1, 0, 0, 0);
    BtkRefPtr<GngGroup> keeper = new GngGroup(nullptr);
    keeper->addChild(leaf.get());
    {
        // This block holds the group's only reference, so leaving it destroys the group, which
        // must take itself off the leaf's parent list or a dangling pointer would stay there.
        BtkRefPtr<GngGroup> temporary = new GngGroup(nullptr);
        temporary->addChild(leaf.get());
        EXPECT_EQ(leaf->parents().size(), 2u);
    }
    // ASSERT stops the test here on a wrong size, since the next line indexes the list.
    ASSERT_EQ(leaf->parents().size(), 1u);
    EXPECT_EQ(leaf->parents()[0], keeper.get());
}

TEST(GngNode, FindByTypeWithNodeMaskSkipsALightSource)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngTransform> transform = new GngTransform(nullptr);
    root->addChild(transform.get());
    transform->addChild(new GngLightSource(nullptr, nullptr));
    transform->addChild(new Leaf(1, 0, 0, 0));

    // A mask also finds more derived types, which is why Group yields the root and the transform.
    struct Case { uint32_t mask; int expected; };
    const Case cases[] = {
        {GngTypeId::Node, 3},           // group, transform, leaf; not the light source
        {GngTypeId::Group, 2},          // group and transform
        {GngTypeId::Transform, 1},
        {GngTypeId::LightSource, 1},
        {GngTypeId::Object, 4},         // everything
        {0x20000, 1},                   // a bare bit: the transform's
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so its size can be compared with that case's count alone.
        GngNodeList found;
        EXPECT_EQ(root->findByType(c.mask, found), c.expected) << std::hex << c.mask;
        EXPECT_EQ(int(found.size()), c.expected);
    }
    GngNodeList found;
    root->findByType(GngTypeId::Group, found);
    EXPECT_EQ(found[0], root.get()); // pre-order: the node itself first
    EXPECT_EQ(found[1], transform.get());
}

TEST(GngNode, FindByNameAndNamePart)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    root->setName("Root");
    BtkRefPtr<GngGroup> wing = new GngGroup(nullptr);
    wing->setName("wing_left");
    root->addChild(wing.get());
    BtkRefPtr<Leaf> aileron = new Leaf(1, 0, 0, 0, "aileron_left");
    wing->addChild(aileron.get());
    root->addChild(aileron.get()); // two paths to the aileron
    root->addChild(new Leaf(1, 0, 0, 0, "wing_right"));

    EXPECT_EQ(root->findByName("aileron_left"), aileron.get());
    // findByName compares the whole name, so a mere prefix finds nothing.
    EXPECT_EQ(root->findByName("aileron"), nullptr);
    EXPECT_EQ(root->findByName("Root"), root.get());

    struct Case { const char* text; int expected; };
    // Matches are counted per path, not per node: "left" gives 3, from wing_left once and
    // aileron_left twice.
    const Case cases[] = {{"", 5}, {"left", 3}, {"wing", 2}, {"nothing", 0}};
    for (const Case& c : cases) {
        GngNodeList found;
        EXPECT_EQ(root->findByNamePart(c.text, found), c.expected) << c.text;
    }
    GngNodeList all;
    EXPECT_EQ(root->findAllByName("aileron_left", all), 2);
}
