// The simulator's context installed for as long as it lives, as the program installs it:
// the aircraft then read the flight screen's clock and time factor.
#pragma once

#include "sim/VntSimContext.h"

struct InstalledSimContext
{
    InstalledSimContext() { BtkSimContext::install(&context); }
    ~InstalledSimContext() { BtkSimContext::install(nullptr); }
    InstalledSimContext(const InstalledSimContext&) = delete;
    InstalledSimContext& operator=(const InstalledSimContext&) = delete;

    VntSimContext context;
};
