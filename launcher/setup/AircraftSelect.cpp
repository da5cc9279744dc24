/*
 * Loads one aircraft from its folder into a list item and stores the user's choices for it. load
 * reads the information page, icon, aircraft.cfg and mass.dat in turn and gives up at the first
 * that fails. The user's options.dat comes last, because its values replace those from the
 * aircraft's own files. Saved stations are matched to the loaded ones by name. writeOptions
 * produces the keys and blocks that readUserOptions looks for, so the two must be changed
 * together.
 */
#include "launcher/setup/AircraftSelect.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngAnimationNode.h"
#include "engine/GngCubeMap.h"
#include "engine/GngNativeIO.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "launcher/app/LauncherGlobals.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTextCodec>

#include <cmath>
#include <locale>
#include <sstream>

namespace {

// 4 << 20 is 4 MiB; readFile gets it as the upper limit.
constexpr size_t maxInfoPageBytes = size_t(4) << 20; // the aircraft's information page

constexpr int lineSize = 512;
constexpr uint32_t cubeMapMode = 0x8513; // GL_TEXTURE_CUBE_MAP
constexpr uint16_t bothFaces = 4;

QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

// Each component 0..1 times 255, truncated toward zero; alpha 255.
QColor colourOf(const std::vector<double>& rgb)
{
    // Values outside 0..1 are clamped: 1.2 gives 306 and then 255, -0.1 gives -25 and then 0. The
    // indexing below is unchecked, so callers must make sure that there are three numbers, as
    // readColour does.
    auto component = [](double v) { return std::min(255, std::max(0, int(v * 255.0))); };
    return QColor(component(rgb[0]), component(rgb[1]), component(rgb[2]), 255);
}

// Rest pose of the model's animations on the page: controls centred, gear, brakes and
// flex at 0, an engine that retracts shown out.
const std::pair<const char*, double> restPhases[] = {
    {"aileron control", 0.5},  {"elevator control", 0.5}, {"rudder control", 0.5},
    {"flaps control", 0.5},    {"gear control", 0.0},     {"airbrake control", 0.0},
    {"wing flex control", 0.0}, {"engine retract control", 1.0},
};

// Rx(120 deg) * Rz(30 deg), columns: the images of the model's x, y and z axes.
GngMatrix displayOrientation()
{
    const double cz = std::cos(M_PI / 6.0), sz = std::sin(M_PI / 6.0);
    const double cx = std::cos(2.0 * M_PI / 3.0), sx = std::sin(2.0 * M_PI / 3.0);
    GngMatrix m;
    // Each inner row of this array is a column of the matrix, which is why the copy below swaps
    // the indices. The first one comes to about (0.866, -0.25, 0.433), the direction in which the
    // model's x axis points on the page.
    const double columns[3][3] = {
        {cz, cx * sz, sx * sz},
        {-sz, cx * cz, sx * cz},
        {0.0, -sx, cx},
    };
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.at(r, c) = float(columns[c][r]);
    // This tag has to agree with the contents: the columns have unit length and are perpendicular,
    // so the matrix is a pure rotation.
    m.kind = GngKind::rotation;
    return m;
}

std::string number(double value)
{
    std::ostringstream out;
    // The classic locale writes a decimal point whatever the global locale is; a decimal comma
    // could change how the number is read back. The default precision gives six significant
    // digits.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string colourText(const QColor& colour)
{
    return "[ " + number(colour.red() / 255.0) + " " + number(colour.green() / 255.0) + " " +
           number(colour.blue() / 255.0) + " ]";
}

// Updates the first station of the same name, or appends the given one if there is none. A match
// changes the level alone: for a seat with limits 55 to 110, a saved 82 sets the level and leaves
// limits and position as they were loaded.
void setLevel(std::vector<LoadStation>& list, const LoadStation& station)
{
    for (LoadStation& existing : list)
        if (existing.name == station.name) {
            existing.level = station.level;
            return;
        }
    list.push_back(station);
}

} // namespace

// Given a list, the base constructor inserts the item at once, so it is already in the list before
// load has run.
AircraftSelect::AircraftSelect(QListWidget* list) : QListWidgetItem(list, itemType) {}

AircraftSelect::~AircraftSelect() = default;

QString AircraftSelect::optionsPath() const
{
    return QString::fromStdString(Btk::userDir) + "/aircraft/" + id_ + "/options.dat";
}

bool AircraftSelect::load(GngScene* scene, GngCubeMap* environment, const QString& id, const QString& path)
{
    // Stored first, because readConfig, readMass and optionsPath build their paths and names from
    // these two.
    id_ = id;
    path_ = path;
    const QString infoPath = path + "/info/index.htm";
    logDebug() << "Load aircraft: name = " << id.toStdString();
    logDebug() << "               path = " << path.toStdString();
    logDebug() << infoPath.toStdString();

    // Files of a downloaded aircraft: regular files of a bounded size only, so that a link
    // to a device or a FIFO among them cannot keep the launcher from opening.
    std::string pageBytes;
    if (!Btk::readFile(infoPath.toStdString(), pageBytes, maxInfoPageBytes))
        return false;
    const QByteArray page = QByteArray::fromStdString(pageBytes);
    // A byte order mark at the start decides the encoding; without one the page is decoded with
    // the locale's codec.
    infoPage_ = QTextCodec::codecForUtfText(page, QTextCodec::codecForLocale())->toUnicode(page);

    const QString iconPath = path + "/icon.png";
    const QImage icon = readPicture(iconPath);
    if (icon.isNull()) {
        logError() << "Aircraft " << id.toStdString() << ": no readable icon " << iconPath.toStdString();
        return false;
    }
    setIcon(QIcon(QPixmap::fromImage(icon)));
    // The id serves as the label until readConfig has read the aircraft type.
    setText(id);

    if (!readConfig(scene, environment))
        return false;
    setText(aircraftType_);
    if (!readMass())
        return false;
    // Last, so that it overrides both files above. It returns nothing, since an aircraft without
    // saved options is normal.
    readUserOptions();
    return true;
}

// Returns whether the line held this key, not whether the colour was usable. A short array is
// logged and still returns true, so the caller does not try the line against other keys.
bool AircraftSelect::readColour(BtkCfgFile& file, char* line, const char* key, QColor& colour,
                                const QString& fileName)
{
    std::vector<double> rgb;
    if (!BtkCfgFile::matchKey(line, key))
        return false;
    file.getDoubleArray(line, key, rgb);
    if (rgb.size() >= 3)
        colour = colourOf(rgb);
    else
        logError() << key << " needs three numbers (red, green, blue) in " << fileName.toStdString()
                   << "; the colour stays as it was";
    return true;
}

// Tests each line against the known keys and skips lines that match none. Every closed ext_visual
// block adds a model below the same holder.
bool AircraftSelect::readConfig(GngScene* scene, GngCubeMap* environment)
{
    const QString configPath = path_ + "/aircraft.cfg";
    BtkCfgFile file(configPath.toStdString());
    if (!file.is_open() || file.fail()) {
        logError() << "couldn't open config file " << configPath.toStdString();
        return false;
    }
    // Created before the first block is read, because loadVisual attaches its model to it.
    modelHolder_ = new GngTransform(scene);
    modelHolder_->setName(id_.toStdString());

    char line[lineSize];
    std::string text;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "aircraft_type", text))
            aircraftType_ = utf8(text);
        else if (BtkCfgFile::getString(line, "comp_class", text))
            compClass_ = utf8(text);
        else if (BtkCfgFile::getString(line, "aircraft_reg", text))
            registration_ = utf8(text);
        else if (BtkCfgFile::getString(line, "comp_id", text))
            compId_ = utf8(text);
        else if (readColour(file, line, "reg_color", regColor_, configPath) ||
                 readColour(file, line, "comp_color", compColor_, configPath))
            continue;
        else if (file.isBlock(line, "ext_visual")) {
            // The two keys may come in either order, so both are collected up to the end of the
            // block and the model is loaded afterwards.
            std::string model;
            bool envMap = false;
            bool closed = false;
            while (!closed && file.getLine(line, lineSize)) {
                if (BtkCfgFile::getString(line, "file", model) || BtkCfgFile::getBool(line, "env_map", envMap))
                    continue;
                closed = BtkCfgFile::isBlockEnd(line);
            }
            // A file that ends inside the block ends the reading; that model is not loaded.
            if (!closed)
                break;
            // One model that fails to load makes the whole aircraft fail.
            if (!loadVisual(scene, environment, model, envMap))
                return false;
        }
    }
    return true;
}

bool AircraftSelect::loadVisual(GngScene* scene, GngCubeMap* environment, const std::string& file, bool envMap)
{
    const std::string folder = path_.toStdString();
    const size_t slash = file.rfind('/');
    // Textures are looked for beside the model: "visual/body" as file gives the aircraft folder
    // plus "/visual/textures". A name without a slash has no folder part and leads to the
    // "textures" folder directly below the aircraft folder.
    const std::string textureFolder =
        folder + "/" + (slash == std::string::npos ? std::string() : file.substr(0, slash)) + "/textures";
    std::string modelPath;
    // The file name comes from the aircraft's configuration. confinedPath fills modelPath, and a
    // name that it rejects ends the loading here.
    if (!Btk::confinedPath(folder, file, modelPath)) {
        logError() << "refused model file outside the aircraft folder: " << file;
        logError() << "couldn't load ac visual model!";
        return false;
    }
    logDebug() << "load(" << modelPath << ", " << textureFolder << ")";
    GngNativeIO reader;
    // A block without a file name gives a null model and is reported like a file that could not be
    // read.
    BtkRefPtr<GngGroup> model = file.empty() ? nullptr : reader.read(scene, modelPath, textureFolder, nullptr);
    if (!model) {
        logError() << "couldn't load ac visual model!";
        return false;
    }
    if (envMap && environment) {
        // A model can come without a state of its own; one is created so that the material and
        // texture calls have something to write to.
        if (!model->state())
            model->setState(new GngState);
        GngState* state = model->state();
        state->setDiffuse(bothFaces, GngVec4f(1.0f, 1.0f, 1.0f, 1.0f));
        state->setAmbient(bothFaces, GngVec4f(0.4f, 0.4f, 0.4f, 1.0f));
        state->setShininess(bothFaces, 32.0f);
        state->setTexture(environment, 1);
        state->setTextureModeOff(cubeMapMode, 1);
    }
    for (const auto& rest : restPhases) {
        GngNodeList nodes;
        model->findByNamePart(rest.first, nodes);
        // Nodes are found by part of their name, so some may not be animations; the cast skips
        // those.
        for (const auto& node : nodes)
            if (auto* animation = dynamic_cast<GngAnimationNode*>(node.get()))
                animation->setPhase(rest.second);
    }
    // A model without a node of this name is fine and stays as it is.
    if (GngNode* propeller = model->findByName("prop_moving"))
        propeller->hidden = true;
    modelHolder_->addChild(model.get());
    modelHolder_->matrix = displayOrientation();
    // fitView and paintGL use the bounding radius, so it must be recomputed after the child and
    // the matrix have changed.
    modelHolder_->dirtyBound();
    return true;
}

// Reads the lines of one block up to its end. Returns false for a position that is not exactly
// three numbers, or if the file ends before the block does.
bool AircraftSelect::readLoadStation(BtkCfgFile& file, LoadStation& station)
{
    char line[lineSize];
    std::string text;
    std::vector<double> position;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::isBlockEnd(line))
            return true;
        // The chain stops at the first key that matches, so a line sets at most one property.
        // Several keys share a field: min and min_mass; max, max_mass and capacity; mass and
        // default_level. If a block has more than one of them, the later line wins.
        if (BtkCfgFile::getString(line, "name", text)) {
            station.name = utf8(text);
        } else if (BtkCfgFile::matchKey(line, "position")) {
            if (!file.getDoubleArray(line, "position", position) || position.size() != 3)
                return false;
            for (int i = 0; i < 3; ++i)
                station.position[i] = position[i];
        } else if (!BtkCfgFile::getDouble(line, "mass", station.level) &&
                   !BtkCfgFile::getDouble(line, "min", station.min) &&
                   !BtkCfgFile::getDouble(line, "min_mass", station.min) &&
                   !BtkCfgFile::getDouble(line, "max", station.max) &&
                   !BtkCfgFile::getDouble(line, "max_mass", station.max) &&
                   !BtkCfgFile::getDouble(line, "capacity", station.max)) {
            BtkCfgFile::getDouble(line, "default_level", station.level);
        }
    }
    logError() << "Mass missing panel bracket. ";
    return false;
}

// Sorts the blocks of mass.dat into four lists in file order. A missing file or a broken block
// fails the load, unlike in readUserOptions.
bool AircraftSelect::readMass()
{
    const QString massPath = path_ + "/mass.dat";
    BtkCfgFile file(massPath.toStdString());
    if (!file.is_open() || file.fail()) {
        logError() << "couldn't open config file";
        logError() << "file = " << massPath.toStdString();
        return false;
    }
    char line[lineSize];
    while (file.getLine(line, lineSize)) {
        std::vector<LoadStation>* list = nullptr;
        // Made anew for each line, so no value of an earlier block carries over. Defaults set
        // below come before readLoadStation, which lets the block's own keys replace them.
        LoadStation station;
        if (file.isBlock(line, "seat")) {
            list = &seats_;
            station.max = 110.0; // kg: a seat that names no upper end
        } else if (file.isBlock(line, "water")) {
            list = &water_;
        } else if (file.isBlock(line, "fuel")) {
            list = &fuel_;
        } else if (file.isBlock(line, "mass")) {
            list = &fixedMasses_;
        } else {
            // A line that opens no block can still give the maximum takeoff weight; otherwise it
            // is ignored.
            BtkCfgFile::getDouble(line, "mtow", mtow_);
            continue;
        }
        if (!readLoadStation(file, station))
            return false;
        list->push_back(station);
    }
    return true;
}

void AircraftSelect::readUserOptions()
{
    const QString userPath = optionsPath();
    BtkCfgFile file(userPath.toStdString());
    // No saved options yet: the values from the aircraft's own files stay.
    if (!file.is_open() || file.fail())
        return;
    char line[lineSize];
    std::string text;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "aircraft_reg", text)) {
            registration_ = utf8(text);
            continue;
        }
        if (BtkCfgFile::getString(line, "comp_id", text)) {
            compId_ = utf8(text);
            continue;
        }
        if (readColour(file, line, "reg_color", regColor_, userPath) ||
            readColour(file, line, "comp_color", compColor_, userPath))
            continue;
        int kind = -1; // 0 seat, 1 water, 2 fuel
        // Both names mean a seat here, although writeOptions writes "seat".
        if (file.isBlock(line, "weight") || file.isBlock(line, "seat"))
            kind = 0;
        else if (file.isBlock(line, "water"))
            kind = 1;
        else if (file.isBlock(line, "fuel"))
            kind = 2;
        if (kind < 0)
            continue;
        LoadStation station;
        // Seats are saved with "mass" and tanks with "level", as writeOptions does; a different
        // key inside the block is ignored.
        const char* levelKey = kind == 0 ? "mass" : "level";
        bool closed = false;
        while (!closed && file.getLine(line, lineSize)) {
            if (BtkCfgFile::getString(line, "name", text))
                station.name = utf8(text);
            else if (!BtkCfgFile::getDouble(line, levelKey, station.level))
                closed = BtkCfgFile::isBlockEnd(line);
        }
        // A last block without its "}" is dropped; nothing to report.
        if (!closed)
            return;
        // station carries just a name and a level from this file; the setters merge it into the
        // list loaded from mass.dat.
        if (kind == 0)
            setSeat(station);
        else if (kind == 1)
            setWater(station);
        else
            setFuel(station);
    }
}

void AircraftSelect::setWater(const LoadStation& station)
{
    setLevel(water_, station);
}

void AircraftSelect::setSeat(const LoadStation& station)
{
    setLevel(seats_, station);
}

void AircraftSelect::setFuel(const LoadStation& station)
{
    setLevel(fuel_, station);
}

// Builds the whole text in memory and hands it over in a single call. Returns false, with a log
// entry, if the file could not be written.
bool AircraftSelect::writeOptions()
{
    // The user's folder for this aircraft may not exist before the first save.
    ensureDirectory(QString::fromStdString(Btk::userDir) + "/aircraft/" + id_);
    const QString path = optionsPath();
    logDebug() << "saving aircraft options: " << path.toStdString();

    auto local = [](const QString& text) { return text.toLocal8Bit().toStdString(); };
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "# User options for " << local(id_) << "\n\n";
    out << "aircraft_reg = " << local(registration_) << "\n";
    out << "comp_id      = " << local(compId_) << "\n";
    out << "reg_color    = " << colourText(regColor_) << "\n";
    out << "comp_color   = " << colourText(compColor_) << "\n\n";
    // Fixed masses are not written: they come from mass.dat, and readUserOptions has no block for
    // them.
    for (const LoadStation& s : seats_)
        out << "seat {\n   name = " << local(s.name) << "\n   mass = " << number(s.level) << "\n}\n";
    // Both lists share one format, and comparing the pointer picks the block's name. A water
    // station "Wing" at level 60 becomes a water block with name = Wing and level = 60.
    for (const auto* list : {&water_, &fuel_})
        for (const LoadStation& s : *list)
            out << (list == &water_ ? "water {\n" : "fuel {\n") << "   name  = " << local(s.name)
                << "\n   level = " << number(s.level) << "\n}\n";
    const bool written = Btk::writeFileAtomic(path.toStdString(), out.str());
    if (!written) {
        logError() << "Couldn't open aircraft options file " << path.toStdString();
        return false;
    }
    return true;
}
