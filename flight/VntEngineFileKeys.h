// The keys of an engine file as a table in the order they are tried on each line: which
// field a value goes to, the factor from the file's unit (rpm, degrees) to the field's
// (rad/s, rad), and whether the value as read is fed to the aircraft's digest.
#pragma once

#include "base/BtkCfgFile.h"
#include "flight/VntDigest.h"

#include <cstdint>

struct VntEngineFileKey
{
    const char* name;
    double* number = nullptr;
    double scale = 1.0; // field = value read x scale
    bool* flag = nullptr;
    int32_t* count = nullptr;
    bool digested = true;

    static VntEngineFileKey of(const char* name, double* field, double scale = 1.0)
    {
        VntEngineFileKey key{name};
        key.number = field;
        key.scale = scale;
        return key;
    }
    static VntEngineFileKey of(const char* name, bool* field, bool digested = true)
    {
        VntEngineFileKey key{name};
        key.flag = field;
        key.digested = digested;
        return key;
    }
    static VntEngineFileKey of(const char* name, int32_t* field)
    {
        VntEngineFileKey key{name};
        key.count = field;
        return key;
    }

    // True when the line holds this key; its value is then stored and digested.
    bool take(const char* line, MD5* digest) const
    {
        if (number) {
            double value = 0.0;
            if (!BtkCfgFile::getDouble(line, name, value))
                return false;
            *number = value * scale;
            if (digested)
                Vnt::digestDouble(digest, value);
        } else if (flag) {
            if (!BtkCfgFile::getBool(line, name, *flag))
                return false;
            if (digested)
                Vnt::digestFlag(digest, *flag);
        } else {
            int value = 0;
            if (!BtkCfgFile::getInt(line, name, value))
                return false;
            *count = value;
            if (digested)
                Vnt::digestInt(digest, *count);
        }
        return true;
    }
};
