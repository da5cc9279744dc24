/*
 * Tests the native model file format from both ends: models are written to a temporary folder and
 * read back, and hand-made or damaged byte sequences are given to the reader. The fixture's
 * writeModel and readModel use a new reader or writer per call, so object tables do not carry over
 * between files. Round trips are compared through a text dump and by object identity, since
 * sharing inside a file must survive. Several tests patch fixed byte offsets or search for
 * expected bytes, and so pin the layout itself; changing the format means recalculating those
 * numbers. Refusals are checked by a null result together with the captured error text.
 */
#include "engine/GngDistSortedGroup.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLinearControl.h"
#include "engine/GngNativeIO.h"
#include "engine/GngProgram.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTextureManager.h"
#include "engine/GngTransform.h"
#include "engine/GngTranslateAnim.h"
#include "engine/GngVertexArrayGroup.h"
#include "support/ModelDump.h"
#include "support/SampleModel.h"
#include "support/TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::vector<uint8_t> readFile(const std::string& path)
{
    std::string text = TempDir::read(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Binary mode keeps the bytes unaltered on every platform. The stream closes on return, so the
// file is complete before a test reads it.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class GngNativeIOTest : public testing::Test
{
protected:
    std::string writeModel(const std::string& name, GngObject* root)
    {
        std::string path = dir.file(name);
        GngNativeIO writer;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(writer.write(root, path));
        return path;
    }
    BtkRefPtr<GngGroup> readModel(const std::string& path)
    {
        GngNativeIO reader;
        return reader.read(nullptr, path, dir.path(), &readTextures);
    }

    TempDir dir;
    // Writing and reading have separate texture managers, so a loaded model cannot pick up
    // textures the written one had registered.
    GngTextureManager writeTextures;
    GngTextureManager readTextures;
};

} // namespace

TEST_F(GngNativeIOTest, ModelRoundTripKeepsStructureValuesAndSharing)
{
    BtkRefPtr<GngGroup> model = SampleModel::make(writeTextures);
    std::string path = writeModel("model.gng", model.get());
    BtkRefPtr<GngGroup> back = readModel(path);
    ASSERT_TRUE(back);
    // Compares the whole structure at once; the checks below name individual properties so that a
    // failure points at its cause.
    EXPECT_EQ(ModelDump::dump(back.get()), ModelDump::dump(model.get()));

    // The dump numbers shared objects; check the sharing once more by hand.
    GngNode* wing = back->findByName("wing");
    GngNode* fine = back->findByName("fine");
    ASSERT_TRUE(wing && fine);
    EXPECT_EQ(wing->state(), fine->state());
    GngNodeList fines;
    // The same node hangs in two places and is therefore found twice. The reader must give one
    // object for both, not two equal copies.
    EXPECT_EQ(back->findAllByName("fine", fines), 2);
    EXPECT_EQ(fines[0].get(), fines[1].get());
    auto* lod = dynamic_cast<GngLODGroup*>(back->findByName("detail"));
    ASSERT_TRUE(lod);
    EXPECT_EQ(lod->entries()[1].minimum, 0.5);
    GngState* glass = back->findByName("coarse")->state();
    // The texture is shared between different units of two states, so its back-reference has to
    // work across state records. The next check rules out two null pointers passing as equal.
    EXPECT_EQ(glass->units[1].texture.get(), wing->state()->units[0].texture.get());
    EXPECT_NE(glass->units[1].texture.get(), nullptr);

    auto* hull = dynamic_cast<GngVertexArrayGroup*>(back->findByName("hull"));
    auto* mirror = dynamic_cast<GngVertexArrayGroup*>(back->findByName("mirror"));
    auto* glazing = dynamic_cast<GngIndexRender*>(back->findByName("glazing"));
    auto* skin = dynamic_cast<GngIndexRender*>(back->findByName("skin"));
    ASSERT_TRUE(hull && mirror && glazing && skin);
    EXPECT_EQ(hull->vertices.get(), mirror->vertices.get());
    EXPECT_EQ(hull->vertices->size(), 4u);
    EXPECT_EQ(mirror->child(0), skin);
    EXPECT_EQ(glazing->indexArrays[0].get(), skin->indexArrays[0].get());
    EXPECT_TRUE(glazing->transparent);
    EXPECT_FALSE(skin->transparent);
    ASSERT_EQ(hull->texCoords.size(), 2u);
    // The empty first slot must come back as null. Dropping it would move the second set of
    // coordinates to unit 0.
    EXPECT_EQ(hull->texCoords[0].get(), nullptr);

    auto* program = dynamic_cast<GngProgram*>(wing->state()->attribute(GngTypeId::Program));
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->embedded);
    ASSERT_EQ(program->shaders().size(), 2u);
    EXPECT_EQ(program->shaders()[1]->getFileName(), "glow.frag");
    ASSERT_EQ(program->uniforms().size(), 1u);
    EXPECT_EQ(program->uniforms()[0].name, "strength");
    // Linking does not survive a file, so a program just read must still ask for it.
    EXPECT_TRUE(program->needsLink());
}

TEST_F(GngNativeIOTest, DefaultHeaderIsFortyTwoBytesAndTheRootFollowsIt)
{
    GngObjectIO out;
    out.writeHeader();
    EXPECT_EQ(out.bytes().size(), 42u);
    // The magic, the two version bytes, four zero bytes of product id, and "Unknown" with its
    // terminator: 18 of the 42 bytes.
    const uint8_t start[] = {'G', 'N', 'G', '2', 2, 6, 0, 0, 0, 0, 'U', 'n', 'k', 'n', 'o', 'w', 'n', 0};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), out.bytes().begin()));

    BtkRefPtr<GngGroup> group = new GngGroup(nullptr);
    std::vector<uint8_t> file = readFile(writeModel("g.gng", group.get()));
    // 42 bytes of header plus the root reference, a 4-byte type and a 4-byte id.
    ASSERT_GE(file.size(), 50u);
    EXPECT_EQ(file[42], 0x03); // root type 0x10003, little-endian
    EXPECT_EQ(file[44], 0x01);
    EXPECT_EQ(file[46], 1);    // id 1
}

TEST_F(GngNativeIOTest, OlderHeaderVersionsAreReadAsTheirLayoutSays)
{
    // A group named "g" with one child group "c": the record sizes tell which header and
    // which version-gated bytes were there.
    struct Case { uint8_t major, minor; size_t headerBytes; bool displayListByte; bool reverseByte; };
    // The long header belongs to major version 2 from minor 1 on; 1.9, 2.0 and even 3.0 use the
    // 8-byte form. The reverse byte appears with 2.2 and the display list byte with 2.3.
    const Case cases[] = {
        {1, 9, 8, false, false}, {2, 0, 8, false, false}, {3, 0, 8, false, false},
        {2, 1, 42, false, false}, {2, 2, 42, false, true}, {2, 3, 42, true, true}, {2, 6, 42, true, true},
    };
    for (const Case& c : cases) {
        BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
        root->setName("g");
        // Both flags are set to true, unlike what a file without their bytes gives back, so the
        // checks below show whether each byte was really stored.
        root->useDisplayList = true;
        BtkRefPtr<GngQuaternionAnim> child = new GngQuaternionAnim(nullptr);
        child->setName("c");
        child->reverse = true;
        root->addChild(child.get());

        GngNativeIO writer;
        writer.setVersion(c.major, c.minor);
        std::string path = dir.file("v.gng");
        ASSERT_TRUE(writer.write(root.get(), path));
        std::vector<uint8_t> bytes = readFile(path);
        // node record 2 + 2 + 8, count 4, (display byte); child: ref 8, node record 12,
        // offset 24, key count 4, (reverse byte), (display byte), count 4.
        size_t body = 8 + 12 + 4 + (c.displayListByte ? 1 : 0);
        size_t childBytes = 8 + 12 + 24 + 4 + (c.reverseByte ? 1 : 0) + (c.displayListByte ? 1 : 0) + 4;
        // For 2.6 this is 42 + 25 + 54 = 121 bytes, and for 1.9 it is 8 + 24 + 52 = 84.
        EXPECT_EQ(bytes.size(), c.headerBytes + body + childBytes) << int(c.major) << "." << int(c.minor);
        if (c.headerBytes == 8) {
            bytes[6] = 0xab; // the two bytes after the version are ignored
            bytes[7] = 0xcd;
            writeFile(path, bytes);
        }
        BtkRefPtr<GngGroup> back = readModel(path);
        ASSERT_TRUE(back) << int(c.major) << "." << int(c.minor);
        EXPECT_EQ(back->name(), "g");
        // A flag the version cannot store is lost and reads as false.
        EXPECT_EQ(back->useDisplayList, c.displayListByte);
        auto* anim = dynamic_cast<GngQuaternionAnim*>(back->child(0));
        ASSERT_TRUE(anim);
        EXPECT_EQ(anim->reverse, c.reverseByte);
    }
}

TEST_F(GngNativeIOTest, OnlyGroupTypesAreAcceptedAtTheRoot)
{
    struct Case { uint32_t type; bool accepted; };
    const Case cases[] = {
        {GngTypeId::Group, true},          {GngTypeId::Transform, true},       {GngTypeId::LODGroup, true},
        {GngTypeId::LinearControl, true},  {GngTypeId::LinearControlOld, false},
        {GngTypeId::QuaternionAnim, false}, {GngTypeId::State, false},        {GngTypeId::IndexRender, false},
    };
    for (const Case& c : cases) {
        // A root reference of the type followed by a record that suits a linear control
        // (the longest of them); only its type matters here.
        GngObjectIO out;
        // The reference is written by hand, as writeObject would store the object's own type in
        // place of the one under test.
        out.writeHeader();
        out.writeU32(c.type);
        out.writeU32(1);
        BtkRefPtr<GngLinearControl> body = new GngLinearControl(nullptr, 0);
        body->write(out);
        std::string path = dir.file("root.gng");
        writeFile(path, out.bytes());
        testing::internal::CaptureStderr();
        BtkRefPtr<GngGroup> back = readModel(path);
        std::string err = testing::internal::GetCapturedStderr();
        if (!c.accepted) {
            EXPECT_FALSE(back) << std::hex << c.type;
            char expected[64];
            std::snprintf(expected, sizeof expected, "illegal root node type: 0x%08x", c.type);
            // The message has to give the type as eight hex digits and also name the file.
            EXPECT_NE(err.find(expected), std::string::npos) << err;
            EXPECT_NE(err.find(path), std::string::npos) << err;
        }
    }
}

TEST_F(GngNativeIOTest, OldLinearControlTypeIsReadAsAChild)
{
    GngObjectIO out;
    out.writeHeader();
    out.writeU32(GngTypeId::Group);
    out.writeU32(1);
    // Assembles a group record piece by piece, because no class writes the old type id. The
    // qualified call writes just the node part; the display list byte and the child count follow
    // it.
    BtkRefPtr<GngGroup> shell = new GngGroup(nullptr);
    GngNode* written = shell.get();
    written->GngNode::write(out);
    out.writeU8(0);
    out.writeU32(1);
    // The old id is refused at the root but accepted here, and the record behind it has the same
    // layout as the current one.
    out.writeU32(GngTypeId::LinearControlOld);
    out.writeU32(2);
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, 1);
    control->setName("flap");
    control->write(out);
    std::string path = dir.file("old.gng");
    writeFile(path, out.bytes());
    BtkRefPtr<GngGroup> back = readModel(path);
    ASSERT_TRUE(back);
    auto* flap = dynamic_cast<GngLinearControl*>(back->findByName("flap"));
    ASSERT_TRUE(flap);
    EXPECT_EQ(flap->controlType, 1);
}

TEST_F(GngNativeIOTest, BadMagicAndShortFilesFailWithTheirMessages)
{
    struct Case { std::vector<uint8_t> bytes; std::string message; };
    // The magic is printed byte by byte as sign-extended hex without padding: 0x80 gives ffffff80,
    // 0x01 gives a single 1 and 0xff gives ffffffff. The short files each end inside the field
    // that their message names; the last one has two complete strings and three bytes of checksum.
    const Case cases[] = {
        {{'G', 'N', 'G', '3', 2, 6}, "GngObjectIO: Bad magic! (0x474e4733)\n"},
        {{0x80, 0x01, 'a', 0xff, 2, 6}, "GngObjectIO: Bad magic! (0xffffff801" "61ffffffff)\n"},
        {{'G', 'N', 'G'}, ""},
        {{'G', 'N', 'G', '2'}, "v_maj\n"},
        {{'G', 'N', 'G', '2', 2}, "v_min\n"},
        {{'G', 'N', 'G', '2', 2, 6, 0}, "prod_id\n"},
        {{'G', 'N', 'G', '2', 2, 6, 0, 0, 0, 0, 'a', 0, 'b', 0, 1, 2, 3}, "checksum\n"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("bad.gng");
        writeFile(path, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readModel(path));
        std::string err = testing::internal::GetCapturedStderr();
        // The message must come first in the output. For the three-byte file the expected text is
        // empty, so that row relies on the two searches below.
        EXPECT_EQ(err.substr(0, c.message.size()), c.message);
        EXPECT_NE(err.find("GngNativeIO: read header failed!\n"), std::string::npos);
        EXPECT_NE(err.find(path), std::string::npos);
    }
}

TEST_F(GngNativeIOTest, MissingFileAndUnwritablePathFail)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readModel(dir.file("none.gng")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GngObjectIO: Couldn't open file: " + dir.file("none.gng") + "\nGngNativeIO: couldn't open input file!\n");

    BtkRefPtr<GngGroup> group = new GngGroup(nullptr);
    GngNativeIO writer;
    testing::internal::CaptureStderr();
    // The folder does not exist, so opening the output has to fail.
    EXPECT_FALSE(writer.write(group.get(), dir.file("no/such/folder.gng")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GngNativeIO: couldn't open output file!\n"),
              std::string::npos);
}

TEST_F(GngNativeIOTest, FileTruncatedAtAnyByteIsRefusedNamingIt)
{
    BtkRefPtr<GngGroup> model = SampleModel::make(writeTextures);
    std::vector<uint8_t> whole = readFile(writeModel("whole.gng", model.get()));
    // The complete file must load first; otherwise the refusals below could have some cause other
    // than the cut.
    ASSERT_TRUE(readModel(dir.file("whole.gng")));
    // Every prefix, so every record boundary and every byte inside a record; each refusal
    // names the file once.
    const std::string name = "cut-model.gng";
    testing::internal::CaptureStderr();
    size_t loaded = 0;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        GngNativeIO reader;
        reader.textureManager = &readTextures;
        // The prefix goes in from memory, which avoids writing a file for each byte of the model.
        // The bytes and the texture manager must be in place before readModel.
        reader.setBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
        loaded += reader.readModel(name) ? 1 : 0;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, 0u);
    size_t named = 0;
    // Counts the refusals in the log by searching on from one past the last match. The total must
    // equal the number of prefixes, from 0 bytes to one short of the whole.
    for (size_t at = err.find("model file " + name + " refused"); at != std::string::npos;
         at = err.find("model file " + name + " refused", at + 1))
        ++named;
    EXPECT_EQ(named, whole.size());
}

TEST_F(GngNativeIOTest, CountsIdsAndStringsThatLieAreRefused)
{
    // Offsets into the file of a root group "r" holding a state and one child group "c":
    // header 42; root ref 8 (50); name 2 (52); flags 2 (54); state ref 8 (62); state:
    // enables count 4 (66), disables 4 (70), attributes 4 (74), units 4 (78), reflection
    // 4 (82); display byte (83); child count (87); child ref type (91) id (95); child name
    // (97), flags (99), state ref (107), display byte (108), count (112).
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    root->setName("r");
    root->setState(new GngState());
    BtkRefPtr<GngGroup> child = new GngGroup(nullptr);
    child->setName("c");
    root->addChild(child.get());
    std::vector<uint8_t> good = readFile(writeModel("good.gng", root.get()));
    // Guards the offsets listed above: if the layout changes, the test stops here instead of
    // patching the wrong fields.
    ASSERT_EQ(good.size(), 112u);
    ASSERT_TRUE(readModel(dir.file("good.gng")));

    // Overwrites a 32-bit field in place, lowest byte first as the format stores it.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Each row replaces one field of the good file. The type value 0x10000000 marks a
    // back-reference, whose id then has to name a node that was already read completely.
    struct Case { const char* what; size_t at; uint32_t value; };
    const Case cases[] = {
        {"child count larger than the file", 83, 0xffffffffu},
        {"child count one too many", 83, 2},
        {"enable count larger than the file", 62, 0x40000000u},
        {"attribute count larger than the file", 70, 1000},
        {"unit count larger than the file", 74, 0x10000000u},
        {"child back-reference to an id never read", 87, 0x10000000u},
        {"child back-reference to the state", 87, 0x10000000u},
        {"child back-reference to the root itself", 87, 0x10000000u},
    };
    // Runs parallel to the cases, where 0 leaves the id alone. Id 77 was never assigned, 2 is the
    // state and so not a node, and 1 is the root, which would make the group its own descendant.
    const uint32_t childIds[] = {0, 0, 0, 0, 0, 77, 2, 1};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> bad = good;
        put32(bad, c.at, c.value);
        if (childIds[i] != 0)
            put32(bad, 91, childIds[i]);
        std::string path = dir.file("lie.gng");
        writeFile(path, bad);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readModel(path)) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos) << c.what;
    }

    // A name whose terminator is missing runs to the end of the file.
    std::vector<uint8_t> unterminated(good.begin(), good.begin() + 50);
    // The first 50 bytes end exactly where the root's name begins, so the name consists of forty
    // characters with no zero after them.
    unterminated.insert(unterminated.end(), 40, 'x');
    writeFile(dir.file("name.gng"), unterminated);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readModel(dir.file("name.gng")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("name.gng"), std::string::npos);
}

TEST_F(GngNativeIOTest, NestingDeeperThanTheLimitIsRefused)
{
    // Builds depth groups below a top one, so the nesting is depth + 1. The parent holds the
    // reference to each new group, which lets next go out of scope.
    auto chain = [](int depth) {
        BtkRefPtr<GngGroup> top = new GngGroup(nullptr);
        GngGroup* at = top.get();
        for (int i = 0; i < depth; ++i) {
            BtkRefPtr<GngGroup> next = new GngGroup(nullptr);
            at->addChild(next.get());
            at = next.get();
        }
        return top;
    };
    // maxDepth - 1 groups below the root make maxDepth levels, which must still load.
    EXPECT_TRUE(readModel(writeModel("ok.gng", chain(GngObjectIO::maxDepth - 1).get())));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readModel(writeModel("deep.gng", chain(GngObjectIO::maxDepth + 5).get())));
    testing::internal::GetCapturedStderr();
}

TEST_F(GngNativeIOTest, LoadWithWrapPutsTheModelUnderATransform)
{
    BtkRefPtr<GngGroup> model = SampleModel::make(writeTextures);
    std::string path = writeModel("wrap.gng", model.get());
    GngMatrix m;
    // Element (2, 3) is the z translation, and kind 4 is the matching translation bit.
    m.at(2, 3) = 7.0f;
    m.kind = 4;
    GngNativeIO reader;
    // Without wrapping, the returned root is the model's own group; the last argument decides
    // this.
    BtkRefPtr<GngGroup> plain = reader.load(nullptr, path, m, "", &readTextures, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name(), "model");
    GngNativeIO wrapper;
    BtkRefPtr<GngGroup> wrapped = wrapper.load(nullptr, path, m, "", &readTextures, true);
    ASSERT_TRUE(wrapped);
    auto* holder = dynamic_cast<GngTransform*>(wrapped.get());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->matrix.at(2, 3), 7.0f);
    ASSERT_EQ(holder->childCount(), 1u);
    EXPECT_EQ(holder->child(0)->name(), "model");
    GngNativeIO failing;
    testing::internal::CaptureStderr();
    // A failed read must give null even with wrapping on, not a transform with no child.
    EXPECT_FALSE(failing.load(nullptr, dir.file("none.gng"), m, "", &readTextures, true));
    testing::internal::GetCapturedStderr();
}

TEST_F(GngNativeIOTest, OneReaderReadsTwoFilesWithFreshTables)
{
    BtkRefPtr<GngGroup> model = SampleModel::make(writeTextures);
    std::string path = writeModel("twice.gng", model.get());
    GngNativeIO reader;
    // Both results stay alive until the end, so different addresses really mean different objects.
    BtkRefPtr<GngGroup> first = reader.read(nullptr, path, "", &readTextures);
    BtkRefPtr<GngGroup> second = reader.read(nullptr, path, "", &readTextures);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // A state shared inside one file is not shared across two reads.
    EXPECT_NE(first->findByName("wing")->state(), second->findByName("wing")->state());
    EXPECT_EQ(ModelDump::dump(first.get()), ModelDump::dump(second.get()));
}

// A distance-sorted group is stored under the plain group's type id. Its name and children survive
// the file, but its class does not.
TEST_F(GngNativeIOTest, ClassWithItsBaseTypeIdReadsBackAsTheBase)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngDistSortedGroup> sorted = new GngDistSortedGroup(nullptr);
    sorted->setName("canopy parts");
    sorted->addChild(new GngGroup(nullptr));
    root->addChild(sorted.get());
    BtkRefPtr<GngGroup> back = readModel(writeModel("sorted.gng", root.get()));
    ASSERT_TRUE(back);
    GngNode* read = back->findByName("canopy parts");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type(), GngTypeId::Group);
    // The exact class is lost, so the cast must fail although the node is still a group.
    EXPECT_FALSE(dynamic_cast<GngDistSortedGroup*>(read));
    EXPECT_EQ(static_cast<GngGroup*>(read)->childCount(), 1u);
}

namespace {

// A vertex-array group of three vertices drawn by one index render.
BtkRefPtr<GngGroup> triangleModel(std::initializer_list<int> indices)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngVertexArrayGroup> mesh = new GngVertexArrayGroup(nullptr);
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f();
    // Gives the points (0, 0), (1, 1) and (2, 4), which makes 0 to 2 the valid indices.
    for (int i = 0; i < 3; ++i)
        vertices->append({double(i), double(i * i), 0});
    mesh->vertices = vertices.get();
    BtkRefPtr<GngIndexArray16> triangle = new GngIndexArray16(GL_TRIANGLES, 0);
    for (int index : indices)
        triangle->append(index);
    BtkRefPtr<GngIndexRender> render = new GngIndexRender(nullptr);
    render->addIndexArray(triangle.get());
    mesh->addChild(render.get());
    root->addChild(mesh.get());
    return root;
}

// The little-endian bytes of a run of 32-bit values (floats as their bits).
std::vector<uint8_t> bytesOf(std::initializer_list<float> values, bool asU32 = false)
{
    std::vector<uint8_t> out;
    for (float value : values) {
        uint32_t bits = 0;
        // Converts the number itself instead of copying its bits. A float holds integers exactly
        // up to 2^24, which covers the kinds and type ids passed in here.
        if (asU32)
            bits = uint32_t(value);
        else
            std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
    }
    return out;
}

// Finds a record by its content, so callers need not know its offset. Returns npos if the bytes do
// not occur.
size_t find(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    auto at = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return at == haystack.end() ? std::string::npos : size_t(at - haystack.begin());
}

// Stands in for an array whose record cannot be written: it puts nothing in the stream and reports
// failure.
class FailingVertices : public GngVertexArray3f
{
public:
    bool write(GngObjectIO&) override { return false; }
};

} // namespace

TEST_F(GngNativeIOTest, IndexPastTheVertexArraysIsRefused)
{
    EXPECT_TRUE(readModel(writeModel("fits.gng", triangleModel({0, 1, 2}).get())));
    // Three vertices allow indices up to 2, so 3 is the first value past the end.
    const std::string path = writeModel("past.gng", triangleModel({0, 1, 3}).get());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readModel(path));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("index 3 is past the 3 elements"), std::string::npos) << log;
    EXPECT_NE(log.find(path), std::string::npos) << log;
}

TEST_F(GngNativeIOTest, ChildOfAnUnknownTypeRefusesTheFile)
{
    // The root "r" with a state and one child group, whose reference type is at byte 87
    // (the layout of CountsIdsAndStringsThatLieAreRefused).
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    root->setName("r");
    root->setState(new GngState());
    BtkRefPtr<GngGroup> child = new GngGroup(nullptr);
    child->setName("c");
    root->addChild(child.get());
    std::vector<uint8_t> bytes = readFile(writeModel("known.gng", root.get()));
    ASSERT_EQ(bytes.size(), 112u);
    // 0x00ab0003 is below 2^24, so it passes through the float list without loss.
    const std::vector<uint8_t> unknownType = bytesOf({float(0x00ab0003)}, true);
    std::copy(unknownType.begin(), unknownType.end(), bytes.begin() + 87);
    writeFile(dir.file("unknown.gng"), bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readModel(dir.file("unknown.gng")));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("unknown node type: 0x00ab0003"), std::string::npos) << log;
}

// Each group holds the next one twice (the second time as a back-reference): a file of
// about 40 bytes per level whose walk visits 2^(levels + 1) - 1 nodes.
TEST_F(GngNativeIOTest, BackReferencesThatMakeTheWalkExplodeAreRefused)
{
    // Built from the bottom up: a group with parents spreads each new child's stale bound
    // to all of them.
    auto doubling = [](int levels) {
        // Two adds of the same group put one full record and one back-reference into the file.
        // Holding top through a counted pointer keeps it alive until its new parent takes over.
        BtkRefPtr<GngGroup> top = new GngGroup(nullptr);
        for (int i = 0; i < levels; ++i) {
            BtkRefPtr<GngGroup> above = new GngGroup(nullptr);
            above->addChild(top.get());
            above->addChild(top.get());
            top = above;
        }
        return top;
    };
    // Ten levels mean a walk of 2^11 - 1 = 2047 nodes, which is accepted. Sixty levels would visit
    // 2^61 - 1, although the file stays below 2500 bytes.
    EXPECT_TRUE(readModel(writeModel("small.gng", doubling(10).get())));
    const std::string path = writeModel("bomb.gng", doubling(60).get());
    EXPECT_LT(readFile(path).size(), 2500u);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readModel(path));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("back-references make a walk of more than"), std::string::npos) << log;
}

// The file layout itself, independent of the reader: a symmetric change of reader and
// writer (say, the matrix stored column by column) fails here.
TEST_F(GngNativeIOTest, TransformMatrixIsStoredRowByRow)
{
    GngMatrix m;
    m.makeTranslation(10, 20, 30);
    BtkRefPtr<GngTransform> moved = new GngTransform(nullptr, m);
    std::vector<uint8_t> written = readFile(writeModel("moved.gng", moved.get()));
    // The kind precedes the sixteen elements as a 32-bit integer; including it in the pattern
    // fixes that order too.
    const std::vector<uint8_t> kind = bytesOf({float(m.kind)}, true);
    std::vector<uint8_t> golden = kind;
    for (const auto& row : bytesOf({1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1}))
        golden.push_back(row);
    const size_t at = find(written, golden);
    ASSERT_NE(at, std::string::npos);

    // Read back from hand-made rows: the fourth value of each row is the translation.
    std::vector<uint8_t> rows = kind;
    for (const auto& b : bytesOf({2, 0, 0, -5, 0, 3, 0, 6, 0, 0, 4, 7, 0, 0, 0, 1}))
        rows.push_back(b);
    // The replacement has the same length, 4 + 64 bytes, so everything after the matrix stays at
    // its offset.
    std::copy(rows.begin(), rows.end(), written.begin() + long(at));
    writeFile(dir.file("rows.gng"), written);
    BtkRefPtr<GngGroup> back = readModel(dir.file("rows.gng"));
    ASSERT_TRUE(back);
    const GngMatrix& read = static_cast<GngTransform*>(back.get())->matrix;
    // In memory the columns follow each other, so the scale sits at 0, 5 and 10, and the fourth
    // values of the rows, -5, 6 and 7, end up at 12 to 14.
    const float column[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, -5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(read[i], column[i]) << i;
}

TEST_F(GngNativeIOTest, LinearControlPivotAndAxisArePaddedFloatTriples)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngLinearControl> aileron = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    aileron->rangeStart = -1;
    aileron->rangeEnd = 1;
    // All six numbers are exact in binary, and the two vectors differ, so swapping pivot and axis
    // or their components would show.
    const float pivot[3] = {1.5f, -2.25f, 3};
    const float axis[3] = {0, 0.5f, 2};
    std::copy(pivot, pivot + 3, aileron->pivot);
    std::copy(axis, axis + 3, aileron->axis);
    root->addChild(aileron.get());
    std::vector<uint8_t> written = readFile(writeModel("aileron.gng", root.get()));
    // Builds the expected record: the control type as 32 bits, the two range limits as 8-byte
    // doubles, then the six padded floats.
    std::vector<uint8_t> golden = bytesOf({float(GngLinearControl::Rotation)}, true);
    for (double range : {-1.0, 1.0}) {
        uint64_t bits = 0;
        std::memcpy(&bits, &range, 8);
        for (int i = 0; i < 8; ++i)
            golden.push_back(uint8_t(bits >> (8 * i)));
    }
    // Offset of the pivot within the pattern, 4 + 2 * 8 = 20 bytes.
    const size_t vectors = golden.size();
    // Each float is followed by 4 zero bytes.
    for (uint8_t b : bytesOf({1.5f, 0, -2.25f, 0, 3, 0, 0, 0, 0.5f, 0, 2, 0}))
        golden.push_back(b);
    const size_t at = find(written, golden);
    ASSERT_NE(at, std::string::npos);

    // The padding is skipped when read, whatever it holds.
    for (size_t k = 0; k < 6; ++k) {
        // Value k takes 8 bytes, so its padding begins 4 bytes after its start; for the second
        // value that is 20 + 4 + 8 = 32 bytes into the pattern.
        const size_t pad = at + vectors + 4 + 8 * k;
        std::fill(written.begin() + long(pad), written.begin() + long(pad) + 4, 0xee);
    }
    writeFile(dir.file("padded.gng"), written);
    BtkRefPtr<GngGroup> back = readModel(dir.file("padded.gng"));
    ASSERT_TRUE(back && back->childCount() == 1);
    auto* read = static_cast<GngLinearControl*>(back->child(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read->pivot[i], pivot[i]);
        EXPECT_EQ(read->axis[i], axis[i]);
    }
}

TEST_F(GngNativeIOTest, FailedArrayRecordFailsTheWriteCleanly)
{
    BtkRefPtr<GngGroup> root = triangleModel({0, 1, 2});
    auto* mesh = static_cast<GngVertexArrayGroup*>(root->child(0));
    // Replaces the good vertices, so the failure occurs in the middle of the group's record, with
    // the colours and the child still to come.
    mesh->vertices = new FailingVertices();
    BtkRefPtr<GngColorArray4ub> colours = new GngColorArray4ub();
    mesh->colours = colours.get();

    // The group's record goes on past the failed array, so its layout stays whole.
    GngObjectIO stream;
    EXPECT_EQ(stream.writeObject(mesh), -1);
    // An id for the colours and for the child shows that the group went on writing both after the
    // failure, even though its own result is -1.
    EXPECT_GE(stream.writtenId(colours.get()), 0);
    EXPECT_GE(stream.writtenId(mesh->child(0)), 0);

    const std::string path = dir.file("failed.gng");
    testing::internal::CaptureStderr();
    GngNativeIO writer;
    EXPECT_FALSE(writer.write(root.get(), path));
    testing::internal::GetCapturedStderr();
    // A failed write must not leave a partial file that a later load could pick up.
    EXPECT_FALSE(std::filesystem::exists(path));
}
