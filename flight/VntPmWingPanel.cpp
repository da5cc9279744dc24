/*
 * Reads wing panels and computes, step by step, the force and moment of each. compute() gets the
 * deflection from mixDeflection(), looks up the airfoil with it, corrects the coefficients, then
 * alters the lift and drag in newtons for flutter, buffet and brakes before turning them into body
 * axes. The order matters, since each later effect scales the lift left by the earlier ones.
 * checkStrength() comes last and may set broken here and on dependent panels, which changes how
 * their next compute() forms the force. Local flow, angles and axes come from inherited fields
 * that must be current before the call.
 */
#include "flight/VntPmWingPanel.h"
#include "flight/VntPositiveValue.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntDigest.h"
#include "flight/VntPmAeroModel.h"
#include "flight/VntPmAirfoil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double degree = M_PI / 180.0;

// Inputs of a panel on an aircraft that has no controls record: everything neutral.
const VntAircraftControls& neutralControls()
{
    static const VntAircraftControls neutral;
    return neutral;
}

double clampUnit(double value)
{
    return value > 1.0 ? 1.0 : (value < -1.0 ? -1.0 : value);
}

} // namespace

VntPmWingPanel::VntPmWingPanel()
{
    // Stands in read()'s error messages until the block's name line has been reached.
    name = "(wing panel)";
    meanChord = 1.0;
    // The other constructor uses 1.0, so the two kinds of panel filter the same load differently.
    loadFilter.tau = 0.5;
}

VntPmWingPanel::VntPmWingPanel(const BtkVec3d& panelPosition, double panelArea, double panelIncidence,
                               double panelSweep, double panelDihedral, double chord, double deltaMaxValue,
                               double deltaMinValue, double deltaNeutralValue, double aileronMixValue,
                               double aileronDeltaValue, double flapPosValue, double flapNegValue,
                               int32_t flapCtrlValue, double diffPosValue, double diffNegValue,
                               double elevatorMixValue, double brakeMixValue, double rudderMixValue,
                               double throttleMixValue, double flapMixValue, int32_t brakeOnValue,
                               double brakeSurfaceValue, double brakeHeightValue, double brakeLiftdestValue,
                               double brakeCdValue, int32_t brakeSuperpValue, VntPmAirfoil* panelAirfoil)
    : area(panelArea), deltaMax(deltaMaxValue), deltaMin(deltaMinValue), deltaNeutral(deltaNeutralValue),
      aileronMix(aileronMixValue), aileronDelta(aileronDeltaValue), flapPos(flapPosValue), flapNeg(flapNegValue),
      flapCtrl(flapCtrlValue), diffPos(diffPosValue), diffNeg(diffNegValue), elevatorMix(elevatorMixValue),
      brakeMix(brakeMixValue), rudderMix(rudderMixValue), throttleMix(throttleMixValue), flapMix(flapMixValue),
      brakeOn(brakeOnValue), brakeSurface(brakeSurfaceValue), brakeHeight(brakeHeightValue),
      brakeLiftdest(brakeLiftdestValue), brakeCd(brakeCdValue), brakeSuperp(brakeSuperpValue), airfoil(panelAirfoil)
{
    position = panelPosition;
    incidence = panelIncidence;
    sweep = panelSweep;
    dihedral = panelDihedral;
    meanChord = chord;
    loadFilter.tau = 1.0;
}

bool VntPmWingPanel::read(BtkCfgFile& file, VntPmAeroModel* model, MD5* digest)
{
    // Plain numbers in the order they are tried, each digested as read.
    const struct
    {
        const char* key;
        double* field;
    } numbers[] = {
        {"area", &area},
        {"meanchord", &meanChord},
    };
    // The entry with a null field, aileron_diff, sets both diffPos and diffNeg. A diff_pos or
    // diff_neg line after it overrides one of them; before it, it is overwritten.
    const struct
    {
        const char* key;
        double* field;
    } controlNumbers[] = {
        {"delta_max", &deltaMax},         {"delta_min", &deltaMin},         {"delta_neutral", &deltaNeutral},
        {"aileron_mix", &aileronMix},     {"aileron_delta", &aileronDelta}, {"flap_pos", &flapPos},
        {"flap_neg", &flapNeg},           {"aileron_diff", nullptr},        {"diff_pos", &diffPos},
        {"diff_neg", &diffNeg},           {"elevator_mix", &elevatorMix},   {"brake_mix", &brakeMix},
        {"rudder_mix", &rudderMix},       {"throttle_mix", &throttleMix},   {"flap_mix", &flapMix},
    };
    const struct
    {
        const char* key;
        double* field;
    } angles[] = {{"alpha", &incidence}, {"dihedral", &dihedral}, {"sweep", &sweep}};

    char line[512];
    std::vector<double> vector;
    while (file.getLine(line, sizeof line)) {
        if (BtkCfgFile::isBlockEnd(line)) {
            // Required values are checked at the closing bracket because the keys may come in any
            // order.
            if (!airfoil) {
                logPrintf(LOG_ERROR, "Error: wing panel '%s' names no airfoil", name.c_str());
                return false;
            }
            // its load divides by the area
            if (!Vnt::checkPositive(file.currentFile(), "area", area))
                return false;
            logPrintf(LOG_DEBUG, "PM: Wingpanel done. ");
            return true;
        }
        std::string text;
        double value = 0.0;
        int integer = 0;
        bool matched = true;
        if (BtkCfgFile::getString(line, "name", name)) {
        } else if (BtkCfgFile::getString(line, "airfoil", text)) {
            Vnt::digestText(digest, text);
            // Resolved at once, so the airfoil must already be in the model. The dependent panels
            // are kept as names and looked up when this panel breaks, so they may come later in
            // the file.
            airfoil = model->findAirfoil(text);
            if (!airfoil) {
                logPrintf(LOG_ERROR, "Error: couldn't find airfoil: '%s' for wing panel '%s'", text.c_str(),
                          name.c_str());
                return false;
            }
        } else if (BtkCfgFile::getString(line, "gfx_node", gfxNode)) {
        } else if (file.getStringArray(line, "dep_panels", depPanels)) {
        } else if (BtkCfgFile::matchKey(line, "position")) {
            if (!file.getDoubleArray(line, "position", vector))
                vector.clear();
            for (double number : vector)
                Vnt::digestDouble(digest, number);
            if (vector.size() != 3) {
                logPrintf(LOG_ERROR, "PM aircraft config: syntax error in wing panel position value ");
                return false;
            }
            position = model->toBodyPosition({vector[0], vector[1], vector[2]});
        } else {
            matched = false;
        }
        if (matched)
            continue;
        // Each line is offered to the tables in turn until one key matches. A line that matches
        // nothing is skipped without a message.
        for (const auto& entry : numbers) {
            if (BtkCfgFile::getDouble(line, entry.key, value)) {
                *entry.field = value;
                Vnt::digestDouble(digest, value);
                matched = true;
                break;
            }
        }
        for (size_t i = 0; !matched && i < sizeof angles / sizeof angles[0]; ++i) {
            if (BtkCfgFile::getDouble(line, angles[i].key, value)) {
                *angles[i].field = value * degree;
                // The digest gets the degrees of the file, not the stored radians.
                Vnt::digestDouble(digest, value);
                matched = true;
            }
        }
        for (size_t i = 0; !matched && i < sizeof controlNumbers / sizeof controlNumbers[0]; ++i) {
            if (BtkCfgFile::getDouble(line, controlNumbers[i].key, value)) {
                if (controlNumbers[i].field)
                    *controlNumbers[i].field = value;
                else
                    diffPos = diffNeg = value;
                Vnt::digestDouble(digest, value);
                matched = true;
            }
        }
        if (matched) {
        } else if (BtkCfgFile::getInt(line, "brake_on", integer)) {
            brakeOn = integer;
            Vnt::digestInt(digest, integer);
        } else if (BtkCfgFile::getDouble(line, "brake_surface", brakeSurface)) {
            Vnt::digestDouble(digest, brakeSurface);
        } else if (BtkCfgFile::getDouble(line, "brake_height", brakeHeight)) {
            Vnt::digestDouble(digest, brakeHeight);
        } else if (BtkCfgFile::getDouble(line, "brake_liftdest", brakeLiftdest)) {
            Vnt::digestDouble(digest, brakeLiftdest);
        } else if (BtkCfgFile::getDouble(line, "brake_cd", brakeCd)) {
            Vnt::digestDouble(digest, brakeCd);
        } else if (BtkCfgFile::getInt(line, "brake_superp", integer)) {
            brakeSuperp = integer;
            Vnt::digestInt(digest, integer);
        } else if (BtkCfgFile::getDouble(line, "propwash", propwash)) {
            Vnt::digestDouble(digest, propwash);
        } else if (BtkCfgFile::getDouble(line, "broken_drag", brokenDrag)) {
            Vnt::digestDouble(digest, brokenDrag);
        } else if (BtkCfgFile::getDouble(line, "side_cd", sideCd)) {
            Vnt::digestDouble(digest, sideCd);
        }
    }
    logPrintf(LOG_ERROR, "PM: Missing end bracket for a panel. ");
    return false;
}

// Adds up the control inputs in the airfoil's deflection unit, starting from the neutral position,
// and limits just the sum, so contributions of opposite sign can cancel before the limits apply.
double VntPmWingPanel::mixDeflection(const VntAircraftControls& c) const
{
    // flapPos and flapNeg act here as a switch by their order; their values do not scale the notch
    // deflection.
    double delta = deltaNeutral;
    // A flap group or notch outside the notch table adds nothing.
    if (c.hasFlapNotches && flapPos > flapNeg && flapCtrl >= 0 &&
        static_cast<size_t>(flapCtrl) < c.flapDeflections.size() && c.flapNotch >= 0 &&
        static_cast<size_t>(c.flapNotch) < c.flapDeflections[flapCtrl].size())
        delta += c.flapDeflections[flapCtrl][c.flapNotch];

    // The differential moves linearly with the flap lever, from diffNeg at 0 to diffPos at 1.
    const double d = diffNeg + (diffPos - diffNeg) * c.flaps;
    // The sign picks the share of the total range. With aileronDelta 30 and d = 1.5, full positive
    // input adds 30 / 2.5 = 12 and full negative input adds -(30 - 12) = -18, a ratio of 1.5.
    const double a = aileronMix * c.aileron;
    if (a > 0.0)
        delta += a * aileronDelta / (1.0 + d);
    else
        delta += a * (aileronDelta - aileronDelta / (1.0 + d));

    // The other mixes are fractions of half the travel: with limits of 20 and -20, a mix of 1 at
    // full input moves the surface by 20.
    const double half = (deltaMax - deltaMin) / 2.0;
    // Stick and trim share one range: 0.7 + 0.5 counts as 1, not 1.2.
    delta -= half * elevatorMix * clampUnit(c.elevator + c.trim);
    delta -= half * rudderMix * c.rudder;
    // Counts from lever position 1, where it adds nothing; at lever 0 the full flapMix share is
    // subtracted.
    delta -= half * flapMix * (1.0 - c.flaps);
    delta -= half * brakeMix * c.airbrakes;
    delta -= half * throttleMix * c.throttle;
    if (delta > deltaMax)
        delta = deltaMax;
    else if (delta < deltaMin)
        delta = deltaMin;
    return delta;
}

void VntPmWingPanel::compute(double dt, VntAircraftBase* aircraft)
{
    const VntAircraftControls& controls = aircraft->controls ? *aircraft->controls : neutralControls();
    deflection = mixDeflection(controls);

    // The result is left in the airfoil, which other panels may share, so it must be read before
    // another panel makes its own lookup.
    airfoil->lookup(alpha, deflection);
    const double cLift = airfoil->cl;
    const double induced = airfoil->k * cLift * cLift / (M_PI * airfoil->aspectRatio);
    // Near the ground the induced drag is taken back: all of it below 1 m, a quarter at 2 m, 1/400
    // just under 20 m and none from there on.
    if (groundHeight < 1.0)
        groundEffect = induced;
    else if (groundHeight < 20.0)
        groundEffect = induced / (groundHeight * groundHeight);
    else
        groundEffect = 0.0;
    // Without sweep the airflow's windAxes angle is beta itself (cos(-0) = cos(+0)).
    const double cosBeta = std::fabs(beta == windAxesSigma ? windAxesCosSigma : std::cos(beta));
    // Skewed flow raises the induced drag by 1 / cos(beta): at 60 degrees the cosine is 0.5, so
    // the same amount is added once more. Close to 90 degrees the term is dropped to avoid
    // dividing by zero.
    const double sideslipDrag =
        cosBeta > 1e-9 ? airfoil->k * cLift * cLift * (1.0 / (M_PI * airfoil->aspectRatio * cosBeta) -
                                                          1.0 / (M_PI * airfoil->aspectRatio))
                       : 0.0;
    cl = cLift;
    cd = airfoil->cd - groundEffect + sideslipDrag;
    cm = airfoil->cm;

    double liftForce = area * dynamicPressure * cl;
    double dragForce = area * dynamicPressure * cd;
    double momentValue = area * dynamicPressure * meanChord * cm;
    const double sideForce = area * sideDynamicPressure * sideCd;

    const VntAircraftConfig* config = aircraft->config;
    const double flutterSpeed = config ? config->flutterSpeed : 300.0 * 0.2777778;
    // Without a config the limit is 300 km/h, about 83.3 m/s.
    if (localSpeed > flutterSpeed) {
        const double v = std::min(localSpeed, 1.2 * flutterSpeed);
        // The sine term grows with the excess speed: at 1.1 times the limit its amplitude is 0.1 x
        // 60 = 6 times the lift. The cap on v stops this growth at 1.2 times the limit.
        const double flutter =
            std::min(20.0 * liftForce, std::sin(flutterPhase) * (v - flutterSpeed) / flutterSpeed * 60.0 * liftForce);
        // Advances at 30 rad/s, just under five cycles a second, and stands still below the
        // flutter speed.
        flutterPhase += 30.0 * dt;
        if (flutterPhase > 99999.9)
            flutterPhase = 0.0;
        liftForce += flutter;
    }
    const double absAlpha = std::fabs(alpha);
    // Stall buffet fades in between 13 and 20 degrees, on either side of zero. At 16.5 degrees f
    // is 0.5, so the random n changes the lift by up to 20 percent, and from 20 degrees by up to
    // 40 percent.
    if (absAlpha > 13.0 * degree) {
        const double f = absAlpha > 20.0 * degree ? 1.0 : (absAlpha - 13.0 * degree) / (7.0 * degree);
        const double n = ((Btk::rand() % 20001) - 10000) / 10000.0;
        liftForce += liftForce * n * f * 0.4;
    }
    if (brakeOn) {
        const double brakeDrag = brakeSurface * dynamicPressure * brakeCd * controls.airbrakes;
        const double liftLoss = liftForce * brakeLiftdest * controls.airbrakes;
        // A superposed panel drops its own lift and drag and keeps the brake's share: the added
        // drag and the lost lift as a negative lift. Its lift is still computed first, because the
        // loss is a fraction of it.
        if (brakeSuperp) {
            dragForce = brakeDrag;
            liftForce = -liftLoss;
        } else {
            dragForce += brakeDrag;
            liftForce -= liftLoss;
        }
    }
    // Stored before the broken case is handled, so these values do not show the change a break
    // makes to the force.
    lift = liftForce;
    drag = dragForce;
    pitchMoment = momentValue;

    BtkVec3d panelForce;
    if (broken) {
        const double sigma = beta + sweep;
        // The bracketed vector has length 1, so the force is the drag times brokenDrag, directed
        // by alpha and by sideslip plus sweep instead of by windAxes.
        panelForce = BtkVec3d(std::cos(sigma) * std::cos(alpha), std::sin(sigma), std::cos(sigma) * std::sin(alpha)) *
                     (-dragForce * brokenDrag);
        momentValue = 0.0;
    } else {
        panelForce = transformVector(windAxes, {-dragForce, -sideForce, -liftForce});
    }
    force = transformVector(panelToBody, panelForce);
    const BtkVec3d centreOfGravity = aircraft->massModel ? aircraft->massModel->centreOfGravity : BtkVec3d();
    // The second column of panelToBody, the axis about which the airfoil's pitching moment acts.
    const BtkVec3d spanAxis{panelToBody.m[0][1], panelToBody.m[1][1], panelToBody.m[2][1]};
    moment = spanAxis * momentValue + (position - centreOfGravity).cross(force);

    // Runs after the force is set, so the step in which the panel breaks still applies the intact
    // force. A broken panel is not tested again.
    if (!broken)
        checkStrength(dt, liftForce, aircraft);
}

// Compares the filtered lift per area with the g limits times the aircraft's weight per wing area.
// Without a config, a mass model or a positive time step it returns before touching the filter.
void VntPmWingPanel::checkStrength(double dt, double liftForce, VntAircraftBase* aircraft)
{
    const VntAircraftConfig* config = aircraft->config;
    if (!config || !aircraft->massModel || dt <= 0.0)
        return;
    // 9.81 here, as the structural limits were set with it.
    const double weightPerArea = aircraft->massModel->totalMass * 9.81 / config->wingArea;
    // With 500 kg on 10 m^2 the weight is 490.5 N/m^2, so a gMax of 6 allows 2943 N/m^2. Filtering
    // lets a short peak, such as one buffet sample, pass without breaking the panel.
    const double load = loadFilter.step(liftForce / area, dt);
    if (load <= config->gMax * weightPerArea && load >= config->gMin * weightPerArea)
        return;
    broken = true;
    aircraft->structuralDamage(name, gfxNode);
    // The cast gives null for a missing model or one of another type; this panel is then broken,
    // but its dependents are left alone.
    VntPmAeroModel* model = dynamic_cast<VntPmAeroModel*>(aircraft->aeroModel);
    if (!model)
        return;
    // The first panel with a matching name breaks, and a name without a match is ignored. The
    // dependents' own lists are not followed, so a chain of panels must be named in full here.
    for (const std::string& dependent : depPanels) {
        for (const auto& panel : model->panels) {
            if (panel->name != dependent)
                continue;
            logDebug() << "VntPmWingPanel: break dep. panel = " << dependent;
            panel->broken = true;
            aircraft->structuralDamage(panel->name, panel->gfxNode);
            break;
        }
    }
}
