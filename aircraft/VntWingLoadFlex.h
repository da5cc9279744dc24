// The wing flex of an aircraft that is moved rather than flown (replayed, other players'):
// the load comes from its acceleration along the body's vertical axis instead of from the
// aero and gear forces.
#pragma once

class VntAircraft;

namespace Vnt {

// One step of dt seconds; below 50 km/h true airspeed the load fades and turns over, as
// the wing unloads on the ground. Nothing without a mass model.
void flexWingUnderTrackLoad(VntAircraft& aircraft, double dt);

} // namespace Vnt
