// Style-sheet rules that several launcher pages share, so that one control looks the same
// on every dark page.
#pragma once

namespace LauncherStyle {
// Check boxes on a dark page: a light-bordered square on #333 that fills with the accent
// colour when checked, so that both states show.
extern const char* const checkBoxes;
// Horizontal sliders: a #555 groove filled with the accent colour up to a light round handle,
// so that the groove shows on black and #222 alike.
extern const char* const sliders;
} // namespace LauncherStyle
