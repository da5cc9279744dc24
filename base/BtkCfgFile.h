// Reader of the one line-based text syntax of the system's data files. It hands the
// caller one significant line at a time; the caller tests it against its keys with the
// typed getters. A short example of the syntax:
//
//   # comment
//     # comment too: the first non-blank character counts
//   name = Lake Como        # trailing comment, cut from strings
//   wing_area = 15.5
//   flaps = [ -8 0 8
//             15 ]          # arrays may run over several lines
//   labels = [ "North Ridge" south ]
//   engine {                # blocks; "{" may also stand alone on the next line
//     rpm_max = 2700
//   }
//   include = common.cfg    # spliced in, resolved against the top-level file's folder
//
// An include names a regular file below the top-level or the including file's folder or
// below the data or user folder; at most 8 files in a chain, none twice. A refused or
// missing include ends the read with readFailed().
//
// A key matches only when followed by white space: "key=3" does not match "key".
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class BtkCfgFile : public std::ifstream
{
public:
    // Only a regular file opens (links followed): a folder, a FIFO or a device leaves the
    // stream in the failed state, as for a missing file, without blocking.
    explicit BtkCfgFile(const char* path);
    explicit BtkCfgFile(const std::string& path) : BtkCfgFile(path.c_str()) {}
    ~BtkCfgFile() override;

    void open(const char* path, std::ios_base::openmode mode = std::ios_base::in);

    // The next significant line (not empty, not a "#" comment, not an include) of the
    // whole input, at most size - 1 characters; the rest of a longer line is skipped. False
    // at the end, after a failed include and when a file runs a few MB without a line end.
    bool getLine(char* line, int size);

    // True when getLine stopped on a read error or a failed include rather than at the end:
    // a reader must not take the values it got so far for the whole file.
    bool readFailed() const { return readFailed_; }

    static bool matchKey(const char* line, const char* key);

    static bool getBool(const char* line, const char* key, bool& value);
    static bool getInt(const char* line, const char* key, int& value);
    static bool getDouble(const char* line, const char* key, double& value);
    static bool getDouble(const char* line, const char* key, float& value);
    // The buffer holds at least as many bytes as the line it came from.
    static bool getString(const char* line, const char* key, char* value);
    static bool getString(const char* line, const char* key, std::string& value);

    // Array getters read continuation lines into the line buffer (at least 512 bytes).
    bool getIntArray(char* line, const char* key, std::vector<int>& values);
    bool getDoubleArray(char* line, const char* key, std::vector<double>& values);
    bool getStringArray(char* line, const char* key, std::vector<std::string>& values);

    // A block key with "{" on its line or alone on the next (that line is consumed).
    bool isBlock(char* line, const char* key);
    static bool isBlockEnd(const char* line);

    // Where the last line came from, for callers' messages ("file:line").
    const std::string& currentFile() const;
    int currentLine() const;
    std::string location() const;
    const std::string& baseDirectory() const { return baseDir_; }

    static constexpr int continuationSize = 512;
    // Files in one include chain, the top-level file counted.
    static constexpr size_t maxIncludeDepth = 8;

private:
    struct Source
    {
        std::unique_ptr<std::ifstream> stream; // null for the top-level file (this)
        std::string path;
        std::string canonicalPath; // empty when it could not be resolved
        int lineNumber = 0;
    };

    enum class ArrayKind { Int, Double, String };
    bool getArray(char* line, const char* key, ArrayKind kind, void* values);
    bool nextArrayLine(char* line, const char** pos);
    bool handleInclude(const char* line);
    std::string includeRefusal(const std::string& path) const;
    bool readLine(std::istream& in, size_t limit, bool& cut, bool& tooLong);
    void warn(const std::string& message) const;
    static std::string baseDirOf(const std::string& path);

    std::vector<Source> sources_; // top-level first, innermost include last
    bool finished_ = false;
    bool readFailed_ = false;
    std::string text_; // the line being read, kept so that its buffer is reused
    std::string baseDir_;
};
