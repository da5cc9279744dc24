/*
 * Turns a text description into a scene tree in one pass over its lines. readBlock calls itself
 * for a nested block and gathers the block's keys in a multimap; at the closing brace, or for a
 * node at its first child block, those keys go to makeState, makeGroup or makeGeometry. These
 * check the keys through checkKeys, numbers and number, then build the engine object. Finished
 * states wait in states_, where later geometry finds them by name. A failing step sets error_
 * through fail and returns false, or a null group, which ends the read.
 */
#include "ModelDescription.h"

#include "Mesh.h"
#include "MeshNode.h"

#include "base/BtkCfgFile.h"
#include "base/BtkText.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLinearControl.h"
#include "engine/GngMaterialAttribute.h"
#include "engine/GngMatrixd.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngTransform.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// getDoubleArray is handed the line buffer without its length, so the buffer takes its size from
// BtkCfgFile's own constant.
constexpr int lineSize = BtkCfgFile::continuationSize;
// Limits that keep a mistyped number from asking for a huge mesh.
constexpr int maxSegments = 256;
// Applies to profile points and to sections separately, so a loft may still ask for a grid of 1000
// by 1000. The messages in makeGeometry spell out 256 and 1000 and have to change together with
// these constants.
constexpr size_t maxLoftPoints = 1000;

const char* skipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The words of a line up to "=", "{" or a comment.
std::vector<std::string> leadingWords(const char* line)
{
    // "size = [ 4 3 3 ]" gives just "size", and "transform body {" gives "transform" and "body". A
    // quoted name with blanks falls apart into several words here; readBlock takes it from the
    // line itself instead.
    std::vector<std::string> words;
    const char* p = skipBlanks(line);
    while (*p && *p != '=' && *p != '{' && *p != '#' && *p != '}') {
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '=' && *p != '{')
            ++p;
        words.emplace_back(start, size_t(p - start));
        p = skipBlanks(p);
    }
    return words;
}

// A kind listed here needs its own branch in makeGroup, which would otherwise reach setName with a
// null group.
bool isNodeKind(const std::string& kind)
{
    return kind == "group" || kind == "transform" || kind == "control" || kind == "lod" || kind == "level";
}

// makeGeometry treats a kind that is neither box nor cylinder as a loft, so a new kind needs a
// branch there too.
bool isGeometryKind(const std::string& kind)
{
    return kind == "box" || kind == "cylinder" || kind == "loft";
}

// Needs at least three numbers, which makeState checks before the call; without a fourth, alpha is
// 1.
GngVec4f colourOf(const std::vector<double>& v)
{
    return GngVec4f(float(v[0]), float(v[1]), float(v[2]), v.size() > 3 ? float(v[3]) : 1.0f);
}

BtkVec3d vec(const std::vector<double>& v)
{
    return BtkVec3d(v[0], v[1], v[2]);
}

// T(translate) x R(axis, angle) x S(uniform scale).
GngMatrix transformMatrix(const std::vector<double>& translate, const std::vector<double>& rotate, double scale)
{
    GngMatrixd m;
    double angle = rotate[3] * M_PI / 180.0;
    BtkVec3d axis(rotate[0], rotate[1], rotate[2]);
    // An angle of 0 or an axis of no length means no rotation; the length test also keeps the
    // division below from dividing by zero.
    if (angle != 0 && axis.length() > 0) {
        axis = axis / axis.length();
        double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        double x = axis.x, y = axis.y, z = axis.z;
        // The axis-angle matrix for a unit axis. For rotate = [ 0 0 1 90 ], c is about 0 and s and
        // t are 1, so the first column becomes (0, 1, 0): x turns towards y.
        const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                                {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                                {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m.at(i, j) = r[i][j];
        m.kind |= GngKind::rotation;
    }
    // Only the 3x3 part is scaled and the translation is written afterwards, so the offset keeps
    // its length: with scale 2 and translate = [ 0 0 -1.5 ] the origin still lands at z = -1.5.
    if (scale != 1) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m.at(i, j) *= scale;
        m.kind |= GngKind::uniformScale;
    }
    if (translate[0] != 0 || translate[1] != 0 || translate[2] != 0) {
        for (int i = 0; i < 3; ++i)
            m.at(i, 3) = translate[size_t(i)];
        m.kind |= GngKind::translation;
    }
    GngMatrix out;
    for (int i = 0; i < 16; ++i)
        out[i] = float(m[i]);
    // The loop copies just the 16 elements, so the flags gathered for the parts that were applied
    // have to be handed over separately.
    out.kind = m.kind;
    return out;
}

} // namespace

// The result is false in each case so that callers can write "return fail(...)"; makeGroup, which
// returns a pointer, calls it and then returns null itself.
bool ModelDescription::fail(const std::string& where, const std::string& what)
{
    error_ = where + ": " + what;
    return false;
}

bool ModelDescription::read(const std::string& path)
{
    BtkCfgFile cfg(path);
    if (!cfg.is_open())
        return fail(path, "cannot open the description");
    // The new root is in place before parsing starts, so after a failed read root() gives a partly
    // built tree; use it only when read returned true. states_ starts empty for each file, while
    // textures_ is kept from one read to the next.
    root_ = new GngGroup(nullptr);
    // "windsock.txt" names the root "windsock" until a top-level "name" key replaces it.
    root_->setName(std::filesystem::path(path).stem().string());
    states_.clear();
    error_.clear();
    return readBlock(cfg, "model", "", root_.get());
}

bool ModelDescription::readProperty(BtkCfgFile& cfg, char* line, const std::string& key, Properties& out)
{
    Property prop;
    // Taken before the value is read, because a bracketed list may run on over further lines and
    // errors should point to the line of the key.
    prop.location = cfg.location();
    const char* equals = std::strchr(line, '=');
    if (!equals)
        return fail(prop.location, "expected \"" + key + " = value\" or a block");
    const char* value = skipBlanks(equals + 1);
    if (*value == '[') {
        if (!cfg.getDoubleArray(line, key.c_str(), prop.numbers))
            return fail(prop.location, "bad list for \"" + key + "\"");
    } else {
        // A single value is kept as text and, if strtod consumes all of it, as a number too: "16"
        // fills both, "planks.png" only the text. "2x" stays text, so a numeric key given it fails
        // later in numbers for having none. A bracketed list leaves the text empty.
        if (!BtkCfgFile::getString(line, key.c_str(), prop.text) || prop.text.empty())
            return fail(prop.location, "no value for \"" + key + "\"");
        char* end = nullptr;
        double number = std::strtod(prop.text.c_str(), &end);
        if (end && *end == 0)
            prop.numbers.push_back(number);
    }
    out.emplace(key, prop);
    return true;
}

// Reads up to the closing brace of the block whose opening line the caller has consumed, or to the
// end of the file for "model". In the example of the header, "transform body" collects translate,
// makes its group when "box walls" opens, passes that group down as the parent of the box, and is
// added to the root at its own brace. The name is empty only for the model, whose parent is the
// root itself.
bool ModelDescription::readBlock(BtkCfgFile& cfg, const std::string& kind, const std::string& name,
                                 GngGroup* parent)
{
    std::string opened = cfg.location();
    Properties props;
    // Children are made after the block's own keys are known, so collect them first:
    // a node block makes its group before its first child block and fills it as it goes.
    BtkRefPtr<GngGroup> group = kind == "model" ? BtkRefPtr<GngGroup>(parent) : nullptr;
    char line[lineSize];
    while (cfg.getLine(line, lineSize)) {
        // Kept in a member so that makeGeometry, which runs at the closing brace, can report that
        // line for faults that belong to no single key.
        location_ = cfg.location();
        const char* start = skipBlanks(line);
        if (*start == '}') {
            if (kind == "model")
                return fail(location_, "\"}\" without a block");
            if (kind == "state")
                return makeState(name, props);
            if (isGeometryKind(kind))
                return makeGeometry(kind, name, props, parent);
            // A node block without child blocks has no group yet at this point. When makeGroup
            // returns null it has already set the error.
            if (!group && !(group = makeGroup(kind, name, props)))
                return false;
            // The group joins its parent only once its own content is complete, so a block that
            // fails on the way is never attached.
            parent->addChild(group.get());
            // Only "level" blocks are let into a "lod", so this group is a level. Its "min" passed
            // checkKeys in makeGroup but is applied here, where the parent is known.
            if (auto* lod = dynamic_cast<GngLODGroup*>(parent)) {
                double minimum = 0;
                if (!number(props, "min", minimum, 0))
                    return false;
                lod->setMinimum(group.get(), minimum);
            }
            return true;
        }
        std::vector<std::string> words = leadingWords(line);
        if (words.empty())
            return fail(location_, "cannot read this line");
        if (std::strchr(line, '{')) {
            const std::string& child = words[0];
            // A block without a name is called after its kind: "level {" becomes a level named
            // "level".
            std::string childName = words.size() > 1 ? words[1] : child;
            // A name in double quotes may hold blanks ("roll_Main wheel").
            if (const char* quote = std::strchr(line, '"')) {
                const char* close = std::strchr(quote + 1, '"');
                if (!close || close == quote + 1)
                    return fail(location_, "a quoted name needs its closing quote and a text");
                childName.assign(quote + 1, close);
            }
            // A "lod" takes levels and nothing else, and a level stands nowhere else. States
            // belong to the top level, and state and geometry blocks take no blocks at all, so
            // group stays null for them.
            bool inNode = kind == "model" || (isNodeKind(kind) && kind != "lod");
            bool allowed = kind == "lod" ? child == "level"
                                         : inNode && child != "level" &&
                                               (isNodeKind(child) || isGeometryKind(child) ||
                                                (child == "state" && kind == "model"));
            if (!allowed)
                return fail(location_, "a \"" + child + "\" block cannot stand in " +
                                           (kind == "model" ? std::string("the file") : "a \"" + kind + "\""));
            // Checked as the block opens, so the error names its first line; the name enters
            // states_ only when the block closes.
            if (child == "state" && states_.count(childName))
                return fail(location_, "state \"" + childName + "\" is defined twice");
            // The first child block fixes the keys of this one: makeGroup runs once, with the
            // properties read so far, and later children reuse its group.
            if (child != "state" && !group && !(group = makeGroup(kind, name, props)))
                return false;
            if (!readBlock(cfg, child, childName, group.get()))
                return false;
            continue;
        }
        if (words.size() != 1)
            return fail(location_, "expected \"key = value\"");
        if (!readProperty(cfg, line, words[0], props))
            return false;
        // Once the group exists its keys have been used, and a later one would be silently lost.
        // The model has its group from the start, so its "name" may also follow blocks.
        if (group && kind != "model")
            return fail(location_, "the keys of a block come before its blocks");
        if (kind == "model") {
            if (words[0] != "name")
                return fail(location_, "unknown key \"" + words[0] + "\" (only \"name\" stands outside blocks)");
            root_->setName(props.find("name")->second.text);
        }
    }
    // The file ended inside a block. The error gives the line where the block opened, which is
    // more use than the end of the file.
    if (kind != "model")
        return fail(opened, "the \"" + kind + "\" block is not closed");
    return true;
}

bool ModelDescription::checkKeys(const std::string& kind, const Properties& props,
                                 const std::vector<std::string>& allowed)
{
    for (const auto& entry : props) {
        bool known = false;
        for (const std::string& key : allowed)
            known = known || key == entry.first;
        if (!known)
            return fail(entry.second.location, "unknown key \"" + entry.first + "\" in a \"" + kind + "\"");
        // Keys repeat in the multimap, so duplicates are refused here; only "section" may repeat,
        // once per station. The find calls elsewhere rely on this to meet a single entry.
        if (entry.first != "section" && props.count(entry.first) > 1)
            return fail(entry.second.location, "\"" + entry.first + "\" given twice");
    }
    return true;
}

bool ModelDescription::numbers(const Properties& props, const std::string& key, size_t count,
                               std::vector<double>& out, const std::vector<double>& fallback)
{
    // A missing key takes the fallback as it stands, without the checks on count and finiteness
    // below.
    auto found = props.find(key);
    if (found == props.end()) {
        out = fallback;
        return true;
    }
    const Property& prop = found->second;
    // A count of 0 accepts any list that is not empty, as a loft profile needs; otherwise the
    // count must match exactly, so callers may index the result without testing its size.
    bool sizeOk = count == 0 ? !prop.numbers.empty() : prop.numbers.size() == count;
    if (!sizeOk)
        return fail(prop.location, "\"" + key + "\" needs " + (count ? std::to_string(count) : "some") + " numbers");
    // strtod also reads "inf" and "nan". A NaN would slip through range tests such as segments <
    // 3, since comparisons with it are false.
    for (double v : prop.numbers)
        if (!std::isfinite(v))
            return fail(prop.location, "\"" + key + "\" holds a number that is not finite");
    out = prop.numbers;
    return true;
}

bool ModelDescription::number(const Properties& props, const std::string& key, double& out, double fallback)
{
    std::vector<double> v;
    if (!numbers(props, key, 1, v, {fallback}))
        return false;
    out = v[0];
    return true;
}

bool ModelDescription::makeState(const std::string& name, const Properties& props)
{
    if (!checkKeys("state", props,
                   {"diffuse", "ambient", "specular", "emission", "shininess", "colour", "texture", "blend",
                    "lighting", "cull", "alpha_test", "depth_write"}))
        return false;
    BtkRefPtr<GngState> state = new GngState();
    std::vector<double> v;
    const uint16_t bothFaces = 4;
    struct Material { const char* key; GngMaterialAttribute* (*make)(); };
    const Material materials[] = {
        {"diffuse", [] { return static_cast<GngMaterialAttribute*>(new GngDiffuse()); }},
        {"ambient", [] { return static_cast<GngMaterialAttribute*>(new GngAmbient()); }},
        {"specular", [] { return static_cast<GngMaterialAttribute*>(new GngSpecular()); }},
        {"emission", [] { return static_cast<GngMaterialAttribute*>(new GngEmission()); }},
    };
    for (const Material& material : materials) {
        // With diffuse alone, the ambient entry reads the diffuse numbers but still makes a
        // GngAmbient, so both attributes get the same colour.
        std::string key = material.key;
        // Ambient follows diffuse unless it is given.
        if (key == "ambient" && !props.count("ambient") && props.count("diffuse"))
            key = "diffuse";
        if (!props.count(key))
            continue;
        auto found = props.find(key);
        // Counted here and not by numbers, which takes one exact count, while a colour may have
        // three or four.
        if (found->second.numbers.size() != 3 && found->second.numbers.size() != 4)
            return fail(found->second.location, "\"" + key + "\" needs 3 or 4 numbers");
        GngMaterialAttribute* attribute = material.make();
        attribute->faces = bothFaces;
        attribute->setColour(colourOf(found->second.numbers));
        state->setAttribute(attribute);
    }
    double value = 0;
    if (props.count("shininess")) {
        if (!number(props, "shininess", value, 0))
            return false;
        state->setShininess(bothFaces, float(value));
    }
    if (props.count("colour")) {
        auto found = props.find("colour");
        if (found->second.numbers.size() != 3 && found->second.numbers.size() != 4)
            return fail(found->second.location, "\"colour\" needs 3 or 4 numbers");
        state->setColor(colourOf(found->second.numbers));
    }
    struct Switch { const char* key; uint32_t mode; };
    const Switch switches[] = {{"lighting", GL_LIGHTING}, {"cull", GL_CULL_FACE}, {"blend", GL_BLEND}};
    for (const Switch& s : switches) {
        // Three outcomes: an absent key leaves the mode untouched in this state, 0 disables it and
        // any other number enables it.
        if (!props.count(s.key))
            continue;
        if (!number(props, s.key, value, 0))
            return false;
        if (value != 0)
            state->enable(s.mode);
        else
            state->disable(s.mode);
    }
    // Has to follow the loop above, which fills the enables looked at here.
    if (state->enables.count(GL_BLEND))
        state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    if (props.count("alpha_test")) {
        if (!number(props, "alpha_test", value, 0))
            return false;
        // The presence of the key turns the test on, whatever its value: "alpha_test = 0" still
        // drops fragments of alpha 0, because GL_GREATER passes only values above the reference.
        state->enable(GL_ALPHA_TEST);
        state->setAttribute(new GngAlphaFunc(GL_GREATER, float(value)));
    }
    if (props.count("depth_write")) {
        if (!number(props, "depth_write", value, 1))
            return false;
        state->setAttribute(new GngDepthMask(value != 0 ? 1 : 0));
    }
    if (props.count("texture")) {
        const Property& texture = props.find("texture")->second;
        // Both kinds of slash are refused, whichever system the tool runs on. The text is also
        // empty when the value was a bracketed list.
        if (texture.text.empty() || texture.text.find_first_of("/\\") != std::string::npos)
            return fail(texture.location, "\"texture\" is a file name without folders");
        GngTexture2D* made = textures_.getTexture(texture.text, 0);
        made->setWrapS(GL_REPEAT);
        made->setWrapT(GL_REPEAT);
        made->setMagFilter(GL_LINEAR);
        made->setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
        state->setTexture(made, 0);
        state->setTextureModeOn(GL_TEXTURE_2D, 0);
    }
    // Entered last, so geometry can only find a state whose keys were all accepted.
    states_[name] = state;
    return true;
}

// Makes the empty node for a block from its keys alone; readBlock adds the children and attaches
// it. Returns null with the error set when a key is wrong.
BtkRefPtr<GngGroup> ModelDescription::makeGroup(const std::string& kind, const std::string& name,
                                                const Properties& props)
{
    BtkRefPtr<GngGroup> group;
    if (kind == "group" || kind == "level") {
        if (!checkKeys(kind, props, kind == "level" ? std::vector<std::string>{"min"} : std::vector<std::string>{}))
            return nullptr;
        group = new GngGroup(nullptr);
    } else if (kind == "lod") {
        if (!checkKeys(kind, props, {}))
            return nullptr;
        group = new GngLODGroup(nullptr);
    } else if (kind == "transform") {
        std::vector<double> translate, rotate;
        double scale = 1;
        if (!checkKeys(kind, props, {"translate", "rotate", "scale"}) ||
            !numbers(props, "translate", 3, translate, {0, 0, 0}) ||
            !numbers(props, "rotate", 4, rotate, {0, 0, 1, 0}) || !number(props, "scale", scale, 1))
            return nullptr;
        // The fallback is 1, so a scale that fails here was given in the file and find has an
        // entry to point to. The same holds for "type" below, whose default passes its test.
        if (scale <= 0) {
            fail(props.find("scale")->second.location, "\"scale\" must be above 0");
            return nullptr;
        }
        group = new GngTransform(nullptr, transformMatrix(translate, rotate, scale));
    } else if (kind == "control") {
        std::vector<double> pivot, axis, range;
        if (!checkKeys(kind, props, {"type", "pivot", "axis", "range"}) ||
            !numbers(props, "pivot", 3, pivot, {0, 0, 0}) || !numbers(props, "axis", 3, axis, {0, 0, 1}) ||
            !numbers(props, "range", 2, range, {0, 1}))
            return nullptr;
        auto type = props.find("type");
        std::string typeName = type == props.end() ? "rotation" : type->second.text;
        if (typeName != "rotation" && typeName != "translation") {
            fail(type->second.location, "\"type\" is rotation or translation");
            return nullptr;
        }
        BtkRefPtr<GngLinearControl> control = new GngLinearControl(
            nullptr, typeName == "rotation" ? GngLinearControl::Rotation : GngLinearControl::Translation);
        for (int i = 0; i < 3; ++i) {
            control->pivot[i] = float(pivot[size_t(i)]);
            control->axis[i] = float(axis[size_t(i)]);
        }
        control->rangeStart = range[0];
        control->rangeEnd = range[1];
        // Comes after pivot, axis and range, so the phase is set on a control that already holds
        // the values of the file.
        control->setPhase(0);
        group = control;
    }
    group->setName(name);
    return group;
}

bool ModelDescription::makeGeometry(const std::string& kind, const std::string& name, const Properties& props,
                                    GngGroup* parent)
{
    // Stays null when the block names no state, and the mesh then goes to makeMeshNode without
    // one. The pointer is borrowed; states_ holds the reference meanwhile.
    GngState* state = nullptr;
    auto stateName = props.find("state");
    if (stateName != props.end()) {
        // Looked up by text, so a state named "12" is found although its name also reads as a
        // number.
        auto found = states_.find(stateName->second.text);
        if (found == states_.end())
            return fail(stateName->second.location, "no state \"" + stateName->second.text + "\" defined above");
        state = found->second.get();
    }
    double texScale = 1;
    Mesh mesh;
    if (kind == "box") {
        std::vector<double> centre, size;
        if (!checkKeys(kind, props, {"state", "centre", "size", "tex_scale"}) ||
            !numbers(props, "centre", 3, centre, {0, 0, 0}) || !numbers(props, "size", 3, size, {1, 1, 1}) ||
            !number(props, "tex_scale", texScale, 1))
            return false;
        mesh = makeBox(vec(centre), vec(size), texScale);
    } else if (kind == "cylinder") {
        std::vector<double> from, to;
        double radius = 0.5, radiusTo = 0, segments = 16, caps = 1;
        // The calls run left to right and stop at the first failure. "radius" must be read before
        // "radius_to", whose fallback it is: radius = 0.05 alone gives a straight post with 0.05
        // at both ends.
        if (!checkKeys(kind, props, {"state", "from", "to", "radius", "radius_to", "segments", "caps", "tex_scale"}) ||
            !numbers(props, "from", 3, from, {0, 0, 0}) || !numbers(props, "to", 3, to, {0, 0, -1}) ||
            !number(props, "radius", radius, 0.5) || !number(props, "radius_to", radiusTo, radius) ||
            !number(props, "segments", segments, 16) || !number(props, "caps", caps, 1) ||
            !number(props, "tex_scale", texScale, 1))
            return false;
        // Tested as a double, then cut to an int: 3.7 makes 3 segments, while 256.5 is refused.
        // One radius may be 0 for a cone tip, but not both.
        if (segments < 3 || segments > maxSegments || radius < 0 || radiusTo < 0 || (radius == 0 && radiusTo == 0))
            return fail(location_, "a cylinder needs 3 to 256 segments and a radius above 0 at one end at least");
        mesh = makeCylinder(vec(from), vec(to), radius, radiusTo, int(segments), caps != 0, texScale);
    } else {
        std::vector<double> profile;
        double closed = 1, caps = 1;
        if (!checkKeys(kind, props, {"state", "axis", "profile", "section", "closed", "caps", "tex_scale"}) ||
            !numbers(props, "profile", 0, profile, {}) || !number(props, "closed", closed, 1) ||
            !number(props, "caps", caps, 1) || !number(props, "tex_scale", texScale, 1))
            return false;
        auto axisKey = props.find("axis");
        std::string axisName = axisKey == props.end() ? "x" : axisKey->second.text;
        int axis = axisName == "x" ? 0 : axisName == "y" ? 1 : axisName == "z" ? 2 : -1;
        std::vector<LoftSection> sections;
        // Entries with equal keys keep their order of insertion in a multimap, so the sections
        // come out in the order of the file, the order makeLoft goes through them.
        auto range = props.equal_range("section");
        for (auto it = range.first; it != range.second; ++it) {
            const std::vector<double>& s = it->second.numbers;
            if (s.size() != 5)
                return fail(it->second.location, "a section is [ station centre_u centre_v scale_u scale_v ]");
            sections.push_back({s[0], s[1], s[2], s[3], s[4]});
        }
        if (profile.size() / 2 > maxLoftPoints || sections.size() > maxLoftPoints)
            return fail(location_, "a loft takes at most 1000 profile points and 1000 sections");
        // makeLoft knows nothing of the file, so it returns only the reason and the location is
        // added here.
        std::string why;
        if (!makeLoft(profile, sections, axis, closed != 0, caps != 0, texScale, mesh, why))
            return fail(location_, why);
    }
    parent->addChild(makeMeshNode(mesh, name, state).get());
    return true;
}
