/*
 * Checks how the launcher reads its command line, where it looks for a situation file and how it
 * makes a missing folder. The command line cases pass through scan(), which lays words out as
 * main() receives them. The folder cases work on real paths in a temporary folder, with plain
 * files put where a folder would have to go.
 */
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherStartup.h"
#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words are taken by value because argv points into their own buffers, which must be writable
// and last until the scan returns. The program's name comes first and the closing null is not
// counted: two words give an argc of 3 and four entries.
LauncherCommandLine scan(std::vector<std::string> words)
{
    std::vector<char*> argv;
    static char program[] = "vt_gui";
    argv.push_back(program);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return scanCommandLine(static_cast<int>(words.size()) + 1, argv.data());
}

} // namespace

// The table fixes these rules: reading stops at the first word that is no option, "-r" implies
// "-a", letters cannot be joined as in "-ra", and a value runs from the first equals sign to the
// end.
TEST(LauncherStartup, CommandLineTable)
{
    struct Case
    {
        std::vector<std::string> words;
        const char* situation;
        bool analyze;
        bool resumed = false;
    };
    const Case cases[] = {
        {{}, "VUVozivori.stn", false},
        {{"-stn=x.stn", "-a"}, "x.stn", true},
        {{"-a", "-stn=x.stn"}, "x.stn", true},
        {{"--stn=y.stn"}, "y.stn", false},
        {{"foo", "-a"}, "VUVozivori.stn", false},
        {{"-ab"}, "VUVozivori.stn", false},
        {{"-ra"}, "VUVozivori.stn", false},
        {{"-r"}, "VUVozivori.stn", true, true},
        {{"-a", "-r"}, "VUVozivori.stn", true, true},
        {{"-stn=a=b.stn"}, "a=b.stn", false},
        {{"-userdir=/tmp/u", "-stn=/abs.stn", "-datadir=/d"}, "/abs.stn", false},
        {{"-stn=z.stn", "later", "-stn=w.stn", "-a"}, "z.stn", false},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& w : c.words)
            all += w + " ";
        SCOPED_TRACE(all);
        LauncherCommandLine line = scan(c.words);
        EXPECT_EQ(line.situationName.toStdString(), c.situation);
        EXPECT_EQ(line.analyzeLastFlight, c.analyze);
        EXPECT_EQ(line.resumedFlight, c.resumed);
    }
}

// An absolute name is still looked for in the situation folder.
TEST(LauncherStartup, SituationPathAppendsTheNameToTheSituationFolder)
{
    TempDir dir;
    const QString user = QString::fromStdString(dir.path());
    EXPECT_EQ(situationPath(user, "/abs.stn"), user + "/situation//abs.stn");
    // The temporary folder starts out empty, so the call above has made this one.
    EXPECT_TRUE(QFileInfo(user + "/situation").isDir());
    EXPECT_EQ(situationPath(user, "VUVozivori.stn"), user + "/situation/VUVozivori.stn");
}

// The path stays in the user folder: a bare name would be read and written relative to
// whatever folder the launcher was started in.
TEST(LauncherStartup, SituationFolderThatCannotBeMadeKeepsThePathInTheUserFolder)
{
    TempDir dir;
    BtkLogCapture log;
    // A plain file in place of the user folder stops the folder from being made whatever rights
    // the test runs with.
    const QString user = QString::fromStdString(dir.write("user", "a file, not a folder"));
    EXPECT_EQ(situationPath(user, "VUVozivori.stn"), user + "/situation/VUVozivori.stn");
    EXPECT_TRUE(log.contains("The situation folder " + user.toStdString() + "/situation cannot be made")) << log.text();
}

// Success returns the path itself and failure an empty string, so callers can test the result
// alone.
TEST(LauncherStartup, EnsureDirectoryOnExistingCreatableAndUncreatablePaths)
{
    TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    const QString file = QString::fromStdString(dir.write("plain", "x"));
    struct Case
    {
        const char* name;
        QString path;
        QString expected;
        bool folderAfter;
    };
    const Case cases[] = {
        {"existing folder", root, root, true},
        {"existing file", file, QString(), false}, // a file is in the folder's way
        {"creatable with parents", root + "/a/b/c", root + "/a/b/c", true},
        {"below a file", file + "/sub", QString(), false},
        {"empty", QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ensureDirectory(c.path), c.expected);
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.folderAfter);
    }
}

