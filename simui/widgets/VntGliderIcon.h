// The glider seen from above, nose towards +y before rotation, drawn in the current colour
// and projection: the aircraft symbol of the map screens (simulator and launcher) and of
// the HUD's wind indicator. Two width units span the wings; it is about one height unit long.
#pragma once

// heading: degrees clockwise on a north-up map.
void drawGliderIcon(float x, float y, float width, float height, float heading);
