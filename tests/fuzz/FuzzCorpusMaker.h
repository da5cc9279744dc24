// The frame of a seed writer: "<program> <folder>" makes the folder, lets the writer fill
// it and leaves "corpus.stamp" for the build to see that the seeds are there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

inline int runCorpusMaker(int argc, char** argv, const std::function<bool(const std::string& folder)>& write)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "corpus maker");
        return 1;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !write(folder))
        return 1;
    std::ofstream(folder + "/corpus.stamp") << "written\n";
    return 0;
}
