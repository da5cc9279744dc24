/*
 * Builds the path for a pilot's output file and prepares its folder.
 */
#include "aircraft/VntPilotFiles.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"

#include <filesystem>
#include <system_error>

namespace Vnt {

std::string pilotOutputPath(const std::string& name)
{
    const std::string folder = Btk::userDir + "/log";
    std::error_code ignored;
    // This overload reports failure through the error code instead of throwing, and the path is
    // returned either way.
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + Btk::safeFileName(name);
}

} // namespace Vnt
