// File names of the flight logs and IGC files of a flight's other aircraft. They come from
// competition ids, which an IGC header or a peer may set: each id is reduced to a safe set
// of characters (no separators, so the name stays in the log folder), and names are kept
// unique among the aircraft alive, so two aircraft with one id, or with none, never write
// one file. The same aircraft in the same order get the same names again on a resume.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

class VntLogNames
{
public:
    // "flight_" and the id without white space, letters, digits, "-" and "_" kept, others
    // as "_", at most maxIdLength characters; "_2", "_3" ... when another owner holds it.
    // An owner asking again for the same id keeps its name.
    static std::string claim(const void* owner, const std::string& competitionId);
    static void release(const void* owner);

    static constexpr size_t maxIdLength = 32;

private:
    static std::mutex mutex;
    struct Entry
    {
        std::string base; // from the id
        std::string name; // the base, or with its number
    };
    static std::unordered_map<const void*, Entry> names;
    static std::string baseName(const std::string& competitionId);
    static bool taken(const std::string& name, const void* except);
};
