// The folder of the scenery a situation names. The launcher writes the scenery's folder
// path as "terrainId"; older files and hand-written ones give a plain folder name below the
// data folder's "scenery". A path is taken only when it lies below one of the scenery roots,
// so a situation file cannot point the programs at any other folder.
#pragma once

#include <string>

// sceneryPath: the options' "scenery_path" (roots joined by ";"); the data folder's
// "scenery" is always a root. A name or a path outside the roots becomes a safe folder name
// below the data folder's "scenery".
std::string sceneryFolderOf(const std::string& terrainId, const std::string& sceneryPath);
