// A private temporary folder for the readers that take a name below a folder (the user
// folder, a scenery folder) rather than a path: made once, removed when the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzUserFolder
{
public:
    static FuzzUserFolder& instance()
    {
        static FuzzUserFolder folder;
        return folder;
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes the bytes to a file below the folder (making its sub-folders); its path.
    std::string write(const std::string& name, const uint8_t* data, size_t size) const
    {
        const std::string full = file(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
        if (FILE* out = fopen(full.c_str(), "wb")) {
            if (size)
                fwrite(data, 1, size, out);
            fclose(out);
        }
        return full;
    }

private:
    FuzzUserFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vt-fuzz-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path_ = made ? made : pattern;
    }
    ~FuzzUserFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path_;
};
