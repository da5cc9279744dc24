// What every settings page offers the settings dialog: copy the options record into its
// controls before the dialog shows, and back into the record once the user confirms.
#pragma once

class VntOptions;

class ConfigModule
{
public:
    virtual ~ConfigModule() = default;
    virtual void load(VntOptions& options) {}
    virtual void store(VntOptions& options) {}
};
