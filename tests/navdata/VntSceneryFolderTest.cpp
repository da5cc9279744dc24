/*
 * Checks how sceneryFolderOf() turns a terrain id and a list of scenery roots into a folder. The
 * test builds a small tree on disk, points the global Btk::dataDir at it, runs a table of ids and
 * puts the old data folder back at the end. A full path stands only when it names an existing
 * folder below a root; otherwise the safe name below data/scenery is expected.
 */
#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "navdata/VntSceneryFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SceneryFolder, FolderPathsBelowARootStandAndEverythingElseBecomesASafeName)
{
    TempDir root;
    const std::string data = root.path() + "/data";
    const std::string extra = root.path() + "/more";
    for (const char* folder : {"data/scenery/demo", "more/alps", "elsewhere/demo", "data/scenery-old/demo"})
        std::filesystem::create_directories(root.file(folder));
    // The link lies inside the scenery root but leads out of it, so comparing path text alone
    // would accept it.
    std::filesystem::create_symlink(root.file("elsewhere"), root.file("data/scenery/link"));
    const std::string saved = Btk::dataDir;
    Btk::dataDir = data;

    struct Case
    {
        std::string terrainId, sceneryPath;
        std::string expected; // empty: the safe name below the data folder's scenery
    };
    const std::string scenery = data + "/scenery/";
    // Extra roots are separated by semicolons, and one that does not exist does not hide the next.
    const Case cases[] = {
        {"demo", "", scenery + "demo"},
        {"../../etc", "", ""},
        {scenery + "demo", "", scenery + "demo"},
        {scenery + "demo/", "", scenery + "demo"},
        {extra + "/alps", "/nowhere;" + extra, extra + "/alps"},
        {extra + "/alps", extra + "/", extra + "/alps"},
        // Outside every root, or out of one through "..", a link or a like-named sibling.
        {extra + "/alps", "", ""},
        {scenery + "../../elsewhere/demo", "", ""},
        {scenery + "link/demo", "", ""},
        {data + "/scenery-old/demo", "", ""},
        {scenery + "missing", "", ""},
        {scenery.substr(0, scenery.size() - 1), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terrainId + " with roots " + c.sceneryPath);
        const std::string expected = c.expected.empty() ? scenery + Btk::safeFileName(c.terrainId) : c.expected;
        EXPECT_EQ(sceneryFolderOf(c.terrainId, c.sceneryPath), expected);
    }
    Btk::dataDir = saved;
}
