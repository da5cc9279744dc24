// What the GL tests of the demo flight with its real instrument panel share: the services
// that build the panel and a flight screen whose wall clock the test moves, beside the
// demo flight's setting and start.
#pragma once

#include "sim/ClockedFlight.h"
#include "sim/DemoFlightSetting.h"
#include "sim/FlightModuleFakes.h"

#include "base/BtkApplicationPaths.h"
#include "instruments/VntInstrumentDisplay.h"
#include "instruments/VntInstrumentPanel.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"

#include "InstrumentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

struct InstrumentFakeServices : FakeServices
{
    BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* scene) override
    {
        return BtkRefPtr<VntInstrumentPanelBase>(new VntInstrumentPanel(scene));
    }
    std::unique_ptr<VntPanelDisplay> createPanelDisplay() override { return std::make_unique<VntInstrumentDisplay>(); }
};

