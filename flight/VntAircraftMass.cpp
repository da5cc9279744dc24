/*
 * Builds an aircraft's mass elements from its mass file and sums them into total mass, centre of
 * gravity and moments of inertia. initialize must come first, as it creates the elements that the
 * option setters then look up by name. After that, update runs the elements and rebuilds the sums
 * from the masses and positions they leave. Fuel tanks read maxFuelTank and emptyFuelTanks back
 * through the aircraft while update is running, so data flows both ways.
 */
#include "flight/VntAircraftMass.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftMassElementFuel.h"
#include "flight/VntAircraftMassElementStructure.h"
#include "flight/VntAircraftMassElementWaterballast.h"

#include <algorithm>

VntAircraftMass::VntAircraftMass() = default;

// Defined here because the header only forward-declares the element type, and destroying the
// unique_ptrs needs its full definition.
VntAircraftMass::~VntAircraftMass() = default;

void VntAircraftMass::clear()
{
    elements.clear();
}

bool VntAircraftMass::initialize(const std::string& path, VntAircraftBase* aircraft)
{
    logPrintf(LOG_DEBUG, "VntAircraftMass::initialize(%s)", path.c_str());
    BtkCfgFile file(path);
    if (file.fail()) {
        logPrintf(LOG_ERROR, "VntAircraftMass::initialize: Couldn't open config file: %s", path.c_str());
        return false;
    }
    MD5* digest = aircraft ? &aircraft->digest : nullptr;
    char line[512];
    while (file.getLine(line, sizeof line)) {
        std::unique_ptr<VntAircraftMassElement> element;
        if (file.isBlock(line, "mass") || file.isBlock(line, "seat")) {
            logPrintf(LOG_DEBUG, "VntAircraftMass: mass point found");
            element = std::make_unique<VntAircraftMassElementStructure>();
        } else if (file.isBlock(line, "water")) {
            logPrintf(LOG_DEBUG, "VntAircraftMass: water ballast found");
            element = std::make_unique<VntAircraftMassElementWaterballast>();
        } else if (file.isBlock(line, "fuel")) {
            logPrintf(LOG_DEBUG, "VntAircraftMass: fuel found");
            element = std::make_unique<VntAircraftMassElementFuel>();
        } else {
            continue;
        }
        // read consumes the block up to its closing bracket, so the loop goes on with the line
        // after it.
        if (!element->read(file, digest))
            return false;
        // Tanks numbered 1 and 2 give maxFuelTank 2; fuel tanks take a selector position above
        // that as "all tanks".
        if (auto* water = dynamic_cast<VntAircraftMassElementWaterballast*>(element.get())) {
            ++waterTankCount;
            maxWaterValve = std::max(maxWaterValve, water->valveNumber);
        } else if (auto* fuel = dynamic_cast<VntAircraftMassElementFuel*>(element.get())) {
            ++fuelTankCount;
            maxFuelTank = std::max(maxFuelTank, fuel->tankNumber);
        } else {
            ++structureCount;
        }
        elements.push_back(std::move(element));
    }
    logPrintf(LOG_DEBUG, "VntAircraftMass::initialize(%s) - done", path.c_str());
    // Tanks alone are refused: they can run empty, and update divides by the total mass.
    if (structureCount == 0) {
        logPrintf(LOG_ERROR, "VntAircraftMass::initialize(%s) - No mass points defined!, ", path.c_str());
        return false;
    }
    sumContents();
    return true;
}

// Takes whatever is neither water nor fuel as structure: an airframe of 250 kg and a seat of 90 kg
// give a referenceMass of 340 kg. update leaves referenceMass and the capacities alone, so they
// keep the values set here.
void VntAircraftMass::sumContents()
{
    totalMass = referenceMass = 0.0;
    waterMass = waterCapacity = fuelMass = fuelCapacity = 0.0;
    for (const auto& element : elements) {
        totalMass += element->mass;
        if (auto* water = dynamic_cast<VntAircraftMassElementWaterballast*>(element.get())) {
            waterMass += water->mass;
            waterCapacity += water->capacity;
        } else if (auto* fuel = dynamic_cast<VntAircraftMassElementFuel*>(element.get())) {
            fuelMass += fuel->mass;
            fuelCapacity += fuel->capacity;
        } else {
            referenceMass += element->mass;
        }
    }
}

bool VntAircraftMass::setFuel(BtkCfgFile& file)
{
    return applyOption(file, OptionKind::Fuel);
}

bool VntAircraftMass::setSeat(BtkCfgFile& file)
{
    return applyOption(file, OptionKind::Seat);
}

bool VntAircraftMass::setWater(BtkCfgFile& file)
{
    return applyOption(file, OptionKind::Water);
}

// Reads the whole block before acting, so name and value may come in either order. A missing value
// stays 0, which for a seat then becomes 50 kg. A name that matches no element changes nothing and
// still returns true.
bool VntAircraftMass::applyOption(BtkCfgFile& file, OptionKind kind)
{
    const char* valueKey = kind == OptionKind::Seat ? "mass" : "level";
    std::string name;
    double value = 0.0;
    char line[512];
    bool closed = false;
    while (file.getLine(line, sizeof line)) {
        if (BtkCfgFile::getString(line, "name", name) || BtkCfgFile::getDouble(line, valueKey, value))
            continue;
        if (BtkCfgFile::isBlockEnd(line)) {
            closed = true;
            break;
        }
    }
    if (!closed) {
        logError() << (kind == OptionKind::Seat ? "Mass missing end bracket." : "Mass missing panel bracket. ")
                   << " (" << file.currentFile() << ")";
        return false;
    }
    // A seat mass is moved into range, so 140 becomes 130, while a negative tank level rejects the
    // block before an element is changed.
    if (kind == OptionKind::Seat) {
        if (value < 50.0) {
            logWarning() << "Pilot weight too low, set to 50kg";
            value = 50.0;
        } else if (value > 130.0) {
            logWarning() << "Pilot mass too high, set to 130kg";
            value = 130.0;
        }
    } else if (value < 0.0) {
        logError() << "Can't have a negative water mass. (" << file.location() << ")";
        return false;
    }
    for (const auto& element : elements) {
        if (element->name != name)
            continue;
        const char* found = nullptr;
        // The type must fit as well as the name, so a seat option cannot alter a tank of the same
        // name. The loop does not stop at a match: fitting elements that share the name each get
        // the value.
        if (kind == OptionKind::Seat && dynamic_cast<VntAircraftMassElementStructure*>(element.get()))
            found = "Specified mass found, setting mass";
        else if (kind == OptionKind::Water && dynamic_cast<VntAircraftMassElementWaterballast*>(element.get()))
            found = "Water tank found, setting mass.";
        else if (kind == OptionKind::Fuel && dynamic_cast<VntAircraftMassElementFuel*>(element.get()))
            found = "Fuel tank found, setting mass.";
        if (found) {
            logPrintf(LOG_DEBUG, "%s", found);
            element->setLevel(value);
        }
    }
    return true;
}

void VntAircraftMass::update(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    // Reset before the elements run, because fuel tanks read emptyFuelTanks during this same pass.
    totalMass = waterMass = fuelMass = 0.0;
    emptyFuelTanks = 0;
    BtkVec3d moment;
    for (const auto& element : elements) {
        // Must precede the sums, so that they use this sub-step's mass and position.
        element->update(dt, aircraft, atmosphere);
        totalMass += element->mass;
        const VntAircraftMassElement::Contents contents = element->contents();
        if (contents == VntAircraftMassElement::Contents::waterBallast) {
            waterMass += element->mass;
        } else if (contents == VntAircraftMassElement::Contents::fuel) {
            fuelMass += element->mass;
            if (element->mass <= 0.0)
                ++emptyFuelTanks;
        }
        moment += element->currentPosition * element->mass;
    }
    // With 250 kg at the origin and 90 kg at x = 1, the centre lies at x = 90 / 340 = 0.265 m.
    centreOfGravity = moment / totalMass;
    ixx = iyy = izz = 0.0;
    // A second pass, since the offsets need the finished centre. Each element adds its own inertia
    // plus mass times squared distance from the axis (parallel axis theorem). In the case above,
    // an airframe izz of 1700 and a pilot without inertia of his own give 1700 + 17.5 + 48.7 =
    // 1766 kg m^2.
    for (const auto& element : elements) {
        const BtkVec3d d = element->currentPosition - centreOfGravity;
        const double m = element->mass;
        ixx += element->inertia.x + m * (d.y * d.y + d.z * d.z);
        iyy += element->inertia.y + m * (d.x * d.x + d.z * d.z);
        izz += element->inertia.z + m * (d.x * d.x + d.y * d.y);
    }
    inverseMass = 1.0 / totalMass;
}

void VntAircraftMass::updateVisual(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    for (const auto& element : elements)
        element->updateVisual(dt, aircraft, atmosphere);
}
