#include "flight/VntPmAirfoil.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "flight/VntDigest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr double degree = M_PI / 180.0;
// Extension angles are compared with this slack so that a step landing on a limit in
// degrees counts as on it, whatever the rounding of the radian sums.
constexpr double angleSlack = 1e-9;

// The three 1-D curves of one polar set while it is built.
struct PolarSet
{
    VntInterpTable lift, drag, moment;

    void add(double alpha, double cl, double cd, double cm)
    {
        lift.addPoint(alpha, cl);
        drag.addPoint(alpha, cd);
        moment.addPoint(alpha, cm);
    }
    // Adds the point unless the set has one at that angle already.
    void addNew(double alpha, double cl, double cd, double cm)
    {
        for (double x : lift.x)
            if (std::fabs(x - alpha) <= angleSlack)
                return;
        add(alpha, cl, cd, cm);
    }
    void sort()
    {
        lift.sort();
        drag.sort();
        moment.sort();
    }
};

// Flat-plate deep stall joined to the polar at one stall angle (one side of the polar).
// Past the stall the centre of pressure moves from the quarter chord to the mid chord at
// 90 deg, so the section's moment grows nose-down with its normal force; flying backwards
// it acts near the three-quarter chord.
struct FlatPlate
{
    double cdMax, kLift, kDrag, stallAlpha, stallCm;

    FlatPlate(double maximumDrag, double alphaAtStall, double stallCl, double stallCd, double cmAtStall)
        : cdMax(maximumDrag), stallAlpha(alphaAtStall), stallCm(cmAtStall)
    {
        const double s = std::sin(stallAlpha), c = std::cos(stallAlpha);
        kDrag = (stallCd - cdMax * s * s) / c;
        kLift = (stallCl - cdMax * s * c) * s / (c * c);
    }
    double lift(double a) const
    {
        // A set whose last point lies at 0 deg starts its extension there, where the
        // second term is 0/0; its limit with kLift 0 is 0.
        const double c = std::cos(a), s = std::sin(a);
        return cdMax / 2.0 * std::sin(2.0 * a) + (s == 0.0 ? 0.0 : kLift * c * c / s);
    }
    double drag(double a) const
    {
        const double s = std::sin(a);
        return cdMax * s * s + kDrag * std::cos(a);
    }
    // 0 at the stall, 1 at 90 deg
    double pastStall(double a) const
    {
        const double span = M_PI / 2.0 - std::fabs(stallAlpha);
        return span > 0.0 ? std::min(1.0, std::max(0.0, (std::fabs(a) - std::fabs(stallAlpha)) / span)) : 1.0;
    }
    // a is the forward angle; the moment is the one of the angle at, where cl and cd act
    double moment(double a, double at, double cl, double cd, bool backwards) const
    {
        const double normal = cl * std::cos(at) + cd * std::sin(at);
        const double t = pastStall(a);
        if (backwards)
            return -normal * (0.5 - 0.25 * t);
        return (1.0 - t) * stallCm - 0.25 * t * normal;
    }
};

// Appends the extension point at a and its mirror at mirrorBase - a. A point goes in only
// where the set has none yet: the polar's own point stays the only one at its angle, since
// a second value there (the plate joined at a stall angle below the last point) would
// fold the table once the correction to three dimensions shifts the two apart. Flying
// backwards the trailing edge leads and the section lifts the other way, weaker: a plate's
// lift at 180 deg - a is minus its lift at a.
void addExtension(PolarSet& set, const FlatPlate& plate, double a, double mirrorBase)
{
    const double cl = plate.lift(a), cd = plate.drag(a);
    set.addNew(a, cl, cd, plate.moment(a, a, cl, cd, false));
    const double back = mirrorBase - a;
    set.addNew(back, -0.7 * cl, cd, plate.moment(a, back, -0.7 * cl, cd, true));
}

void extendPostStall(PolarSet& set, double aspectRatio, double stallAlpha, double stallAlphaNeg)
{
    const double first = set.lift.x.front(), last = set.lift.x.back();
    const double aPos = (stallAlpha == 0.0 || stallAlpha > last) ? last : stallAlpha;
    const double aNeg = (stallAlphaNeg == 0.0 || stallAlphaNeg < first) ? first : stallAlphaNeg;
    const double cdMax = VntPmAirfoil::maximumDrag(aspectRatio);
    const FlatPlate positive(cdMax, aPos, set.lift.lookup(aPos), set.drag.lookup(aPos), set.moment.lookup(aPos));
    const FlatPlate negative(cdMax, aNeg, set.lift.lookup(aNeg), set.drag.lookup(aNeg), set.moment.lookup(aNeg));

    if (aNeg > -89.0 * degree) {
        int step = 0;
        double a = -89.0 * degree;
        do {
            addExtension(set, negative, a, -M_PI);
            a = (-89.0 + 5.0 * ++step) * degree;
        } while (a < aNeg - angleSlack);
        set.addNew(-M_PI, 0.0, 0.0, 0.0);
    }
    if (last < 89.0 * degree) {
        for (int step = 0;; ++step) {
            const double a = last + 5.0 * step * degree;
            if (!(a < 89.0 * degree - angleSlack))
                break;
            addExtension(set, positive, a, M_PI);
        }
        set.addNew(M_PI, 0.0, 0.0, 0.0);
    }
}

// Feeds a whole file to the digest; false when it cannot be read.
bool digestFile(const std::string& path, MD5* digest)
{
    std::string contents;
    if (!Btk::readFile(path, contents))
        return false;
    Vnt::digestText(digest, contents);
    return true;
}

bool fileExists(const std::string& path)
{
    FILE* file = Btk::fopenRegularFile(path);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

bool VntPmAirfoil::dataPath(const char* extension, std::string& path) const
{
    return Btk::confinedPath(Btk::dataDir + "/airfoils", profile + extension, path);
}

bool VntPmAirfoil::read(BtkCfgFile& file, MD5* digest)
{
    char line[512];
    bool ended = false, hasK = false, hasAspectRatio = false;
    while (file.getLine(line, sizeof line)) {
        if (BtkCfgFile::isBlockEnd(line)) {
            ended = true;
            break;
        }
        double value = 0.0;
        if (BtkCfgFile::getString(line, "name", name)) {
        } else if (BtkCfgFile::getString(line, "profile", profile)) {
            Vnt::digestText(digest, profile);
        } else if (BtkCfgFile::getDouble(line, "k", value)) {
            k = value;
            hasK = true;
            Vnt::digestDouble(digest, value);
        } else if (BtkCfgFile::getDouble(line, "aspectratio", value)) {
            aspectRatio = value;
            hasAspectRatio = true;
            Vnt::digestDouble(digest, value);
        } else if (BtkCfgFile::getDouble(line, "meanchord", value)) {
            meanChord = value;
            Vnt::digestDouble(digest, value);
        } else if (BtkCfgFile::getDouble(line, "cd_adjust", value)) {
            cdAdjust = value;
            Vnt::digestDouble(digest, value);
        } else if (BtkCfgFile::getDouble(line, "cl_adjust", value)) {
            Vnt::digestDouble(digest, value);
            clAdjust = value < 0.0 ? 1.0 : (value > 2.0 ? 2.0 : value);
        }
    }
    if (!ended) {
        logPrintf(LOG_ERROR, "PM: Missing end bracket for airfoil. ");
        return false;
    }
    // Both scale every coefficient of the correction to three dimensions.
    if (!hasK || !hasAspectRatio || !(aspectRatio > 0.0)) {
        logPrintf(LOG_ERROR, "PM: airfoil '%s' needs k and a positive aspectratio", name.c_str());
        return false;
    }

    std::string polarPath;
    if (!dataPath(".polar", polarPath))
        return false;
    BtkCfgFile polar(polarPath);
    if (polar.is_open() && polar.good()) {
        if (!readPolar(polar, polarPath, digest))
            return false;
    } else if (!readTables(digest)) {
        return false;
    }
    correctTo3D();
    // The lookups walk cached segments and need each curve strictly ascending in angle.
    if (!tablesAscend()) {
        logPrintf(LOG_ERROR, "PM: airfoil '%s': a coefficient table folds back in angle after the correction to "
                             "aspect ratio %g", name.c_str(), aspectRatio);
        return false;
    }
    logPrintf(LOG_DEBUG, "PM: Airfoil done. ");
    return true;
}

bool VntPmAirfoil::readPolar(BtkCfgFile& polar, const std::string& path, MD5* digest)
{
    char line[512];
    while (polar.getLine(line, sizeof line)) {
        if (polar.isBlock(line, "set") && !readPolarSet(polar, path, digest))
            return false;
    }
    return true;
}

bool VntPmAirfoil::readPolarSet(BtkCfgFile& polar, const std::string& path, MD5* digest)
{
    PolarSet set;
    double deflection = 0.0, stallAlpha = 0.0, stallAlphaNeg = 0.0, reynolds = 0.0;
    std::vector<double> point;
    char line[512];
    // A file that ends inside the set closes the set there.
    while (polar.getLine(line, sizeof line) && !BtkCfgFile::isBlockEnd(line)) {
        if (polar.getDoubleArray(line, "p", point)) {
            for (double value : point)
                Vnt::digestDouble(digest, value);
            if (point.size() != 4) {
                logPrintf(LOG_ERROR, "PM: Airfoil polar file error: polar point has wrong number of elements");
                return false;
            }
            set.add(point[0] * degree, point[1], point[2], point[3]);
        } else if (BtkCfgFile::getDouble(line, "deflection", deflection)) {
        } else if (BtkCfgFile::getDouble(line, "alpha_stall", stallAlpha)) {
        } else if (BtkCfgFile::getDouble(line, "alpha_stall_neg", stallAlphaNeg)) {
        } else if (BtkCfgFile::getDouble(line, "re", reynolds)) {
        }
    }
    if (set.lift.size() == 0) {
        std::fprintf(stderr, "Error: No airfoil points read\n");
        logPrintf(LOG_ERROR, "PM: %s: polar set without points", path.c_str());
        return false;
    }
    set.sort();
    extendPostStall(set, aspectRatio, stallAlpha, stallAlphaNeg);
    set.sort();
    if (!set.lift.isLookupReady()) {
        logPrintf(LOG_ERROR, "PM: %s: polar set with two points at one angle", path.c_str());
        return false;
    }
    clTable.keys.push_back(deflection);
    clTable.tables.push_back(std::move(set.lift));
    cdTable.keys.push_back(deflection);
    cdTable.tables.push_back(std::move(set.drag));
    cmTable.keys.push_back(deflection);
    cmTable.tables.push_back(std::move(set.moment));
    return true;
}

bool VntPmAirfoil::readTables(MD5* digest)
{
    struct Coefficient
    {
        VntInterpTable2D* table;
        const char *binary, *text, *binaryFailure, *textFailure, *success;
        bool failureNamesPath;
    };
    const Coefficient coefficients[] = {
        {&clTable, ".clb", ".cl", "PM: Error reading CL table (binary)", "PM: Error reading CL table (",
         "PM: CL table initialized. ", true},
        {&cdTable, ".cdb", ".cd", "PM: Error reading CD table (binary)", "PM: Error reading CD table ",
         "PM: CD table initialized. ", false},
        {&cmTable, ".cmb", ".cm", "PM: Error reading CM table (binary)", "PM: Error reading CM table ",
         "PM: CM table initialized. ", false},
    };
    for (const Coefficient& c : coefficients) {
        std::string binaryPath, textPath;
        if (!dataPath(c.binary, binaryPath) || !dataPath(c.text, textPath))
            return false;
        if (fileExists(binaryPath)) {
            FILE* file = Btk::fopenRegularFile(binaryPath);
            const bool ok = file && digestFile(binaryPath, digest) && c.table->readBinary(file, binaryPath);
            if (file)
                std::fclose(file);
            if (!ok) {
                logPrintf(LOG_ERROR, "%s", c.binaryFailure);
                return false;
            }
        } else {
            std::string contents;
            if (!fileExists(textPath) || !Btk::readFile(textPath, contents)) {
                if (c.failureNamesPath)
                    logPrintf(LOG_ERROR, "%s%s)", c.textFailure, textPath.c_str());
                else
                    logPrintf(LOG_ERROR, "%s", c.textFailure);
                return false;
            }
            Vnt::digestText(digest, contents);
            // A table that opens but holds bad numbers is used as far as it goes.
            std::istringstream in(contents);
            c.table->read(in, textPath);
        }
        logPrintf(LOG_DEBUG, "%s", c.success);
    }
    return true;
}

void VntPmAirfoil::correctTo3D()
{
    const double induced = M_PI * aspectRatio;
    for (size_t i = 0; i < cdTable.tables.size(); ++i) {
        VntInterpTable& curve = cdTable.tables[i];
        for (size_t j = 0; j < curve.size(); ++j) {
            const double c = clAdjust * clTable.lookup(cdTable.keys[i], curve.x[j]);
            curve.y[j] = std::max(0.0, curve.y[j] + k * c * c / induced + cdAdjust);
            curve.x[j] += c / induced;
        }
    }
    for (size_t i = 0; i < cmTable.tables.size(); ++i) {
        VntInterpTable& curve = cmTable.tables[i];
        for (size_t j = 0; j < curve.size(); ++j)
            curve.x[j] += clTable.lookup(cmTable.keys[i], curve.x[j]) / induced;
    }
    for (VntInterpTable& curve : clTable.tables) {
        for (size_t j = 0; j < curve.size(); ++j) {
            curve.x[j] += curve.y[j] / induced;
            if (clAdjust != 1.0)
                curve.y[j] *= clAdjust;
        }
    }
}

bool VntPmAirfoil::tablesAscend() const
{
    for (const VntInterpTable2D* table : {&clTable, &cdTable, &cmTable})
        for (const VntInterpTable& curve : table->tables)
            if (!curve.isLookupReady())
                return false;
    return true;
}

void VntPmAirfoil::lookup(double alpha, double deflection)
{
    while (alpha < -M_PI)
        alpha += 2.0 * M_PI;
    cl = clTable.lookup(deflection, alpha);
    cd = cdTable.lookup(deflection, alpha);
    cm = cmTable.lookup(deflection, alpha);
}
