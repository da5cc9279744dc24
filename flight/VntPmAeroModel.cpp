/*
 * Builds an airframe from the blocks of an aero file and sums the forces and moments of its panels
 * at every step. Airfoils and panels are owned by the model and kept in lists that the file fills
 * in order. Force arrows are optional: they are created on first request, paired with panels by
 * index, and refreshed at the end of each computation.
 */
#include "flight/VntPmAeroModel.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "engine/GngState.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntDigest.h"
#include "flight/VntPmFuselagePanel.h"
#include "flight/VntPmWingPanel.h"
#include "weather/VntAirmassClock.h"

bool VntPmAeroModel::initialize(const std::string& path, VntAircraftBase* aircraft)
{
    logPrintf(LOG_DEBUG, "VntPmAeroModel::initialize(%s)", path.c_str());
    BtkCfgFile file(path);
    if (!file.is_open() || !file.good()) {
        logPrintf(LOG_ERROR, "VntPmAeroModel::initialize: Couldn't open config file: %s", path.c_str());
        return false;
    }
    MD5* digest = aircraft ? &aircraft->digest : nullptr;
    char line[512];
    std::vector<double> values;
    while (file.getLine(line, sizeof line)) {
        bool flag = false;
        if (BtkCfgFile::getBool(line, "aero_coordinate_system", flag)) {
            aeroCoordinateSystem = flag;
            Vnt::digestFlag(digest, flag);
        } else if (BtkCfgFile::matchKey(line, "reference_position")) {
            // The vector is reused between lines, so clearing it after a failed read keeps three
            // leftover numbers from passing the size test below.
            if (!file.getDoubleArray(line, "reference_position", values))
                values.clear();
            for (double value : values)
                Vnt::digestDouble(digest, value);
            if (values.size() != 3) {
                logPrintf(LOG_ERROR, "PM aircraft config: syntax error in reference position value ");
                return false;
            }
            referencePosition = {values[0], values[1], values[2]};
        } else if (!readBlock(file, line, digest)) {
            return false;
        }
    }
    logPrintf(LOG_DEBUG, "VntPmAeroModel::initialize(%s) - done", path.c_str());
    return true;
}

// Lines that open none of these blocks return true, so unknown keys do not stop loading. An
// airfoil or panel joins its list only after a successful read; a refused one is freed here.
bool VntPmAeroModel::readBlock(BtkCfgFile& file, char* line, MD5* digest)
{
    if (file.isBlock(line, "airfoil")) {
        auto airfoil = std::make_unique<VntPmAirfoil>();
        if (!airfoil->read(file, digest)) {
            logPrintf(LOG_ERROR, " - read airfoil config failed!");
            return false;
        }
        airfoils.push_back(std::move(airfoil));
    } else if (file.isBlock(line, "wingpanel")) {
        auto panel = std::make_unique<VntPmWingPanel>();
        if (!panel->read(file, this, digest)) {
            logPrintf(LOG_ERROR, " - read wing panel config failed!");
            return false;
        }
        panel->updateOrientation();
        panels.push_back(std::move(panel));
    } else if (file.isBlock(line, "fuselage")) {
        auto panel = std::make_unique<VntPmFuselagePanel>();
        if (!panel->read(file, this, digest)) {
            logPrintf(LOG_ERROR, " - read fuselage config failed!");
            return false;
        }
        panels.push_back(std::move(panel));
    } else if (file.isBlock(line, "wing")) {
        return layoutWing(file);
    }
    return true;
}

// Uses the flag and reference as they stand at the time of the call. With the flag set and a
// reference of (0.5, 0, 0), (1.2, 3, -0.1) becomes (-0.7, 3, 0.1).
BtkVec3d VntPmAeroModel::toBodyPosition(const BtkVec3d& p) const
{
    const BtkVec3d body = aeroCoordinateSystem ? BtkVec3d(-p.x, p.y, -p.z) : p;
    return body + referencePosition;
}

// The model keeps ownership. Airfoils are allocated singly, so the pointer stays valid when the
// list grows, until the model is destroyed.
VntPmAirfoil* VntPmAeroModel::findAirfoil(const std::string& airfoilName) const
{
    for (const auto& airfoil : airfoils)
        if (airfoil->name == airfoilName)
            return airfoil.get();
    return nullptr;
}

void VntPmAeroModel::compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    force = BtkVec3d();
    moment = BtkVec3d();
    // Every panel asks the air at one instant of the thermals' and sinks' clocks.
    const VntAirmassClock::Hold instant;
    // Built once after the clocks are held, then shared by the panels. The aircraft must not be
    // null.
    const VntPmAeroPanel::ReferenceAir reference(*aircraft, atmosphere);
    for (const auto& panel : panels) {
        // Airflow comes first within each panel, and its force and moment are read only after
        // compute.
        panel->calcPanelAirflow(*aircraft, atmosphere, aircraft->engine, reference);
        panel->compute(dt, aircraft);
        force += panel->force;
        moment += panel->moment;
    }
    // The list is empty until the arrows are requested, and the double bound also covers panels
    // added after that.
    for (size_t i = 0; i < forceVisuals.size() && i < panels.size(); ++i) {
        const VntPmAeroPanel& panel = *panels[i];
        // The cast gives null for other panel kinds, which show their plain force. A wing panel of
        // 0.5 m^2 carrying 100 N is drawn as 400.
        const auto* wing = dynamic_cast<const VntPmWingPanel*>(&panel);
        // a wing's arrow shows its force per half area, so small panels stay visible
        forceVisuals[i]->update(panel.position, wing ? panel.force / (wing->area / 2.0) : panel.force);
    }
}

GngNode* VntPmAeroModel::visual(GngScene* scene)
{
    if (!visualGroup)
        createVisual(scene);
    return visualGroup.get();
}

// The number of arrows is fixed here from the current panels, so the file should be loaded first.
void VntPmAeroModel::createVisual(GngScene* scene)
{
    visualGroup = new GngGroup(scene);
    BtkRefPtr<GngState> state = new GngState;
    // With lighting and texturing off, the arrows' colours do not depend on the scene's lights.
    state->disable(GL_LIGHTING);
    state->setTextureModeOff(GL_TEXTURE_2D, 0);
    visualGroup->setState(state.get());
    forceVisuals.resize(panels.size());
    for (auto& arrow : forceVisuals) {
        arrow = new VntForceVisual(scene);
        visualGroup->addChild(arrow.get());
    }
}
