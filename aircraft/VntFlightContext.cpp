/*
 * Supplies the default flight context: null panel, sound and HUD objects that a derived context
 * can replace, and default options while no record is set.
 */
#include "aircraft/VntFlightContext.h"

#include "navdata/VntOptions.h"

VntFlightContext::VntFlightContext() = default;
VntFlightContext::~VntFlightContext() = default;

BtkRefPtr<VntInstrumentPanelBase> VntFlightContext::createInstrumentPanel(GngScene* loaderScene)
{
    return BtkRefPtr<VntInstrumentPanelBase>(new VntNullInstrumentPanel(loaderScene));
}

VntAircraftSoundBase* VntFlightContext::createSound()
{
    return new VntNullAircraftSound;
}

VntHudMessages& VntFlightContext::hud()
{
    return nullHud;
}

const VntOptions& VntFlightContext::getOptions() const
{
    // Shared by all contexts and built on first use, so the returned reference stays valid.
    static const VntOptions defaults;
    return options ? *options : defaults;
}
