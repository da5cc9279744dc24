/*
 * Turns a situation's terrain id into a folder path. An absolute path is resolved first and kept
 * only when it is an existing directory below one of the roots. Everything else falls through to a
 * safe name below the data folder's own scenery folder, and that fallback is returned without a
 * check that it exists.
 */
#include "navdata/VntSceneryFolder.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whether the folder is the root's child or deeper, after resolving links and "..".
bool liesBelow(const fs::path& folder, const std::string& root)
{
    if (root.empty())
        return false;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(root), error);
    if (error)
        return false;
    auto part = folder.begin();
    // Comparing whole path parts, not text, keeps /data/scenery2 from passing as lying below
    // /data/scenery.
    for (auto rootPart = base.begin(); rootPart != base.end(); ++rootPart, ++part) {
        if (rootPart->empty() && std::next(rootPart) == base.end())
            break; // a trailing separator
        if (part == folder.end() || *part != *rootPart)
            return false;
    }
    // The root itself leaves no part over and is refused.
    return part != folder.end();
}

} // namespace

std::string sceneryFolderOf(const std::string& terrainId, const std::string& sceneryPath)
{
    const std::string dataRoot = Btk::dataDir + "/scenery";
    if (!terrainId.empty() && terrainId[0] == '/') {
        std::error_code error;
        fs::path folder = fs::weakly_canonical(fs::path(terrainId), error);
        if (folder.filename().empty())
            folder = folder.parent_path(); // a trailing separator
        if (!error && fs::is_directory(folder, error)) {
            bool confined = liesBelow(folder, dataRoot);
            size_t start = 0;
            // An empty entry, as in "a;;b", reaches liesBelow as an empty root and matches
            // nothing.
            while (!confined && start <= sceneryPath.size()) {
                size_t end = sceneryPath.find(';', start);
                if (end == std::string::npos)
                    end = sceneryPath.size();
                confined = liesBelow(folder, sceneryPath.substr(start, end - start));
                start = end + 1;
            }
            if (confined)
                return folder.string();
        }
    }
    return dataRoot + "/" + Btk::safeFileName(terrainId);
}
