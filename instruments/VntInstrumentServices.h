// The flight services with the cockpit instruments in: aircraft get real instrument
// panels and the flight screen draws and picks their docked instruments. Everything else
// comes from the services it is given (the null ones by default).
#pragma once

#include "sim/VntFlightServices.h"

class VntInstrumentServices : public VntFlightServices
{
public:
    std::unique_ptr<VntPanelDisplay> createPanelDisplay() override;
    BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* loaderScene) override;
};
