/*
 * Hands an owner pointer a log file name that no other owner holds. claim and release share one
 * static table under one mutex. The helper taken reads that table without locking, so its caller
 * must already hold the mutex.
 */
#include "aircraft/VntLogNames.h"

#include <cctype>

std::mutex VntLogNames::mutex;
std::unordered_map<const void*, VntLogNames::Entry> VntLogNames::names;

std::string VntLogNames::baseName(const std::string& competitionId)
{
    std::string id;
    for (unsigned char c : competitionId) {
        if (std::isspace(c))
            continue;
        if (id.size() == maxIdLength)
            break;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        id += keep ? static_cast<char>(c) : '_';
    }
    return "flight_" + id;
}

bool VntLogNames::taken(const std::string& name, const void* except)
{
    for (const auto& entry : names)
        if (entry.first != except && entry.second.name == name)
            return true;
    return false;
}

std::string VntLogNames::claim(const void* owner, const std::string& competitionId)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::string base = baseName(competitionId);
    auto held = names.find(owner);
    if (held != names.end() && held->second.base == base)
        return held->second.name;
    std::string name = base;
    // The owner's own entry is skipped, so it doesn't block itself when its id changes. If others
    // hold flight_AB and flight_AB_2, the loop stops at flight_AB_3.
    for (int n = 2; taken(name, owner); ++n)
        name = base + "_" + std::to_string(n);
    names[owner] = Entry{base, name};
    return name;
}

void VntLogNames::release(const void* owner)
{
    std::lock_guard<std::mutex> lock(mutex);
    names.erase(owner);
}
