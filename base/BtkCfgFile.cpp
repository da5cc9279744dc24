/*
 * Hands out a text file one significant line at a time from a stack of open sources. getLine reads
 * from the top of the stack; handleInclude pushes a file there, and at its end getLine drops back
 * to the file that named it. The static getters test the line against a key and convert what
 * follows "=", while the array and block methods may call getLine themselves and so overwrite the
 * caller's buffer. After a read error or a failed include, getLine returns false until open is
 * called again.
 */
#include "base/BtkCfgFile.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLineReader.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

const char* skipBlanks(const char* p)
{
    while (*p && isBlank(*p))
        ++p;
    return p;
}

// Value text of a key line: after the first "=", leading white space skipped; null when
// the key does not match, there is no "=" or nothing follows it.
const char* valueOf(const char* line, const char* key)
{
    if (!BtkCfgFile::matchKey(line, key))
        return nullptr;
    const char* eq = strchr(line, '=');
    if (!eq)
        return nullptr;
    const char* value = skipBlanks(eq + 1);
    return *value ? value : nullptr;
}

// Length of the run at p made up of characters in allowed. The test of p[n] comes first because
// strchr also finds the terminating zero, which would carry the run past the end of the text.
size_t runOf(const char* p, const char* allowed)
{
    size_t n = 0;
    while (p[n] && strchr(allowed, p[n]))
        ++n;
    return n;
}

namespace fs = std::filesystem;

// The file a path names with links and ".." resolved; empty when it does not exist.
std::string canonicalOf(const std::string& path)
{
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? std::string() : canonical.string();
}

// path must be canonical already, since the comparison is on the text of the path parts:
// /data/a/b.cfg against /data gives a/b.cfg, /other/b.cfg gives ../other/b.cfg. Comparing parts
// rather than characters keeps /database from counting as below /data.
bool isBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string root = canonicalOf(folder);
    if (root.empty())
        return false;
    fs::path relative = fs::path(path).lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// These sets just mark where a number's text ends; the conversion decides what it is worth. "1-2"
// is taken as one run, and atoi makes 1 of it.
const char* const intChars = "0123456789+-";
const char* const doubleChars = "0123456789+-.Ee";

} // namespace

BtkCfgFile::BtkCfgFile(const char* path)
{
    open(path);
}

BtkCfgFile::~BtkCfgFile() = default;

void BtkCfgFile::open(const char* path, std::ios_base::openmode mode)
{
    if (is_open())
        close();
    sources_.clear();
    // The stream is null because this object is itself the top-level stream. The canonical path is
    // kept so that an include leading back to this file is recognised.
    sources_.push_back(Source{nullptr, path ? path : "", canonicalOf(path ? path : ""), 0});
    finished_ = false;
    baseDir_ = baseDirOf(path ? path : "");
    readFailed_ = false;
    // Only a regular file opens: a folder, a FIFO or a device would fail, block or never end.
    Btk::openRegularFile(*this, path ? path : "", mode);
}

// "maps/a.cfg" gives "maps" and "a.cfg" gives ".". A backslash counts as the separator only when
// the path has no slash.
std::string BtkCfgFile::baseDirOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        slash = path.rfind('\\');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash);
}

const std::string& BtkCfgFile::currentFile() const
{
    // open pushes the top-level source and getLine does not pop that last one, so there is an
    // entry here even after the end of the input.
    return sources_.back().path;
}

int BtkCfgFile::currentLine() const
{
    return sources_.back().lineNumber;
}

std::string BtkCfgFile::location() const
{
    return currentFile() + ":" + std::to_string(currentLine());
}

void BtkCfgFile::warn(const std::string& message) const
{
    std::cerr << message << "\n  at " << location() << std::endl;
}

// One line of at most limit characters. The rest of a longer line is skipped in chunks
// unread into memory, and a file that runs BtkLineReader::giveUpBytes without a line end
// (a damaged download, a device behind a link) is given up: tooLong is set.
bool BtkCfgFile::readLine(std::istream& in, size_t limit, bool& cut, bool& tooLong)
{
    text_.resize(limit + 1);
    in.getline(&text_[0], static_cast<std::streamsize>(limit + 1));
    auto extracted = static_cast<size_t>(in.gcount());
    // getline sets failbit without eofbit when the buffer fills before a line end; that is the
    // sign of a line longer than limit.
    cut = in.fail() && !in.bad() && !in.eof();
    tooLong = false;
    // Must be noted before the loop below changes the stream state. A last line without a line end
    // sets eofbit, so good() is false for it and nothing is taken off its length.
    bool lineEnd = in.good(); // the line end was extracted with the line
    size_t skipped = extracted;
    char chunk[4096];
    while (cut && in.fail() && !in.bad() && !in.eof()) {
        // With failbit set the next getline would extract nothing, so it is cleared before each
        // chunk. A chunk that reaches the line end leaves the stream good and ends the loop.
        in.clear();
        in.getline(chunk, sizeof chunk);
        skipped += static_cast<size_t>(in.gcount());
        if (skipped > BtkLineReader::giveUpBytes) {
            tooLong = true;
            return false;
        }
    }
    // The long line ended with the file. Dropping failbit but keeping eofbit lets this line be
    // delivered and makes the next read report the end.
    if (cut && in.eof() && !in.bad())
        in.clear(std::ios_base::eofbit);
    // gcount includes the extracted line end: "abc" and its line end count 4, and 3 characters
    // stay.
    text_.resize(extracted - (lineEnd ? 1 : 0));
    return !in.bad() && (extracted > 0 || cut);
}

bool BtkCfgFile::getLine(char* line, int size)
{
    if (size <= 0)
        return false;
    // A call that returns false leaves an empty string in the buffer, not the previous line.
    line[0] = 0;
    std::string& text = text_;
    while (!finished_ && !sources_.empty()) {
        Source& source = sources_.back();
        std::istream& in = source.stream ? static_cast<std::istream&>(*source.stream) : *this;
        bool cut = false;
        bool tooLong = false;
        // The limit is one more than the caller's buffer can hold as text, to leave room for a
        // '\r'. With size 10, nine characters and '\r' are read whole and fit once the '\r' is
        // gone.
        if (!readLine(in, static_cast<size_t>(size), cut, tooLong)) {
            if (tooLong) {
                warn("BtkCfgFile: no line end in " + std::to_string(BtkLineReader::giveUpBytes) + " bytes of " +
                     source.path + ", the rest is ignored");
                logWarning() << "BtkCfgFile: " << source.path << ":" << source.lineNumber + 1 << ": no line end in "
                             << BtkLineReader::giveUpBytes << " bytes, reading stopped";
                readFailed_ = true;
                finished_ = true;
                return false;
            }
            if (in.bad()) {
                warn("BtkCfgFile: read error in " + source.path);
                readFailed_ = true;
                finished_ = true;
                return false;
            }
            // The top-level source stays on the stack at the end, so location() still works for
            // callers' messages.
            if (sources_.size() == 1)
                return false;
            sources_.pop_back(); // back in the including file, after its include line
            continue;
        }
        // Blank, comment and include lines count too, and an overlong line counts once, so the
        // number matches the line in the file.
        ++source.lineNumber;
        if (!text.empty() && text.back() == '\r')
            text.pop_back(); // CRLF files read like LF ones
        const char* start = skipBlanks(text.c_str());
        if (text.empty() || *start == '#')
            continue; // an indented comment is a comment too
        // The character after the word decides: "include = a.cfg" is an include, "include_dir = a"
        // an ordinary line.
        if (strncmp(start, "include", 7) == 0 && (start[7] == 0 || start[7] == '=' || isBlank(start[7]))) {
            if (!handleInclude(text.c_str())) {
                finished_ = true;
                readFailed_ = true;
                return false;
            }
            // The push may have moved the elements of sources_, so the reference source must not
            // be used again; the next pass fetches the new top.
            continue;
        }
        if (cut || static_cast<int>(text.size()) > size - 1) {
            warn("BtkCfgFile: line longer than " + std::to_string(size - 1) +
                 " characters, the rest is ignored");
            text.resize(static_cast<size_t>(size - 1));
        }
        memcpy(line, text.data(), text.size());
        line[text.size()] = 0;
        return true;
    }
    return false;
}

// Only a line whose key is "include" splices a file in: a name such as "Include Hill"
// in a value stays a value.
bool BtkCfgFile::handleInclude(const char* line)
{
    // An include without "=" or without a name after it is an error that ends the whole read, as
    // getLine sets finished_ and readFailed_ when this returns false.
    const char* eq = strchr(line, '=');
    const char* name = eq ? skipBlanks(eq + 1) : "";
    if (!*name) {
        warn("BtkCfgFile: include: missing filename!");
        return false;
    }
    std::cerr << "include " << name << std::endl;
    // A relative name starts from the top-level file's folder even in a nested include: below
    // maps/a.cfg, "b.cfg" in maps/sub/c.cfg means maps/b.cfg.
    std::string path = name[0] == '/' ? std::string(name) : baseDir_ + "/" + name;
    std::string refusal = includeRefusal(path);
    if (!refusal.empty()) {
        std::cerr << "BtkCfgFile: include: " << path << " failed!" << std::endl;
        logWarning() << "BtkCfgFile: include of " << path << " in " << currentFile() << " refused: " << refusal;
        return false;
    }
    auto stream = std::make_unique<std::ifstream>();
    if (!Btk::openRegularFile(*stream, path)) {
        std::cerr << "BtkCfgFile: include: " << path << " failed!" << std::endl;
        logWarning() << "BtkCfgFile: include of " << path << " in " << location() << " failed";
        return false;
    }
    std::cerr << "include path = " << path << std::endl;
    // From here getLine reads the new file to its end before it returns to the line after the
    // include.
    sources_.push_back(Source{std::move(stream), path, canonicalOf(path), 0});
    return true;
}

// Files other people share may include only regular files below the folders this
// reader trusts, in a chain of at most maxIncludeDepth files that names no file twice.
std::string BtkCfgFile::includeRefusal(const std::string& path) const
{
    // The stack holds the files already open, the top-level one counted: with 8 of them a ninth is
    // refused.
    if (sources_.size() >= maxIncludeDepth)
        return "more than " + std::to_string(maxIncludeDepth) + " files in one chain";
    std::string canonical = canonicalOf(path);
    if (canonical.empty())
        return "no such file";
    std::error_code error;
    if (!fs::is_regular_file(canonical, error))
        return "not a regular file";
    // Canonical paths show a file reached through a link or ".." as the same one, which stops a
    // cycle. A file that has ended is off the stack and may be included again.
    for (const Source& source : sources_)
        if (source.canonicalPath == canonical)
            return "already being read";
    // The path is judged after its links are resolved, so a link inside one of these folders that
    // leads elsewhere is refused.
    if (!isBelow(canonical, baseDir_) && !isBelow(canonical, baseDirOf(currentFile())) &&
        !isBelow(canonical, Btk::dataDir) && !isBelow(canonical, Btk::userDir))
        return "outside the file's folder and the data and user folders";
    return std::string();
}

bool BtkCfgFile::matchKey(const char* line, const char* key)
{
    if (!line || !key || !*key)
        return false;
    // Only the first occurrence is tested, and it must start the line or follow a blank: "name"
    // does not match "filename = x".
    const char* hit = strstr(line, key);
    if (!hit)
        return false;
    if (hit != line && !isBlank(hit[-1]))
        return false;
    char after = hit[strlen(key)];
    return after != 0 && isBlank(after);
}

bool BtkCfgFile::getBool(const char* line, const char* key, bool& value)
{
    const char* text = valueOf(line, key);
    if (!text)
        return false;
    // The word ends at the first character that is not a letter, so "true# on" reads as true. Any
    // word but true and false, in either case, returns false and leaves value alone.
    size_t n = 0;
    while (isalpha(static_cast<unsigned char>(text[n])))
        ++n;
    std::string word(text, n);
    if (strcasecmp(word.c_str(), "true") == 0) {
        value = true;
        return true;
    }
    if (strcasecmp(word.c_str(), "false") == 0) {
        value = false;
        return true;
    }
    return false;
}

bool BtkCfgFile::getInt(const char* line, const char* key, int& value)
{
    const char* text = valueOf(line, key);
    if (!text)
        return false;
    // "2700 # rpm" gives 2700 and "12.5" gives 12. Text that starts with no digit or sign gives 0,
    // and the result is still true.
    value = atoi(std::string(text, runOf(text, intChars)).c_str());
    return true;
}

bool BtkCfgFile::getDouble(const char* line, const char* key, double& value)
{
    const char* text = valueOf(line, key);
    if (!text)
        return false;
    // The run cuts off a unit or comment: of "15.5 m" just "15.5" is converted.
    value = stringToDouble(std::string(text, runOf(text, doubleChars)).c_str());
    return true;
}

bool BtkCfgFile::getDouble(const char* line, const char* key, float& value)
{
    // Read into a local first, so value keeps its old content when the key does not match.
    double d = 0;
    if (!getDouble(line, key, d))
        return false;
    value = static_cast<float>(d);
    return true;
}

bool BtkCfgFile::getString(const char* line, const char* key, std::string& value)
{
    const char* text = valueOf(line, key);
    if (!text)
        return false;
    // "Lake Como  # trailing" gives "Lake Como". A value that is nothing but a comment gives an
    // empty string and true.
    size_t n = strcspn(text, "#");
    while (n > 0 && isBlank(text[n - 1]))
        --n;
    value.assign(text, n);
    return true;
}

bool BtkCfgFile::getString(const char* line, const char* key, char* value)
{
    std::string text;
    if (!getString(line, key, text))
        return false;
    memcpy(value, text.c_str(), text.size() + 1);
    return true;
}

bool BtkCfgFile::getIntArray(char* line, const char* key, std::vector<int>& values)
{
    return getArray(line, key, ArrayKind::Int, &values);
}

bool BtkCfgFile::getDoubleArray(char* line, const char* key, std::vector<double>& values)
{
    return getArray(line, key, ArrayKind::Double, &values);
}

bool BtkCfgFile::getStringArray(char* line, const char* key, std::vector<std::string>& values)
{
    return getArray(line, key, ArrayKind::String, &values);
}

// Replaces the text in line, so pointers into the old line no longer mean anything; pos is set
// anew to the first non-blank character.
bool BtkCfgFile::nextArrayLine(char* line, const char** pos)
{
    if (!getLine(line, continuationSize)) {
        std::cerr << "missing end tag for int array in config file" << std::endl;
        std::cerr << "  at " << location() << std::endl;
        return false;
    }
    *pos = skipBlanks(line);
    return **pos != 0;
}

// values must point to the vector type that kind names, as the casts rely on it; the three public
// getters pair them. The vector is emptied once the key matches, so a failure further on can leave
// it with part of the array.
bool BtkCfgFile::getArray(char* line, const char* key, ArrayKind kind, void* values)
{
    if (!matchKey(line, key))
        return false;
    switch (kind) {
    case ArrayKind::Int: static_cast<std::vector<int>*>(values)->clear(); break;
    case ArrayKind::Double: static_cast<std::vector<double>*>(values)->clear(); break;
    case ArrayKind::String: static_cast<std::vector<std::string>*>(values)->clear(); break;
    }
    const char* open = strchr(line, '[');
    if (!open)
        return false;
    const char* pos = skipBlanks(open + 1);
    if ((!*pos || *pos == '#') && !nextArrayLine(line, &pos))
        return false;

    // Each pass takes one element and moves pos behind it. For "[ -8 0 8" followed by "15 ]" it
    // takes -8, 0 and 8, finds the line used up, loads the next, takes 15 and stops at "]".
    while (*pos != ']') {
        size_t n = 0;
        switch (kind) {
        case ArrayKind::Int:
            n = runOf(pos, intChars);
            if (n)
                static_cast<std::vector<int>*>(values)->push_back(atoi(std::string(pos, n).c_str()));
            break;
        case ArrayKind::Double:
            n = runOf(pos, doubleChars);
            if (n)
                static_cast<std::vector<double>*>(values)->push_back(stringToDouble(std::string(pos, n).c_str()));
            break;
        case ArrayKind::String: {
            auto* strings = static_cast<std::vector<std::string>*>(values);
            if (*pos == '"') {
                const char* end = strchr(pos + 1, '"');
                // Without a closing quote the string runs to the end of the line. For "North
                // Ridge" in quotes len is 11 and n is 13, both quotes included.
                size_t len = end ? static_cast<size_t>(end - pos - 1) : strlen(pos + 1);
                strings->emplace_back(pos + 1, len);
                n = len + 1 + (end ? 1 : 0);
            } else {
                // An unquoted string ends at a blank alone, so the closing "]" needs a blank
                // before it.
                while (pos[n] && !isBlank(pos[n]))
                    ++n;
                strings->emplace_back(pos, n);
            }
            break;
        }
        }
        // No element starts here, as at the comma in "[ 1, 2 ]" of a number array. Going on would
        // leave pos in place and loop for ever.
        if (n == 0) {
            warn(std::string("BtkCfgFile: unexpected text in array ") + key + ": " + pos);
            return false;
        }
        pos = skipBlanks(pos + n);
        if ((!*pos || *pos == '#') && !nextArrayLine(line, &pos))
            return false;
    }
    return true;
}

bool BtkCfgFile::isBlock(char* line, const char* key)
{
    // A block key may also stand alone on its line, with "{" on the next.
    const char* start = skipBlanks(line);
    size_t keyLength = strlen(key);
    // matchKey wants a blank after the key, so a key that ends its line has to be recognised here.
    bool alone = strncmp(start, key, keyLength) == 0 && !*skipBlanks(start + keyLength);
    if (!alone && !matchKey(line, key))
        return false;
    if (strchr(line, '{'))
        return true;
    // The next line replaces the key line in the buffer whatever the result, so the caller cannot
    // test the old line against another key afterwards.
    if (!getLine(line, continuationSize))
        return false;
    return *skipBlanks(line) == '{';
}

bool BtkCfgFile::isBlockEnd(const char* line)
{
    return strchr(line, '}') != nullptr;
}
