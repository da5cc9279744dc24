/*
 * Exercises GngState both as a container for GL modes, attributes and texture units and as a
 * record that is written and read back. The round-trip tests share one helper that writes a state,
 * reads it with the same version and requires the reader to end exactly on the last byte. Tests of
 * unusual or malformed input build the record word by word, so they also show its layout: two mode
 * sets, attributes, units, then two 16-bit reflection values. The environment mapping switch is
 * static and outlives a test, so a guard restores it.
 */
#include "engine/GngMaterialAttribute.h"
#include "engine/GngObjectIO.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTextureManager.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

namespace {

// Writes a state as a model file would (its reference, then its record) and reads it
// back with the same version.
BtkRefPtr<GngState> roundTrip(GngState* state, uint8_t major, uint8_t minor, GngTextureManager* manager,
                              size_t* size = nullptr)
{
    GngObjectIO out;
    out.setVersion(major, minor);
    // EXPECT is used throughout because gtest's ASSERT macros return without a value and so cannot
    // be used in a function that returns one.
    EXPECT_GT(out.writeObject(state), 0);
    if (size)
        *size = out.bytes().size();
    GngObjectIO in(out.bytes());
    in.setVersion(major, minor);
    GngObjectRef ref;
    // The reference has to be consumed here, because GngState::read starts at the body, whose
    // first word is the number of enabled modes.
    EXPECT_TRUE(in.readRef(ref));
    EXPECT_EQ(ref.type, GngTypeId::State);
    BtkRefPtr<GngState> back = new GngState();
    EXPECT_TRUE(back->read(in, manager, "models/tex"));
    // Zero bytes left shows that writer and reader agree on the record's length at this version. A
    // field known to one side alone would leave bytes over or make the read fail.
    EXPECT_EQ(in.remaining(), 0u);
    return back;
}

// Restores the static switch when the scope ends, also when a fatal assertion returns early. It
// writes true instead of a saved value, so true is taken as the normal setting between tests.
struct EnvMappingGuard
{
    ~EnvMappingGuard() { GngState::envMapping = true; }
};

} // namespace

TEST(GngState, NewStateIsEmpty)
{
    GngState state;
    EXPECT_EQ(state.type(), 0x9u);
    EXPECT_TRUE(state.enables.empty());
    EXPECT_TRUE(state.disables.empty());
    EXPECT_TRUE(state.attributes.empty());
    EXPECT_TRUE(state.units.empty());
    // -1 stands for "no reflection was set" and differs from 0, which makes setReflection actively
    // take a reflection off a unit.
    EXPECT_EQ(state.reflectionPercentage, -1);
}

// Setting a mode has to remove it from the opposite set, or one state would ask for the mode on
// and off at once. The state's own sets are tried in the order off then on, the unit's sets in the
// order on then off.
TEST(GngState, AModeIsInAtMostOneSet)
{
    GngState state;
    state.disable(GL_LIGHTING);
    state.enable(GL_LIGHTING);
    EXPECT_EQ(state.enables.count(GL_LIGHTING), 1u);
    EXPECT_EQ(state.disables.count(GL_LIGHTING), 0u);
    state.setTextureModeOn(GL_TEXTURE_2D, 0);
    state.setTextureModeOff(GL_TEXTURE_2D, 0);
    EXPECT_EQ(state.units[0].enables.count(GL_TEXTURE_2D), 0u);
    EXPECT_EQ(state.units[0].disables.count(GL_TEXTURE_2D), 1u);
}

TEST(GngState, GetTexUnitAppendsEmptyUnits)
{
    GngState state;
    // Index 3 on an empty state appends units 0 to 3, which gives a size of 4.
    GngTexUnit& unit = state.getTexUnit(3);
    EXPECT_EQ(state.units.size(), 4u);
    // The reference must be the stored element and not a copy, since callers assign through it, as
    // the round-trip test does with generation and environment.
    EXPECT_EQ(&unit, &state.units[3]);
    EXPECT_FALSE(unit.texture);
}

TEST(GngState, SetAttributeReplacesAndReleasesAndCopiesShare)
{
    GngState state;
    BtkRefPtr<GngBlendFunc> first = new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    state.setAttribute(first.get());
    // Setting the same object again must not leave an extra reference: one is held by the local
    // pointer and one by the state, which makes 2.
    state.setAttribute(first.get());
    EXPECT_EQ(first->refCount(), 2);
    // Copying a state shares the attribute objects instead of cloning them, so the copy finds the
    // same pointer and adds a third reference.
    GngState copy(state);
    EXPECT_EQ(copy.attribute(GngTypeId::BlendFunc), first.get());
    EXPECT_EQ(first->refCount(), 3);
    // Replacing the attribute gives up this state's reference alone. The local pointer and the
    // copy keep theirs, so the count goes from 3 to 2.
    state.setAttribute(new GngBlendFunc(GL_ONE, GL_ONE));
    EXPECT_EQ(first->refCount(), 2);

    state.setColor({1, 0, 0, 1});
    auto* colour = static_cast<GngColorAttribute*>(state.attribute(GngTypeId::ColorAttribute));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->colour, GngVec4f(1, 0, 0, 1));

    state.setDiffuse(GngFaces::front, {0.5f, 0.5f, 0.5f, 1});
    auto* diffuse = static_cast<GngDiffuse*>(state.attribute(GngTypeId::Diffuse));
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->faces, GngFaces::front);
    EXPECT_EQ(GngFaces::fromGL(GL_FRONT_AND_BACK), GngFaces::both);
}

TEST(GngState, SetReflectionThirtyPercentOnUnitOne)
{
    GngState state;
    // The constant colour becomes 1 - 30/100 = 0.7. GL_INTERPOLATE computes source0 * source2 +
    // source1 * (1 - source2), so the previous colour keeps 70 percent and the cube map adds 30
    // percent.
    state.setReflection(30, 1);
    const GngTexUnit& unit = state.units.at(1);
    for (uint32_t mode : {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
        EXPECT_EQ(unit.enables.count(mode), 1u) << std::hex << mode;
    ASSERT_TRUE(unit.generation);
    EXPECT_EQ(unit.generation->mode, uint32_t(GL_REFLECTION_MAP));
    ASSERT_TRUE(unit.environment);
    EXPECT_EQ(unit.environment->mode, uint32_t(GL_COMBINE));
    EXPECT_TRUE(unit.environment->changed);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(unit.environment->colour[i], 0.7f);
    // The parameters are compared as an ordered list, so a change in the order in which they are
    // added fails this test too.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {GL_COMBINE_RGB, GL_INTERPOLATE}, {GL_SOURCE0_RGB, GL_PREVIOUS}, {GL_OPERAND0_RGB, GL_SRC_COLOR},
        {GL_SOURCE1_RGB, GL_TEXTURE1},    {GL_OPERAND1_RGB, GL_SRC_COLOR}, {GL_SOURCE2_RGB, GL_CONSTANT},
        {GL_OPERAND2_RGB, GL_SRC_COLOR}};
    EXPECT_EQ(unit.environment->parameters, expected);

    // Zero percent drops the environment and the generation objects and moves the cube map mode to
    // the disabled set, but the coordinate generation modes stay enabled.
    state.setReflection(0, 1);
    EXPECT_FALSE(unit.environment);
    EXPECT_FALSE(unit.generation);
    EXPECT_EQ(unit.disables.count(GL_TEXTURE_CUBE_MAP), 1u);
    EXPECT_EQ(unit.enables.count(GL_TEXTURE_CUBE_MAP), 0u);
    EXPECT_EQ(unit.enables.count(GL_TEXTURE_GEN_S), 1u);
}

TEST(GngState, RecordRoundTripKeepsSetsAttributesAndUnits)
{
    GngTextureManager manager;
    GngState state;
    state.enable(GL_BLEND);
    state.disable(GL_LIGHTING);
    state.setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    state.setAttribute(new GngAlphaFunc(GL_GREATER, 0.5f));
    state.setAttribute(new GngDepthMask(0));
    state.setColor({0.1f, 0.2f, 0.3f, 0.4f});
    state.setDiffuse(GngFaces::both, {0.9f, 0.8f, 0.7f, 1});
    state.setShininess(GngFaces::front, 20);
    state.setTextureModeOn(GL_TEXTURE_2D, 0);
    GngTexture2D* texture = manager.getTexture("elsewhere/wing.dds", 13);
    texture->setWrapS(GL_CLAMP_TO_EDGE);
    state.setTexture(texture, 0);
    BtkRefPtr<GngTextureGen> generation = new GngTextureGen();
    generation->mode = GL_OBJECT_LINEAR;
    const float plane[4] = {1, 2, 3, 4};
    generation->setPlane(GL_T, plane);
    state.getTexUnit(0).generation = generation;
    state.getTexUnit(0).environment = new GngTextureEnv(GL_MODULATE);

    // One manager can serve both sides here because the paths differ: the reader asks for
    // models/tex/wing.dds and gets another object than the one written.
    BtkRefPtr<GngState> back = roundTrip(&state, 2, 6, &manager);
    EXPECT_EQ(back->enables, state.enables);
    EXPECT_EQ(back->disables, state.disables);
    // Three attributes were set as objects (blend function, alpha function, depth mask) and three
    // through setters (colour, diffuse, shininess).
    ASSERT_EQ(back->attributes.size(), 6u);
    auto* alpha = static_cast<GngAlphaFunc*>(back->attribute(GngTypeId::AlphaFunc));
    EXPECT_EQ(alpha->comparison, uint32_t(GL_GREATER));
    EXPECT_EQ(alpha->reference, 0.5f);
    EXPECT_EQ(static_cast<GngDepthMask*>(back->attribute(GngTypeId::DepthMask))->flag, 0);
    auto* shininess = static_cast<GngShininess*>(back->attribute(GngTypeId::Shininess));
    EXPECT_EQ(shininess->faces, GngFaces::front);
    EXPECT_EQ(shininess->front, 20);
    auto* diffuse = static_cast<GngDiffuse*>(back->attribute(GngTypeId::Diffuse));
    EXPECT_EQ(diffuse->frontColour, GngVec4f(0.9f, 0.8f, 0.7f, 1));
    ASSERT_EQ(back->units.size(), 1u);
    const GngTexUnit& unit = back->units[0];
    ASSERT_TRUE(unit.texture);
    // The record keeps the part of the path after the last slash, and the reader puts its own
    // directory in front: elsewhere/wing.dds comes back as models/tex/wing.dds.
    EXPECT_EQ(static_cast<GngTexture2D*>(unit.texture.get())->imagePath, "models/tex/wing.dds");
    EXPECT_EQ(unit.texture->wrapS, uint32_t(GL_CLAMP_TO_EDGE));
    ASSERT_TRUE(unit.generation);
    // The plane set for GL_T is stored at index 1, and component 2 of {1, 2, 3, 4} is 3.
    EXPECT_EQ(unit.generation->planes[1][2], 3);
    ASSERT_TRUE(unit.environment);
    EXPECT_EQ(unit.environment->mode, uint32_t(GL_MODULATE));
}

TEST(GngState, ReflectionFieldsOnlyFromMinorVersionFive)
{
    GngState state;
    state.getTexUnit(0);
    size_t size24 = 0, size25 = 0;
    roundTrip(&state, 2, 4, nullptr, &size24);
    BtkRefPtr<GngState> back = roundTrip(&state, 2, 5, nullptr, &size25);
    // Percentage and unit are two 16-bit values, so version 2.5 adds 4 bytes to the record.
    EXPECT_EQ(size25, size24 + 4);
    EXPECT_EQ(back->reflectionPercentage, -1); // -1 in the file sets up nothing
    EXPECT_FALSE(back->units[0].environment);

    GngState reflective;
    reflective.setReflection(50, 0);
    back = roundTrip(&reflective, 2, 6, nullptr);
    EXPECT_EQ(back->reflectionPercentage, 50);
    ASSERT_TRUE(back->units[0].environment);
    // 50 percent gives a constant colour of 1 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(back->units[0].environment->colour[0], 0.5f);
}

TEST(GngState, EnvMappingOffDropsStoredReflection)
{
    EnvMappingGuard restore;
    GngState reflective;
    reflective.setReflection(50, 0);
    // Cleared after setReflection has filled the unit but before the record is written and read,
    // so the whole round trip runs with the switch off.
    GngState::envMapping = false;
    BtkRefPtr<GngState> back = roundTrip(&reflective, 2, 6, nullptr);
    EXPECT_EQ(back->reflectionPercentage, -1);
    EXPECT_FALSE(back->units[0].environment);
    EXPECT_FALSE(back->units[0].generation);
    EXPECT_EQ(back->units[0].enables.count(GL_TEXTURE_CUBE_MAP), 1u); // mode sets stay as read
}

TEST(GngState, UnitsNamingOneFileShareOneTextureLastRecordWins)
{
    GngTextureManager writerManager, readerManager;
    GngState state;
    // A manager shares one object per exact path, so two directories are needed to get two
    // textures with the same file name.
    GngTexture2D* a = writerManager.getTexture("x/skin.png", 0);
    GngTexture2D* b = writerManager.getTexture("y/skin.png", 0); // same file name, other object
    a->setWrapS(GL_REPEAT);
    b->setWrapS(GL_CLAMP_TO_EDGE);
    state.setTexture(a, 0);
    state.setTexture(b, 1);
    // Both records name skin.png, so the reader asks its manager for the same path twice and gets
    // one object. The wrap mode of the second record then overwrites that of the first.
    BtkRefPtr<GngState> back = roundTrip(&state, 2, 6, &readerManager);
    ASSERT_EQ(back->units.size(), 2u);
    EXPECT_EQ(back->units[0].texture.get(), back->units[1].texture.get());
    EXPECT_EQ(back->units[0].texture->wrapS, uint32_t(GL_CLAMP_TO_EDGE));
}

TEST(GngState, TextureWithoutImageSourceReadsBackAsTheDirectoryEntry)
{
    GngTextureManager writerManager, readerManager;
    GngState state;
    GngTexture2D* bare = writerManager.getTexture("", 0);
    state.setTexture(bare, 0);
    BtkRefPtr<GngState> back = roundTrip(&state, 2, 6, &readerManager);
    ASSERT_TRUE(back->units[0].texture);
    EXPECT_EQ(static_cast<GngTexture2D*>(back->units[0].texture.get())->imagePath, "models/tex/");
}

TEST(GngState, UnknownAttributeTypeIsReportedAndSkipped)
{
    GngObjectIO out;
    out.writeU32(0); // enables
    out.writeU32(0); // disables
    out.writeU32(2); // attributes
    // The unknown entry is a bare two-word reference without a body, so skipping it leaves the
    // reader right at the blend function.
    out.writeU32(0x1021);
    out.writeU32(1);
    BtkRefPtr<GngBlendFunc> blend = new GngBlendFunc(GL_ONE, GL_ONE);
    out.writeObject(blend.get());
    out.writeU32(0); // units
    out.writeI16(-1);
    out.writeI16(0);
    GngObjectIO in(out.bytes());
    GngState state;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(state.read(in, nullptr, ""));
    // 0x1021 is printed in decimal: 4096 + 33 = 4129.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown attribute type: 4129 (ignored)\n");
    EXPECT_NE(state.attribute(GngTypeId::BlendFunc), nullptr);
}

TEST(GngState, HostileRecordsAreRefusedWithoutReadingPastTheEnd)
{
    struct Case { const char* what; std::vector<uint32_t> words; };
    // The words follow the record's order: enabled modes, disabled modes, attributes, units. In
    // the last case the colour attribute's reference is complete, but one word is left for its
    // four components.
    const Case cases[] = {
        {"mode count beyond the data", {0xffffffff}},
        {"attribute count beyond the data", {0, 0, 1000000}},
        {"unit count beyond the data", {0, 0, 0, 0x10000000}},
        {"attribute record cut short", {0, 0, 1, GngTypeId::ColorAttribute, 1, 0}},
    };
    for (const Case& c : cases) {
        GngObjectIO out;
        for (uint32_t word : c.words)
            out.writeU32(word);
        GngObjectIO in(out.bytes());
        GngState state;
        EXPECT_FALSE(state.read(in, nullptr, "")) << c.what;
    }

    // A reflection on a texture unit far out of range.
    GngObjectIO out;
    // Four zero counts make the record well formed up to the reflection, so the refusal can come
    // from the unit number alone.
    for (int i = 0; i < 4; ++i)
        out.writeU32(0);
    out.writeI16(40);
    out.writeI16(30000);
    GngObjectIO in(out.bytes());
    GngState state;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(state.read(in, nullptr, ""));
    testing::internal::GetCapturedStderr();
    // Returning false is not enough: a failed read must not have grown the units towards index
    // 30000 either.
    EXPECT_LE(state.units.size(), size_t(GngState::maxUnits));
}

TEST(GngState, TextureNameThatLeavesTheDirectoryIsRefused)
{
    GngTextureManager manager;
    GngState state;
    GngTexture2D* texture = manager.getTexture("skin.png", 0);
    texture->imagePath = "../../secret"; // the record stores the part after the last slash
    state.setTexture(texture, 0);
    GngObjectIO out;
    out.writeObject(&state);
    // Patch the stored name "secret" into ".." + padding: same length is not needed,
    // so build the record by hand instead.
    GngObjectIO hand;
    for (int i = 0; i < 4; ++i)
        hand.writeU32(i == 3 ? 1 : 0); // no modes, no attributes, one unit
    hand.writeU32(0);
    hand.writeU32(0);
    hand.writeU32(GngTypeId::Texture2D);
    hand.writeU32(1);
    hand.writeU32(0);
    // The name has no slash, so keeping the part after the last slash does not change it. Joined
    // to the directory it would lead to the parent of models.
    hand.writeString("..");
    for (int i = 0; i < 4; ++i)
        hand.writeU32(GL_REPEAT);
    hand.writeF32(1);
    for (int i = 0; i < 4; ++i)
        hand.writeU32(0); // no environment, no generation
    // No version is set on this reader, and its default includes the reflection pair, so both
    // values have to be present.
    hand.writeI16(-1);
    hand.writeI16(0);
    GngObjectIO in(hand.bytes());
    GngState read;
    // The read as a whole succeeds. The texture is dropped, yet its record must still be consumed
    // in full, or the fields after it would be read from the wrong offset.
    EXPECT_TRUE(read.read(in, &manager, "models"));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(read.units.size(), 1u);
    EXPECT_FALSE(read.units[0].texture);
}
