/*
 * Creates the concrete display and panel behind the base types the flight code works with, a new
 * object on each call.
 */
#include "instruments/VntInstrumentServices.h"

#include "instruments/VntInstrumentDisplay.h"
#include "instruments/VntInstrumentPanel.h"

std::unique_ptr<VntPanelDisplay> VntInstrumentServices::createPanelDisplay()
{
    return std::make_unique<VntInstrumentDisplay>();
}

BtkRefPtr<VntInstrumentPanelBase> VntInstrumentServices::createInstrumentPanel(GngScene* loaderScene)
{
    return BtkRefPtr<VntInstrumentPanelBase>(new VntInstrumentPanel(loaderScene));
}
