/*
 * Fills a fuselage panel from its config block and turns the local airflow into a body-axis force
 * and a moment about the centre of gravity. read() collects the keys and, at the closing bracket,
 * hands the table name to loadDragTable(), so the panel can be computed once read() has returned
 * true. compute() works from the speeds, angles and rates in the inherited fields, which must be
 * up to date before the call, and leaves its result in force and moment. Reading also feeds the
 * digest in file order, so changing the order of the reads changes the digest.
 */
#include "flight/VntPmFuselagePanel.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntDigest.h"
#include "flight/VntPmAeroModel.h"

#include <cmath>
#include <cstdio>
#include <sstream>

bool VntPmFuselagePanel::read(BtkCfgFile& file, VntPmAeroModel* model, MD5* digest)
{
    const struct
    {
        const char* key;
        double* field;
    } numbers[] = {{"ref_area", &refArea}, {"ref_volume", &refVolume}, {"cd_side", &cdSide},
                   {"cd_top", &cdTop},     {"cd_landinggear", &cdLandingGear}, {"k_y", &kY},
                   {"k_z", &kZ}};
    std::string tableName;
    bool hasTable = false;
    char line[512];
    std::vector<double> vector;
    while (file.getLine(line, sizeof line)) {
        if (BtkCfgFile::isBlockEnd(line)) {
            // Without a table name there is no file to take the frontal drag from.
            if (!hasTable) {
                logPrintf(LOG_ERROR, "PM: fuselage panel without cd_front drag table");
                return false;
            }
            return loadDragTable(tableName, digest);
        }
        double value = 0.0;
        if (BtkCfgFile::matchKey(line, "position")) {
            if (!file.getDoubleArray(line, "position", vector))
                vector.clear();
            // Digested as written, before the conversion to body axes; a list that cannot be
            // parsed adds no numbers and then fails the count below.
            for (double number : vector)
                Vnt::digestDouble(digest, number);
            if (vector.size() != 3) {
                logPrintf(LOG_ERROR, "PM aircraft config: syntax error in fuselage panel position value");
                return false;
            }
            position = model->toBodyPosition({vector[0], vector[1], vector[2]});
            continue;
        }
        if (BtkCfgFile::getString(line, "cd_front", tableName)) {
            hasTable = true;
            Vnt::digestText(digest, tableName);
            continue;
        }
        // Kept in radians, but digested in the degrees of the file.
        if (BtkCfgFile::getDouble(line, "alpha_fuselage", value)) {
            alphaFuselage = value * M_PI / 180.0;
            Vnt::digestDouble(digest, value);
            continue;
        }
        for (const auto& entry : numbers) {
            if (BtkCfgFile::getDouble(line, entry.key, value)) {
                *entry.field = value;
                Vnt::digestDouble(digest, value);
                break;
            }
        }
    }
    logPrintf(LOG_ERROR, "PM: Missing end bracket for a panel. ");
    return false;
}

bool VntPmFuselagePanel::loadDragTable(const std::string& tableName, MD5* digest)
{
    logPrintf(LOG_DEBUG, "PM: Reading fuselage drag polar... ");
    const std::string folder = Btk::dataDir + "/airfoils";
    std::string binaryPath, textPath;
    if (!Btk::confinedPath(folder, tableName + ".cdb", binaryPath) ||
        !Btk::confinedPath(folder, tableName + ".cd", textPath))
        return false;
    std::string contents;
    // The binary table takes precedence. The text table is tried when the binary one cannot be
    // opened; a binary table that opens but does not load is an error, not a reason to fall back.
    if (FILE* file = Btk::fopenRegularFile(binaryPath)) {
        bool ok = Btk::readFile(binaryPath, contents);
        if (ok) {
            Vnt::digestText(digest, contents);
            ok = dragTable.readBinary(file, binaryPath);
        }
        std::fclose(file);
        if (!ok) {
            logPrintf(LOG_ERROR, "PM: Error reading fuselage CD table (binary)");
            return false;
        }
    } else if (Btk::readFile(textPath, contents)) {
        Vnt::digestText(digest, contents);
        std::istringstream in(contents);
        dragTable.read(in, textPath);
    } else {
        logPrintf(LOG_ERROR, "PM: Error reading fuselage CD table ");
        return false;
    }
    logPrintf(LOG_DEBUG, "PM: Fuselage drag polar initialised. ");
    std::ostringstream table;
    dragTable.write(table);
    logDebug() << "CD: " << table.str();
    logPrintf(LOG_DEBUG, "PM: Fuselage panel done. ");
    return true;
}

void VntPmFuselagePanel::compute(double, VntAircraftBase* aircraft)
{
    const double rho = seaLevelDensity, s = refArea, theta = alphaFuselage;
    const double u = localVelocity.x, v = localVelocity.y, w = localVelocity.z;
    const double polarScale = aircraft->config ? aircraft->config->polarScale : 1.0;
    // With polarScale 1.25 a speed of 50 m/s reads the table at 40 m/s. The forces below still use
    // the unscaled velocity.
    cdFront = dragTable.lookup(localSpeed / polarScale);

    // The fuselage angle is a constant of the file: its sine and cosine are kept.
    if (!(theta == cachedAlphaFuselage && std::signbit(theta) == std::signbit(cachedAlphaFuselage))) {
        // The initial NaN equals no angle, so the first step fills the cache. The sign bit is
        // compared too because +0 and -0 are equal but have sines of opposite sign.
        cachedAlphaFuselage = theta;
        cosAlphaFuselage = std::cos(theta);
        sinAlphaFuselage = std::sin(theta);
    }
    const double cosTheta = cosAlphaFuselage, sinTheta = sinAlphaFuselage;
    // The velocity is turned by the fuselage angle into parts along and across the fuselage axis.
    const double axial = u * cosTheta + w * sinTheta;
    const double normal = w * cosTheta - u * sinTheta;
    // One factor keeps its sign and the other is absolute, so the drag reverses with the flow.
    // With u = 30, w = 0, a zero fuselage angle, cdFront 0.02 and 1 m^2 it is 30 x 30 x 1.225 x
    // 0.02 = 22.05 N, applied along -x.
    frontDrag = axial * std::fabs(u) * rho * cdFront * s;
    if (aircraft->controls && aircraft->controls->gearDown)
        frontDrag += u * std::fabs(u) * rho * cdLandingGear * s;
    const double sinTwoBeta = std::sin(2.0 * beta);
    // The inner sine makes the force rise early: at 45 degrees of sideslip the argument is 0.8 +
    // 0.785 = 1.585 rad, whose sine is already almost 1, and at 90 degrees it is exactly 1.
    sideForce = std::sin(0.8 * sinTwoBeta + beta) * localSpeedSquared * rho * cdSide * s;
    normalForce = std::fabs(w) * normal * rho * cdTop * s;
    force = {-frontDrag, -sideForce, -normalForce};

    const double p = bodyRates.x, q = bodyRates.y, r = bodyRates.z;
    // The flow terms vanish at 0 and 90 degrees and peak at 45. The damping is rate times absolute
    // rate, so it opposes the rotation in both directions, and it does not depend on airspeed.
    const BtkVec3d own{-0.1 * p * std::fabs(p),
                       std::sin(2.0 * (theta + alpha)) * 2.0 * (u * u + w * w) * refVolume * kY - 0.1 * q * std::fabs(q),
                       -2.0 * (v * v + u * u) * refVolume * sinTwoBeta * kZ - 0.1 * r * std::fabs(r)};
    const BtkVec3d centreOfGravity = aircraft->massModel ? aircraft->massModel->centreOfGravity : BtkVec3d();
    // The force acts at the panel position, so its lever arm is taken from the current centre of
    // gravity on each step.
    moment = own + (position - centreOfGravity).cross(force);
}
