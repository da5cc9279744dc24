// tools/data-cache.sh run on a small fake generator: checkouts, build folders and the cache
// all live in one temporary folder.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes "result.txt" from its input and recipe, and a folder of "tiles" whose count the
// recipe's length sets; logs each run to "runs.log" beside the checkout. An input of "fail"
// makes it write half its output and fail.
const char* kFakeGenerator = R"GEN(#!/bin/bash
out="$1"; input="$2"; here="$(dirname "$0")"
echo run >> "$here/../../runs.log"
mkdir -p "$out/tiles/deep"
echo "partial" > "$out/result.txt"
if [ "$(cat "$input")" = fail ]; then echo "fake-gen: cannot make the data" >&2; exit 3; fi
[ -n "${FAKE_GEN_SLEEP:-}" ] && sleep "$FAKE_GEN_SLEEP"
{ cat "$input"; cat "$here/recipe.txt"; } > "$out/result.txt"
for i in 1 2 3; do printf 'tile %s \x00\xff %s' "$i" "$(cat "$input")" > "$out/tiles/t$i.bin"; done
echo deep > "$out/tiles/deep/d.txt"
)GEN";

// The stream is a temporary, so it is flushed and closed when the statement ends and the next
// wrapper run reads the complete file. Binary mode keeps the bytes exactly as given.
void overwrite(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

struct WrapperRun {
    // Stays -1 unless the shell exits normally, so a run that was cut off can match neither 0 nor
    // the generator's own exit code.
    int status = -1;
    std::string output;
};

// GoogleTest builds a new fixture for each test, so no test sees another's cache. Within a test
// all checkouts share the one cache, and a test that loops over cases has to empty it itself.
class DataCache : public ::testing::Test
{
protected:
    std::string script = std::string(VT_SOURCE_DIR) + "/tools/data-cache.sh";
    TempDir temp;
    // Must stay below temp: members are initialized in the order of declaration, and this one
    // calls temp.
    std::string cache = temp.file("cache");

    // A checkout <name>/src with the fake generator in src/gen and its build folder inside.
    std::string makeCheckout(const std::string& name, const std::string& input = "terrain v1")
    {
        // The generator finds its recipe and its log from its own path: from <name>/src/gen two
        // levels up is <name>, where runsOf looks for runs.log.
        temp.write(name + "/src/gen/fake-gen.sh", kFakeGenerator);
        temp.write(name + "/src/gen/recipe.txt", "recipe 1\n");
        temp.write(name + "/src/other/notes.txt", "not read by the generator\n");
        // Written without a newline, so the generator's result runs input and recipe together:
        // "terrain v1" and "recipe 1\n" give "terrain v1recipe 1\n".
        temp.write(name + "/src/input.txt", input);
        temp.write(name + "/src/build/flavour.txt", "c++ FakeCC 1.0\nbuild type Release\n");
        return temp.file(name + "/src");
    }

    // Runs the script through the shell as a build step would. The generator reads only its first
    // two arguments, so extraArgs change the command line but not the data. env is put in front
    // unquoted, so that the shell takes it as variable assignments, which the generator inherits
    // through the script.
    WrapperRun runIn(const std::string& src, const std::vector<std::string>& extraArgs = {}, int keep = 6,
              const std::string& env = "")
    {
        const std::string bld = src + "/build";
        // Each path stands in single quotes, which keeps spaces intact, but a path or extra
        // argument must not contain a single quote itself. What follows the bare "--" is the
        // generator's command, so extraArgs have to be appended at the very end.
        std::string command = env + " bash '" + script + "' --cache '" + cache + "' --name fake --source-dir '" +
                              src + "' --build-dir '" + bld + "' --flavour '" + bld + "/flavour.txt' --keep " +
                              std::to_string(keep) + " --sources gen --input '" + src + "/input.txt' --output '" +
                              bld + "/data/result.txt' --output '" + bld + "/data/tiles' -- bash '" + src +
                              "/gen/fake-gen.sh' '" + bld + "/data' '" + src + "/input.txt'";
        for (const std::string& arg : extraArgs)
            command += " '" + arg + "'";
        // The log lies beside src, one for each checkout, so runs in different checkouts can go on
        // at once while a later run in the same one replaces it.
        const std::string log = src + "/../wrapper.log";
        WrapperRun run;
        int raw = std::system((command + " > '" + log + "' 2>&1").c_str());
        // std::system returns an encoded wait status, not the exit code: a generator's exit code
        // of 3 arrives as 768 on Linux and is unpacked to 3 here.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.output = TempDir::read(log);
        return run;
    }

    // Counts the lines of a log that grows over all runs of a checkout, so tests compare totals,
    // not the last run alone. A restore adds no line, which is how a hit is told from a miss.
    int runsOf(const std::string& src) const
    {
        std::string log = TempDir::read(src + "/../runs.log");
        return int(std::count(log.begin(), log.end(), '\n'));
    }

    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> found;
        // Iterating over a folder that does not exist would throw, and before the first store, or
        // after the cache is removed, there is none.
        if (fs::is_directory(cache + "/fake"))
            for (const auto& item : fs::directory_iterator(cache + "/fake"))
                found.push_back(item.path());
        return found;
    }

    // Relative path to contents of every file below a folder.
    static std::map<std::string, std::string> tree(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        // Keys are relative to the folder so that the trees of two checkouts compare equal. Empty
        // folders leave no trace in the map, and a missing folder throws.
        for (const auto& item : fs::recursive_directory_iterator(folder))
            if (item.is_regular_file())
                files[fs::relative(item.path(), folder).string()] = TempDir::read(item.path().string());
        return files;
    }
};

TEST_F(DataCache, HitInAnotherCheckoutRestoresIdenticalNewFiles)
{
    std::string one = makeCheckout("one");
    WrapperRun first = runIn(one);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("fake stored"), std::string::npos) << first.output;
    ASSERT_EQ(entries().size(), 1u);
    // Entry files from long ago: a restore that kept their times would leave outputs older
    // than the generator, and Ninja would run the step at every build.
    for (const auto& item : fs::recursive_directory_iterator(entries()[0]))
        fs::last_write_time(item.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));

    // The new checkout has other absolute paths and no build/data yet, so whatever appears there
    // was either restored or generated, and runsOf tells which.
    std::string two = makeCheckout("two");
    // Two seconds of slack allow for file systems with coarse time stamps, and are still far from
    // the year-old times set above.
    const auto beforeRestore = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    WrapperRun second = runIn(two);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("fake restored"), std::string::npos) << second.output;
    EXPECT_EQ(runsOf(two), 0) << "the generator ran on a hit";

    auto expected = tree(one + "/build/data");
    // Five files: result.txt, three tiles and deep/d.txt. The count keeps the comparison below
    // from passing on two equally incomplete trees.
    EXPECT_EQ(expected.size(), 5u);
    EXPECT_EQ(expected.at("result.txt"), "terrain v1recipe 1\n");
    EXPECT_EQ(tree(two + "/build/data"), expected);
    for (const auto& item : fs::recursive_directory_iterator(two + "/build/data")) {
        if (item.is_regular_file()) {
            EXPECT_GT(fs::last_write_time(item.path()), beforeRestore) << item.path();
        }
    }
}

TEST_F(DataCache, ChangesThatCanChangeTheOutputMiss)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& src)> change;
        std::vector<std::string> args;
        const char* result; // result.txt afterwards
    };
    // Every change must cause a second run, even where result.txt stays the same: the generator
    // ignores the flavour file, extra.h and --seed, so for those cases only the run count shows
    // the miss.
    const std::vector<Case> cases = {
        {"input content", [](const std::string& src) { overwrite(src + "/input.txt", "terrain v2"); }, {},
         "terrain v2recipe 1\n"},
        // Same size: the kept source digest must notice the new time and read the file again.
        {"generator source", [](const std::string& src) { overwrite(src + "/gen/recipe.txt", "recipe 2\n"); }, {},
         "terrain v1recipe 2\n"},
        {"new source file", [](const std::string& src) { overwrite(src + "/gen/extra.h", "// new\n"); }, {},
         "terrain v1recipe 1\n"},
        {"compiler",
         [](const std::string& src) { overwrite(src + "/build/flavour.txt", "c++ FakeCC 1.1\nbuild type Release\n"); },
         {}, "terrain v1recipe 1\n"},
        {"command line", [](const std::string&) {}, {"--seed=2"}, "terrain v1recipe 1\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases start from identical contents, so an entry left by the case before would turn
        // the first run into a hit, and the count below would be 0 instead of 1.
        fs::remove_all(cache);
        std::string src = makeCheckout("case" + std::to_string(index++));
        ASSERT_EQ(runIn(src).status, 0);
        // The first run misses and stores, the second must hit. Without this proof a cache that
        // never hits would pass the checks for a miss.
        ASSERT_EQ(runIn(src).status, 0);
        ASSERT_EQ(runsOf(src), 1) << "an unchanged step did not hit";
        c.change(src);
        WrapperRun changed = runIn(src, c.args);
        ASSERT_EQ(changed.status, 0) << changed.output;
        EXPECT_EQ(runsOf(src), 2) << changed.output;
        EXPECT_EQ(TempDir::read(src + "/build/data/result.txt"), c.result);
    }
    // A file outside the declared source folders is not part of the key.
    fs::remove_all(cache);
    std::string src = makeCheckout("unrelated");
    ASSERT_EQ(runIn(src).status, 0);
    overwrite(src + "/other/notes.txt", "changed\n");
    ASSERT_EQ(runIn(src).status, 0);
    EXPECT_EQ(runsOf(src), 1);
}

TEST_F(DataCache, FailingGeneratorFailsWithItsMessageAndStoresNothing)
{
    std::string src = makeCheckout("one", "fail");
    // The second attempt has the same inputs, so it would be a hit had the first one stored its
    // half-written output.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        WrapperRun failed = runIn(src);
        EXPECT_EQ(failed.status, 3);
        EXPECT_NE(failed.output.find("fake-gen: cannot make the data"), std::string::npos) << failed.output;
        EXPECT_EQ(runsOf(src), attempt) << "a failed run was restored";
        EXPECT_TRUE(entries().empty());
    }
    // Repairing the input in the same checkout shows that neither the failure nor the partial
    // result.txt left in the build folder stands in the way of a later run.
    overwrite(src + "/input.txt", "terrain v1");
    EXPECT_EQ(runIn(src).status, 0);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(DataCache, CacheThatCannotBeWrittenDoesNotFailTheBuild)
{
    // A plain file in the folder's place makes creating the cache fail even for root, whom missing
    // write permission would not stop.
    overwrite(cache, "a file where the cache folder should be");
    std::string src = makeCheckout("one");
    WrapperRun run = runIn(src);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("not stored"), std::string::npos) << run.output;
    EXPECT_EQ(TempDir::read(src + "/build/data/result.txt"), "terrain v1recipe 1\n");
}

TEST_F(DataCache, BrokenEntryIsAMissAndIsReplaced)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& entry)> breakIt;
    };
    const std::vector<Case> cases = {
        {"truncated output", [](const fs::path& e) { fs::resize_file(e / "files/data/tiles/t2.bin", 3); }},
        {"missing output", [](const fs::path& e) { fs::remove(e / "files/data/tiles/deep/d.txt"); }},
        {"no completion mark", [](const fs::path& e) { fs::remove(e / "done"); }},
        {"truncated digest list", [](const fs::path& e) { fs::resize_file(e / "sums", 40); }},
        {"garbage digest list", [](const fs::path& e) { overwrite((e / "sums").string(), "garbage\n"); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache);
        // Three checkouts for each case: a stores the entry that is then damaged, b must notice,
        // generate anew and replace it, and c must hit the replacement.
        std::string one = makeCheckout("a" + std::to_string(index));
        ASSERT_EQ(runIn(one).status, 0);
        ASSERT_EQ(entries().size(), 1u);
        c.breakIt(entries()[0]);

        std::string two = makeCheckout("b" + std::to_string(index));
        WrapperRun broken = runIn(two);
        EXPECT_EQ(broken.status, 0) << broken.output;
        EXPECT_NE(broken.output.find("is broken"), std::string::npos) << broken.output;
        EXPECT_EQ(runsOf(two), 1);
        EXPECT_EQ(tree(two + "/build/data"), tree(one + "/build/data"));

        // The index moves on only here, after all three names of the case have used it.
        std::string three = makeCheckout("c" + std::to_string(index++));
        WrapperRun healed = runIn(three);
        EXPECT_EQ(healed.status, 0);
        EXPECT_EQ(runsOf(three), 0) << healed.output;
        EXPECT_EQ(tree(three + "/build/data"), tree(one + "/build/data"));
    }
}

TEST_F(DataCache, KeepsOnlyTheNewestEntries)
{
    std::string src = makeCheckout("one");
    for (const char* input : {"v1", "v2", "v3", "v4"}) {
        overwrite(src + "/input.txt", input);
        ASSERT_EQ(runIn(src, {}, 2).status, 0);
        // Keeps the entries' times apart, so that which two are the newest is not left to the
        // clock's resolution.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(entries().size(), 2u);
    // v3 and v4 are kept, v1 is gone.
    overwrite(src + "/input.txt", "v3");
    runIn(src, {}, 2);
    overwrite(src + "/input.txt", "v1");
    runIn(src, {}, 2);
    // Four runs for v1 to v4, none for v3, which is restored, and one more for v1, which has to be
    // made again: 5.
    EXPECT_EQ(runsOf(src), 5);
}

TEST_F(DataCache, TwoBuildsStoringAtOnceLeaveOneWholeEntry)
{
    std::string one = makeCheckout("one");
    std::string two = makeCheckout("two");
    WrapperRun first, second;
    // The sleep holds each generator between its partial and its final output, so the two runs
    // overlap and reach the store at about the same time. Each thread writes only its own
    // WrapperRun, and second is read only after the join.
    std::thread other([&] { second = runIn(two, {}, 6, "FAKE_GEN_SLEEP=0.3"); });
    first = runIn(one, {}, 6, "FAKE_GEN_SLEEP=0.3");
    other.join();
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(tree(one + "/build/data"), tree(two + "/build/data"));

    std::string three = makeCheckout("three");
    // Run without the sleep variable, so this hit also shows that the variable has no part in the
    // key.
    ASSERT_EQ(runIn(three).status, 0);
    EXPECT_EQ(runsOf(three), 0);
    EXPECT_EQ(tree(three + "/build/data"), tree(one + "/build/data"));
}

} // namespace
