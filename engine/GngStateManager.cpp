#include "engine/GngStateManager.h"

#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "engine/GngTexture.h"
#include "engine/GngVertexArrayGroup.h"

#include <GL/glext.h>

namespace {
GngStateManager* currentManager = nullptr;
int nextSerial = 0;
} // namespace

GngStateManager::GngStateManager()
    : serial_(nextSerial++), current_(new GngState()), colour_(new GngColorAttribute()),
      defaultAmbient_(new GngAmbient()), defaultDiffuse_(new GngDiffuse()), defaultSpecular_(new GngSpecular()),
      defaultEmission_(new GngEmission()), defaultShininess_(new GngShininess())
{
    if (!currentManager)
        currentManager = this;
}

GngStateManager::~GngStateManager()
{
    if (currentManager == this)
        currentManager = nullptr;
}

GngStateManager* GngStateManager::current()
{
    return currentManager;
}

void GngStateManager::makeCurrent(GngStateManager* manager)
{
    currentManager = manager;
}

void GngStateManager::enableMode(std::set<uint32_t>& on, std::set<uint32_t>& off, uint32_t mode)
{
    if (on.count(mode))
        return;
    GngGLCalls::enable(mode);
    off.erase(mode);
    on.insert(mode);
}

void GngStateManager::disableMode(std::set<uint32_t>& on, std::set<uint32_t>& off, uint32_t mode)
{
    // A mode not known on is taken to be off already.
    if (!on.count(mode))
        return;
    GngGLCalls::disable(mode);
    on.erase(mode);
    off.insert(mode);
}

void GngStateManager::enable(uint32_t mode)
{
    enableMode(current_->enables, current_->disables, mode);
}

void GngStateManager::disable(uint32_t mode)
{
    disableMode(current_->enables, current_->disables, mode);
}

void GngStateManager::selectUnit(int unit)
{
    if (current_->activeUnit == unit)
        return;
    GngGLCalls::activeTexture(GLenum(GL_TEXTURE0 + unit));
    current_->activeUnit = unit;
}

GngTexUnit& GngStateManager::unitRecord(int unit)
{
    return current_->getTexUnit(unit);
}

void GngStateManager::forgetUnit0Texture()
{
    unitRecord(0).texture = nullptr;
}

void GngStateManager::enableTexMode(uint32_t mode, int unit)
{
    selectUnit(unit);
    GngTexUnit& record = unitRecord(unit);
    enableMode(record.enables, record.disables, mode);
}

void GngStateManager::disableTexMode(uint32_t mode, int unit)
{
    selectUnit(unit);
    GngTexUnit& record = unitRecord(unit);
    disableMode(record.enables, record.disables, mode);
}

void GngStateManager::applyAttribute(GngStateAttribute* attribute)
{
    attribute->apply();
    current_->attributes[attribute->type()] = attribute;
}

void GngStateManager::setColor(const GngVec4f& colour)
{
    colour_->colour = colour;
    applyAttribute(colour_.get());
}

void GngStateManager::applyUnitAttributes(const GngTexUnit& unit, GngTexUnit& record, bool forgetMissing)
{
    if (unit.texture)
        unit.texture->apply(record);
    else if (forgetMissing)
        record.texture = nullptr;
    if (unit.environment)
        unit.environment->apply(record);
    else if (forgetMissing)
        record.environment = nullptr;
    if (unit.generation)
        unit.generation->apply(record);
    else if (forgetMissing)
        record.generation = nullptr;
}

bool GngStateManager::unitNeedsWork(const GngTexUnit& unit, int index)
{
    const GngTexUnit& record = unitRecord(index);
    for (uint32_t mode : unit.enables)
        if (!record.enables.count(mode))
            return true;
    for (uint32_t mode : unit.disables)
        if (record.enables.count(mode))
            return true;
    return (unit.texture && unit.texture->needsApply(record)) ||
           (unit.environment && unit.environment->needsApply(record)) ||
           (unit.generation && unit.generation->needsApply(record));
}

void GngStateManager::applyUnit(const GngTexUnit& unit, int index)
{
    // A unit that is already as asked is not even selected, so an unchanged state with
    // several units costs no GL call.
    if (!unitNeedsWork(unit, index)) {
        if (unit.texture)
            unit.texture->markUsed();
        return;
    }
    selectUnit(index);
    GngTexUnit& record = unitRecord(index);
    for (uint32_t mode : unit.enables)
        enableMode(record.enables, record.disables, mode);
    for (uint32_t mode : unit.disables)
        disableMode(record.enables, record.disables, mode);
    applyUnitAttributes(unit, record, false);
}

void GngStateManager::applyUnitExclusive(const GngTexUnit& unit, int index)
{
    selectUnit(index);
    GngTexUnit& record = unitRecord(index);
    for (uint32_t mode : unit.enables)
        enableMode(record.enables, record.disables, mode);
    std::set<uint32_t> stray;
    for (uint32_t mode : record.enables)
        if (!unit.enables.count(mode))
            stray.insert(mode);
    for (uint32_t mode : stray)
        disableMode(record.enables, record.disables, mode);
    for (uint32_t mode : unit.disables)
        if (!record.disables.count(mode)) {
            disableMode(record.enables, record.disables, mode);
            record.disables.insert(mode);
        }
    applyUnitAttributes(unit, record, true);
}

void GngStateManager::apply(const GngState& state)
{
    for (uint32_t mode : state.enables)
        enable(mode);
    for (uint32_t mode : state.disables)
        disable(mode);
    for (const auto& entry : state.attributes) {
        GngStateAttribute* attribute = entry.second.get();
        if (!attribute)
            continue;
        auto held = current_->attributes.find(entry.first);
        if (held == current_->attributes.end() || held->second.get() != attribute || attribute->needsApply())
            applyAttribute(attribute);
    }
    for (size_t i = 0; i < state.units.size(); ++i)
        state.units[i].apply(*this, int(i));
    selectUnit(state.activeUnit);
}

void GngStateManager::pushState()
{
    stack_.push_back(new GngState(*current_));
}

void GngStateManager::popState()
{
    if (stack_.empty()) {
        logError() << "GngStateManager::popState() without pushState()";
        return;
    }
    BtkRefPtr<GngState> saved = stack_.back();
    stack_.pop_back();
    restore(*saved);
}

void GngStateManager::switchOffUnit(int unit, const GngTexUnit& record)
{
    selectUnit(unit);
    for (uint32_t mode : record.enables)
        GngGLCalls::disable(mode);
    if (record.environment && record.environment->mode != GL_MODULATE)
        GngGLCalls::texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void GngStateManager::restore(GngState& state)
{
    std::set<uint32_t> stray;
    for (uint32_t mode : current_->enables)
        if (!state.enables.count(mode))
            stray.insert(mode);
    for (uint32_t mode : stray)
        disable(mode);
    for (uint32_t mode : state.enables)
        enable(mode);
    for (uint32_t mode : state.disables)
        disable(mode);

    for (const auto& entry : current_->attributes) {
        auto own = state.attributes.find(entry.first);
        if ((own == state.attributes.end() || !own->second) && entry.second)
            state.attributes[entry.first] = entry.second->newInstance();
    }
    for (const auto& entry : state.attributes) {
        auto held = current_->attributes.find(entry.first);
        if (held == current_->attributes.end() || held->second.get() != entry.second.get())
            applyAttribute(entry.second.get());
    }

    std::vector<GngTexUnit>& records = current_->units;
    for (size_t u = state.units.size(); u < records.size(); ++u)
        switchOffUnit(int(u), records[u]);
    records.resize(state.units.size());
    for (size_t i = 0; i < state.units.size(); ++i)
        state.units[i].applyExclusive(*this, int(i));
    selectUnit(state.activeUnit);
}

void GngStateManager::applyTexture(GngTexture* texture, int unit)
{
    scratchUnit_.enable(texture->target);
    scratchUnit_.texture = texture;
    applyUnit(scratchUnit_, unit);
}

void GngStateManager::disableTexUnit(int unit)
{
    switchOffUnit(unit, unitRecord(unit));
}

void GngStateManager::resetTextureUnits()
{
    for (size_t u = 0; u < current_->units.size(); ++u)
        disableTexUnit(int(u));
    current_->units.clear();
    resetTexCoordArrays();
}

namespace {
// Binds a per-vertex array through the cache's rule: same data, nothing; none bound,
// switch the client array on first; null, switch it off every time.
template <class Array, class Bind>
void setClientArray(BtkRefPtr<Array>& bound, Array* array, GLenum kind, Bind bind)
{
    if (!array) {
        GngGLCalls::disableClientState(kind);
    } else if (!bound) {
        GngGLCalls::enableClientState(kind);
        bind(array);
    } else if (bound->data() != array->data()) {
        bind(array);
    }
    bound = array;
}
} // namespace

void GngStateManager::setVertexArray(GngVertexArray* array)
{
    setClientArray(vertexArray_, array, GL_VERTEX_ARRAY, [](GngVertexArray* a) { a->bind(); });
}

void GngStateManager::setNormalArray(GngNormalArray* array)
{
    setClientArray(normalArray_, array, GL_NORMAL_ARRAY, [](GngNormalArray* a) { a->bind(); });
}

void GngStateManager::setColorArray(GngColorArray* array)
{
    setClientArray(colorArray_, array, GL_COLOR_ARRAY, [](GngColorArray* a) { a->bind(); });
}

void GngStateManager::disableTexCoordArray(int unit)
{
    GngGLCalls::clientActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GngGLCalls::disableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GngStateManager::setTexCoordArrays(const GngTexCoordArrayList& arrays)
{
    size_t n = arrays.size();
    if (n != texCoordArrays_.size()) {
        for (size_t i = n; i < texCoordArrays_.size(); ++i)
            disableTexCoordArray(int(i));
        texCoordArrays_.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        GngTexCoordArray* array = arrays[i].get();
        GngTexCoordArray* bound = texCoordArrays_[i].get();
        if (!array) {
            disableTexCoordArray(int(i));
        } else if (!bound) {
            array->bind(int(i));
            GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
        } else if (bound->data() != array->data()) {
            array->bind(int(i));
        }
        texCoordArrays_[i] = array;
    }
    if (texCoordArrays_.empty())
        texCoordArrays_.resize(1);
}

void GngStateManager::resetTexCoordArrays()
{
    for (size_t i = 0; i < texCoordArrays_.size(); ++i)
        disableTexCoordArray(int(i));
    texCoordArrays_.assign(1, nullptr);
}

void GngStateManager::pushArrays()
{
    vertexStack_.push_back(vertexArray_);
    normalStack_.push_back(normalArray_);
    colorStack_.push_back(colorArray_);
    texCoordStack_.push_back(texCoordArrays_);
}

void GngStateManager::pushArrays(const GngVertexArrayGroup& group)
{
    pushArrays();
    setVertexArray(group.vertices.get());
    setNormalArray(group.normals.get());
    setColorArray(group.colours.get());
    setTexCoordArrays(group.texCoords);
}

void GngStateManager::popArrays()
{
    if (!vertexStack_.empty()) {
        setVertexArray(vertexStack_.back().get());
        vertexStack_.pop_back();
    }
    if (!normalStack_.empty()) {
        setNormalArray(normalStack_.back().get());
        normalStack_.pop_back();
    }
    if (!colorStack_.empty()) {
        setColorArray(colorStack_.back().get());
        colorStack_.pop_back();
    }
    if (!texCoordStack_.empty()) {
        GngTexCoordArrayList top = texCoordStack_.back();
        texCoordStack_.pop_back();
        setTexCoordArrays(top);
    }
}

void GngStateManager::applyLight(GngLight* light)
{
    for (size_t i = 0; i < lights_.size(); ++i)
        if (lights_[i].get() == light) {
            if (light->changed)
                light->apply(int(i));
            return;
        }
    if (lights_.size() >= maxLights) {
        // Once: the same light comes again every frame.
        if (!warnedLights_)
            logWarning() << "GngStateManager: more than " << maxLights << " lights, light not applied";
        warnedLights_ = true;
        return;
    }
    light->apply(int(lights_.size()));
    lights_.push_back(light);
}

GngBoundArrays GngStateManager::boundArrays() const
{
    GngBoundArrays bound;
    bound.vertices = vertexArray_;
    bound.normals = normalArray_;
    bound.colours = colorArray_;
    bound.texCoords = texCoordArrays_;
    if (bound.texCoords.empty())
        bound.texCoords.resize(1);
    return bound;
}
