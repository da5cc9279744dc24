// VntPmAeroModel::layoutWing: a "wing" block cut into trapezoidal wing panels at every
// station, control-zone boundary and spoiler edge, each mirrored to the other side.
#include "flight/VntPmAeroModel.h"
#include "flight/VntPositiveValue.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntPmWingPanel.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double degree = M_PI / 180.0;

// The control values of one zone, in the order of the block's ctrl_ keys.
enum Control {
    // These values index controlKeys, WingBlock::controls and the labels in logControlArrays, so
    // all of them must keep this order. A new value needs a string in both tables, or its slot
    // there is a null pointer. Placed between FlapNeg and DiffPos, it would also be missed by the
    // log, whose two loops split there.
    DeltaMax, DeltaMin, Neutral, AileronMix, AileronDelta, ElevatorMix, BrakeMix, RudderMix, ThrottleMix,
    FlapMix, FlapPos, FlapNeg, DiffPos, DiffNeg, ControlCount
};

const char* const controlKeys[ControlCount] = {
    "ctrl_delta_max",   "ctrl_delta_min",  "ctrl_neutral",   "ctrl_aileron_mix", "ctrl_aileron_delta",
    "ctrl_elevator_mix", "ctrl_brake_mix", "ctrl_rudder_mix", "ctrl_throttle_mix", "ctrl_flap_mix",
    "ctrl_flap_pos",    "ctrl_flap_neg",   "ctrl_diff_pos",  "ctrl_diff_neg"};

// y, x, chord, dihedral, alpha and airfoil run in parallel, one entry per station; layoutWing
// indexes them together once checkWingBlock has found their lengths equal.
struct WingBlock
{
    std::string name;
    BtkVec3d position;
    // Angles are in degrees. A panel takes its dihedral and airfoil from the station at the inner
    // end of its section, so the last station's dihedral shapes no panel.
    std::vector<double> y, x, chord, dihedral, alpha;
    std::vector<std::string> airfoil;
    // Boundaries, not zones: 1, 3, 5 gives zone 0 from 1 to 3 and zone 1 from 3 to 5.
    std::vector<double> controlY;
    // One array per control, indexed by zone. A short array is accepted, and the zones it does not
    // reach get 0.
    std::vector<double> controls[ControlCount];
    std::vector<int> flapCtrl;
    // Set only by a spoiler_y_inner line; without one, the other spoiler values are read but have
    // no effect.
    bool spoiler = false;
    double spoilerInner = 0.0, spoilerOuter = 0.0, spoilerHeight = 0.0, spoilerLiftdest = 0.0, spoilerCd = 0.0;
    bool mirror = true;
};

// Reads the block up to its "}"; false when the file ends first.
bool readWingBlock(BtkCfgFile& file, WingBlock& wing)
{
    char line[512];
    std::vector<double> values;
    while (file.getLine(line, sizeof line)) {
        if (BtkCfgFile::isBlockEnd(line))
            return true;
        bool matched = true;
        // An empty branch means the call has already stored the value, and the branches after it
        // are not tried for this line.
        if (BtkCfgFile::getString(line, "name", wing.name)) {
        } else if (BtkCfgFile::matchKey(line, "position")) {
            if (file.getDoubleArray(line, "position", values) && values.size() == 3)
                wing.position = {values[0], values[1], values[2]};
            else
                std::fprintf(stderr, "Wing posititon syntax error\n");
        } else if (file.getDoubleArray(line, "geom_y", wing.y)) {
        } else if (file.getDoubleArray(line, "geom_x", wing.x)) {
        } else if (file.getDoubleArray(line, "geom_chord", wing.chord)) {
        } else if (file.getDoubleArray(line, "geom_dihedral", wing.dihedral)) {
        } else if (file.getDoubleArray(line, "geom_alpha", wing.alpha)) {
        } else if (file.getStringArray(line, "geom_airfoil", wing.airfoil)) {
        } else if (file.getDoubleArray(line, "ctrl_y", wing.controlY)) {
        } else {
            matched = false;
        }
        for (int c = 0; !matched && c < ControlCount; ++c)
            matched = file.getDoubleArray(line, controlKeys[c], wing.controls[c]);
        if (matched) {
        } else if (file.getIntArray(line, "ctrl_flap_ctrl", wing.flapCtrl)) {
        } else if (file.getDoubleArray(line, "ctrl_diff", wing.controls[DiffPos])) {
        } else if (BtkCfgFile::getDouble(line, "spoiler_y_inner", wing.spoilerInner)) {
            wing.spoiler = true;
        } else if (BtkCfgFile::getDouble(line, "spoiler_y_outer", wing.spoilerOuter)) {
        } else if (BtkCfgFile::getDouble(line, "spoiler_height", wing.spoilerHeight)) {
        } else if (BtkCfgFile::getDouble(line, "spoiler_liftdest", wing.spoilerLiftdest)) {
        } else if (BtkCfgFile::getDouble(line, "spoiler_cd", wing.spoilerCd)) {
        } else {
            // A line that matches no key also ends up here and is skipped without a message.
            BtkCfgFile::getBool(line, "mirror", wing.mirror);
        }
    }
    return false;
}

// The checks of the block; false after a debug line naming the fault.
bool checkWingBlock(const WingBlock& wing)
{
    const size_t n = wing.y.size();
    const struct
    {
        size_t count;
        const char* message;
    } counts[] = {
        {wing.x.size(), "Error: x position array has not same number of elements as y position array"},
        {wing.chord.size(), "Error: chord array has not same number of elements as y position array"},
        {wing.dihedral.size(), "Error: dihedral array has not same number of elements as y position array"},
        {wing.alpha.size(), "Error: alpha array has not same number of elements as y position array"},
        {wing.airfoil.size(), "Error: airfoil array has not same number of elements as y position array"},
    };
    for (const auto& check : counts) {
        // A missing key leaves its array empty and fails here, unless geom_y is missing as well;
        // then n is 0 and the station count below refuses the block.
        if (check.count != n) {
            logDebug() << check.message;
            return false;
        }
    }
    if (wing.spoiler && wing.spoilerInner > wing.spoilerOuter) {
        logDebug() << "Error: spoiler definition, spoiler_y_outer < spoiler_y_inner";
        return false;
    }
    // Beyond these the layout would index outside its arrays or make panels of negative span.
    if (n < 2) {
        logDebug() << "Error: a wing needs at least two stations";
        return false;
    }
    for (size_t i = 1; i < n; ++i) {
        // Equal neighbours pass. They let chord, x or airfoil jump at one y, and the layout drops
        // the panel between them because it has no area.
        if (wing.y[i] < wing.y[i - 1]) {
            logDebug() << "Error: geom_y stations must ascend";
            return false;
        }
    }
    // front() and back() need the station count checked above. A boundary inside the root would
    // cut the first panel backwards: with stations from 0 and a boundary at -1, it would run from
    // 0 to -1.
    for (size_t j = 0; j < wing.controlY.size(); ++j) {
        if (wing.controlY[j] < wing.y.front() || wing.controlY[j] > wing.y.back() ||
            (j > 0 && !(wing.controlY[j] > wing.controlY[j - 1]))) {
            logDebug() << "Error: ctrl_y boundaries must ascend within the stations";
            return false;
        }
    }
    if (wing.spoiler && (wing.spoilerInner < wing.y.front() || wing.spoilerOuter > wing.y.back())) {
        logDebug() << "Error: spoiler edges must lie within the stations";
        return false;
    }
    return true;
}

// A wing of no span or a station of no chord would give panels of no area, which the
// panels' loads divide by.
bool checkWingSize(const std::string& fileName, const WingBlock& wing)
{
    // This check runs before checkWingBlock, so y may still be empty here, and front() and back()
    // need an element.
    if (wing.y.size() < 2)
        return true; // the block's own check refuses it
    if (!Vnt::checkPositive(fileName, "geom_y (span)", wing.y.back() - wing.y.front()))
        return false;
    for (double chord : wing.chord)
        if (!Vnt::checkPositive(fileName, "geom_chord", chord))
            return false;
    return true;
}

void logControlArrays(const WingBlock& wing)
{
    static const char* const labels[ControlCount] = {
        "ctrl_delta_max = ",   "ctrl_delta_min = ",  "ctrl_neutral = ",     "ctrl_aileron_mix = ",
        "ctrl_aileron_delta = ", "ctrl_elevator_mix = ", "ctrl_brake_mix = ", "ctrl_rudder_mix = ",
        "ctrl_throttle_mix = ", "ctrl_flap_mix = ",   "ctrl_flap_pos = ",    "ctrl_flap_neg = ",
        "ctrl_diff_pos = ",    "ctrl_diff_neg = "};
    for (int c = 0; c <= FlapNeg; ++c)
        for (double value : wing.controls[c])
            logDebug() << labels[c] << value;
    for (int value : wing.flapCtrl)
        logDebug() << "ctrl_flap_ctrl = " << value;
    for (int c = DiffPos; c < ControlCount; ++c)
        for (double value : wing.controls[c])
            logDebug() << labels[c] << value;
}

// One edge of a panel: spanwise position, leading edge x, chord and incidence (deg).
struct Edge
{
    double y, x, chord, alpha;
};

} // namespace

// Walks from root to tip with station index i and boundary index c. Each panel ends at the nearest
// of the next station, control boundary and spoiler edge, and its outer edge becomes the next
// panel's inner edge. Stations 0 and 5, boundaries 2 and 4 and a spoiler from 1 to 3 give panels
// 0-1, 1-2, 2-3, 3-4 and 4-5. Every refusal comes before the first push, so a false return leaves
// panels unchanged. The airfoils must be known before the wing is read.
bool VntPmAeroModel::layoutWing(BtkCfgFile& file)
{
    logDebug() << "---";
    logDebug() << "Wing auto-panel layout starting:";
    WingBlock wing;
    // A block cut off by the end of the file is dropped as if it had not been there.
    if (!readWingBlock(file, wing))
        return true;
    logDebug() << "Wing name: " << wing.name;
    logDebug() << "---";
    if (!checkWingSize(file.currentFile(), wing) || !checkWingBlock(wing))
        return false;
    for (const std::string& airfoilName : wing.airfoil) {
        if (!findAirfoil(airfoilName)) {
            logError() << "Error: couldn't find airfoil: '" << airfoilName << "' for wing '" << wing.name << "'";
            return false;
        }
    }
    logControlArrays(wing);

    const std::vector<double>& Y = wing.y;
    const std::vector<double>& CY = wing.controlY;
    const size_t n = Y.size(), m = CY.size();
    size_t i = 0, c = 0;
    bool first = true, inSpoiler = false, pastSpoiler = false, advance = false, last = false;
    Edge inner{}, outer{};
    // zAcc is the height gained through dihedral from the root to the current inner edge.
    double zAcc = 0.0, areaSum = 0.0, spanSum = 0.0;
    int count = 0;
    auto station = [&wing](size_t k) { return Edge{wing.y[k], wing.x[k], wing.chord[k], wing.alpha[k]}; };

    while (!last) {
        logDebug() << "Wing panel";
        if (first) {
            inner = station(i);
            if (wing.spoiler && wing.spoilerInner == Y[i])
                inSpoiler = true;
            first = false;
        } else {
            inner = outer;
        }
        // The boundary that ended the previous panel counts as passed only now, so that panel
        // still got the zone on its inner side.
        if (advance)
            ++c;
        double yOut = Y[i + 1];
        // The test is strict, so a boundary lying on a station does not cut the panel that ends
        // there. The next panel, if there is one, is cut at its own inner edge instead; it has no
        // area and only moves c on.
        bool cut = c < m && Y[i + 1] > CY[c];
        if (cut)
            yOut = CY[c];
        bool spoilerCut = false;
        if (wing.spoiler) {
            if (!inSpoiler && yOut >= wing.spoilerInner) {
                // The spoiler edge comes before the control boundary, so the boundary is left for
                // a later panel. When the two coincide, cut stays true and one panel end serves
                // both.
                if (yOut > wing.spoilerInner)
                    cut = false;
                inSpoiler = spoilerCut = true;
                yOut = wing.spoilerInner;
            } else if (inSpoiler && !pastSpoiler && yOut >= wing.spoilerOuter) {
                if (yOut > wing.spoilerOuter)
                    cut = false;
                pastSpoiler = spoilerCut = true;
                yOut = wing.spoilerOuter;
            }
        }
        if (cut || spoilerCut) {
            // Two equal stations make a zero-area panel; keep its outer edge finite.
            const double t = Y[i + 1] > Y[i] ? (yOut - Y[i]) / (Y[i + 1] - Y[i]) : 0.0;
            // Interpolating between the stations, not from inner, keeps repeated cuts of one
            // section on the same straight edges.
            const Edge a = station(i), b = station(i + 1);
            outer = {yOut, a.x + (b.x - a.x) * t, a.chord + (b.chord - a.chord) * t, a.alpha + (b.alpha - a.alpha) * t};
        } else {
            outer = station(i + 1);
        }
        // Boundaries and spoiler edges have already cut the span, so a panel with area lies wholly
        // inside or outside a zone, and testing its two ends is enough.
        const bool hasControls = m > 1 && inner.y >= CY[0] && CY[m - 1] >= outer.y;
        const bool hasSpoiler = wing.spoiler && inner.y >= wing.spoilerInner && wing.spoilerOuter >= outer.y;

        const double dy = outer.y - inner.y;
        // The reference point shifts towards the wider edge: equal chords give 0.5, while chords
        // of 2 and 1 give 1/3 of the way out.
        const double k = outer.chord / (inner.chord + outer.chord);
        const double gamma = wing.dihedral[i] * degree;
        // The rise adds up along the span: 10 degrees over 2 m gives about 0.35 m, which a flat
        // panel further out keeps. It is subtracted from z, so positive dihedral makes z smaller.
        const double zOut = zAcc + std::tan(gamma) * dy;
        const double area = dy * (inner.chord + outer.chord) / 2.0;
        const double meanChord = (inner.chord + outer.chord) / 2.0;
        const double span = std::fabs(dy);
        const double incidence = (inner.alpha + (outer.alpha - inner.alpha) * k) * degree;
        const BtkVec3d position{
            wing.position.x + inner.x + (outer.x - inner.x) * k -
                (0.25 * inner.chord + 0.25 * (inner.chord - outer.chord) * k),
            wing.position.y + inner.y + dy * k, wing.position.z - zAcc - (zOut - zAcc) * k};
        logDebug() << "       pos = " << position.x << " " << position.y << " " << position.z;
        logDebug() << "      area = " << area;
        logDebug() << "     alpha = " << incidence / degree;
        logDebug() << "     gamma = " << wing.dihedral[i];
        logDebug() << " meanchord = " << meanChord;
        logDebug() << "      span = " << span;
        logDebug() << "   airfoil = " << wing.airfoil[i];
        VntPmAirfoil* airfoil = findAirfoil(wing.airfoil[i]);

        double values[ControlCount] = {};
        int flapCtrl = 0;
        if (hasControls) {
            logDebug() << " Panel has controls";
            // c is still 0 on a zero-area panel that starts on the first boundary. The zone is
            // then -1, and the guards below keep it from indexing.
            const long zone = static_cast<long>(c) - 1;
            for (int v = 0; v < ControlCount; ++v)
                if (zone >= 0 && static_cast<size_t>(zone) < wing.controls[v].size())
                    values[v] = wing.controls[v][zone];
            if (zone >= 0 && static_cast<size_t>(zone) < wing.flapCtrl.size())
                flapCtrl = wing.flapCtrl[zone];
            logDebug() << "Ctrl index = " << c << " delta_max = " << values[DeltaMax] << " delta_min = "
                       << values[DeltaMin] << " delta_neutral = " << values[Neutral]
                       << " aileron_mix = " << values[AileronMix] << " aileron_delta = " << values[AileronDelta]
                       << " flap_pos = " << values[FlapPos] << " flap_neg = " << values[FlapNeg]
                       << " flap_ctrl = " << flapCtrl << " diff_pos = " << values[DiffPos]
                       << " diff_neg = " << values[DiffNeg] << " elevator_mix = " << values[ElevatorMix]
                       << " spoiler_mix = " << values[BrakeMix] << " rudder_mix = " << values[RudderMix]
                       << " throttle_mix = " << values[ThrottleMix] << " flap_mix = " << values[FlapMix];
        }
        int32_t brakeOn = 0;
        double brakeSurface = 0.0, brakeHeight = 0.0, brakeLiftdest = 0.0, brakeCd = 0.0;
        if (hasSpoiler) {
            logDebug() << " Panel has spoiler";
            brakeOn = 1;
            brakeHeight = wing.spoilerHeight;
            brakeSurface = wing.spoilerHeight * dy;
            brakeLiftdest = wing.spoilerLiftdest;
            brakeCd = wing.spoilerCd;
        }

        // The indices move before the zero-area test, whose continue would otherwise repeat the
        // same panel for ever. After a spoiler cut i stays, since the section goes on. If that
        // edge lay on station i + 1, the next pass makes a panel of no area and then moves i.
        if (cut) {
            advance = true;
        } else {
            advance = false;
            if (!spoilerCut)
                ++i;
            // Each pass reads station i + 1, so the walk must stop once i reaches the last
            // station.
            last = i >= n - 1;
        }
        zAcc = zOut;

        if (area == 0.0) {
            logDebug() << "Panel has zero area, will be ignored. ";
            logDebug() << "---";
            continue;
        }
        const int sides = wing.mirror ? 2 : 1;
        count += sides;
        areaSum += sides * area;
        spanSum += sides * span;
        logDebug() << "---";
        auto makePanel = [&](const BtkVec3d& at, double panelDihedral, double aileronMix, double rudderMix) {
            auto panel = std::make_unique<VntPmWingPanel>(
                at, area, incidence, 0.0, panelDihedral, meanChord, values[DeltaMax], values[DeltaMin],
                values[Neutral], aileronMix, values[AileronDelta], values[FlapPos], values[FlapNeg], flapCtrl,
                values[DiffPos], values[DiffNeg], values[ElevatorMix], values[BrakeMix], rudderMix,
                values[ThrottleMix], values[FlapMix], brakeOn, brakeSurface, brakeHeight, brakeLiftdest, brakeCd, 0,
                airfoil);
            panel->updateOrientation();
            panels.push_back(std::move(panel));
        };
        // A negative angle tilts the panel's y axis towards smaller z, in step with the rise in
        // its position.
        makePanel(position, -gamma, -values[AileronMix], values[RudderMix]);
        // The mirror negates all of y, the block's own offset included, and flips the signs of
        // dihedral, aileron mix and rudder mix. The remaining mixes keep their sign, so they act
        // alike on both sides.
        if (wing.mirror)
            makePanel({position.x, -position.y, position.z}, gamma, values[AileronMix], -values[RudderMix]);
    }
    logDebug() << "*** Wing generated:";
    logDebug() << "            Area = " << areaSum << " m²";
    logDebug() << "            Span = " << spanSum << " m";
    // With mirror on, both sums cover both sides: halves of 5 m by 1 m give 10 m of span, 10 m²
    // and a ratio of 10.
    logDebug() << "    Aspect ratio = " << (areaSum > 0.0 ? spanSum * spanSum / areaSum : 0.0);
    logDebug() << "Number of panels = " << count;
    return true;
}
