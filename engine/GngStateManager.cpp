/*
 * Keeps a record of what GL has been told and sends just the differences when a state is applied.
 * pushState opens a level in which changes are noted; popState undoes them at once, while
 * popStateLazily turns them into pending_ entries that a later state may make unnecessary. While
 * an entry is pending, current_ holds what GL has and the entry what is logically in effect, so
 * flushPops must run before anything reads current_ as the true state. Vertex arrays work alike:
 * the wanted arrays may run ahead of the bound ones until flushArrays.
 */
#include "engine/GngStateManager.h"

#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "engine/GngTexture.h"
#include "engine/GngVertexArrayGroup.h"

#include <GL/glext.h>

#include <algorithm>

namespace {
// One manager at a time for the whole program, reached through current(); the pointer does not own
// it.
GngStateManager* currentManager = nullptr;
int nextSerial = 0;
} // namespace

GngStateManager::GngStateManager()
    : serial_(nextSerial++), current_(new GngState()), colour_(new GngColorAttribute()),
      defaultAmbient_(new GngAmbient()), defaultDiffuse_(new GngDiffuse()), defaultSpecular_(new GngSpecular()),
      defaultEmission_(new GngEmission()), defaultShininess_(new GngShininess())
{
    // The first manager becomes current by itself; later ones need makeCurrent.
    if (!currentManager)
        currentManager = this;
}

GngStateManager::~GngStateManager()
{
    // Callers of current() must allow for null after this.
    if (currentManager == this)
        currentManager = nullptr;
}

GngStateManager* GngStateManager::current()
{
    return currentManager;
}

void GngStateManager::makeCurrent(GngStateManager* manager)
{
    // Each manager knows only its own buffer binds: none is left bound for the next one.
    if (currentManager && currentManager != manager) {
        // Undone now, because these GL calls belong to the state the outgoing manager tracks.
        currentManager->flushPops();
        currentManager->releaseBuffers();
    }
    currentManager = manager;
}

void GngStateManager::noteMode(uint32_t mode, bool wasOn)
{
    // Outside a level nobody will undo the change, and an undo must not be noted as a change
    // itself.
    if (levels_.empty() || undoing_)
        return;
    // All levels share one list of changes; wasOn is 1 or 0 for a capability and -1 for an
    // attribute.
    changes_.push_back({mode, int8_t(wasOn ? 1 : 0), nullptr});
}

GngStateManager::Pending* GngStateManager::findPending(uint32_t key, bool attribute)
{
    for (Pending& entry : pending_)
        if (entry.key == key && (entry.on < 0) == attribute)
            return &entry;
    return nullptr;
}

void GngStateManager::dropPending(Pending* entry)
{
    // The index comes from the entry's address, so entry must point into pending_. Erasing moves
    // later entries: pointers from findPending are dead afterwards.
    pending_.erase(pending_.begin() + (entry - pending_.data()));
}

std::vector<GngTexUnit>& GngStateManager::unitRecords()
{
    // Whoever asks for the records may change them.
    stateChanged();
    // The units are copied at their first touch within a level, so a level that leaves texturing
    // alone costs no copy. An outer level need not save for an inner one, whose pop brings the
    // units back first.
    if (!levels_.empty() && !undoing_ && !levels_.back().unitsSaved) {
        levels_.back().units = current_->units;
        levels_.back().unitsSaved = true;
    }
    return current_->units;
}

void GngStateManager::enableMode(std::set<uint32_t>& on, std::set<uint32_t>& off, uint32_t mode)
{
    // Works on either the state's own sets or those of one unit; for a unit the caller must have
    // selected it, as GL switches texture modes on the selected unit.
    if (on.count(mode))
        return;
    GngGLCalls::enable(mode);
    stateChanged();
    off.erase(mode);
    on.insert(mode);
}

void GngStateManager::disableMode(std::set<uint32_t>& on, std::set<uint32_t>& off, uint32_t mode)
{
    // A mode not known on is taken to be off already.
    if (!on.count(mode))
        return;
    GngGLCalls::disable(mode);
    stateChanged();
    on.erase(mode);
    off.insert(mode);
}

void GngStateManager::enable(uint32_t mode)
{
    Pending* pending = findPending(mode, false);
    // A pending entry overrules current_. If blending was popped lazily, current_ still lists it
    // as on but the entry says off, so this call is a real change.
    if (pending ? pending->on > 0 : current_->enables.count(mode) != 0)
        return;
    noteMode(mode, false);
    if (pending) {
        // GL still has it on from before a lazy pop.
        dropPending(pending);
        stateChanged();
        return;
    }
    // Nothing pending means that current_ is also the logical state, and GL has to be told.
    enableMode(current_->enables, current_->disables, mode);
}

void GngStateManager::disable(uint32_t mode)
{
    Pending* pending = findPending(mode, false);
    // Mirror of enable: a mode that is neither pending nor known on counts as off, and nothing is
    // sent.
    if (pending ? pending->on == 0 : current_->enables.count(mode) == 0)
        return;
    noteMode(mode, true);
    if (pending) {
        // The capability was waiting to be switched on again; GL still has it off, so dropping the
        // entry is enough.
        dropPending(pending);
        stateChanged();
        return;
    }
    disableMode(current_->enables, current_->disables, mode);
}

void GngStateManager::selectUnit(int unit)
{
    if (current_->activeUnit == unit)
        return;
    // A capability such as GL_TEXTURE_2D in a state's own sets acts on the selected unit:
    // what a lazy pop left to undo goes to the unit it was popped on.
    flushPops();
    GngGLCalls::activeTexture(GLenum(GL_TEXTURE0 + unit));
    stateChanged();
    current_->activeUnit = unit;
}

GngTexUnit& GngStateManager::unitRecord(int unit)
{
    std::vector<GngTexUnit>& records = unitRecords();
    // Growing moves the records: a reference to another unit's record does not survive this.
    if (records.size() <= size_t(unit))
        records.resize(size_t(unit) + 1);
    return records[size_t(unit)];
}

void GngStateManager::forgetUnit0Texture()
{
    // Changes just the record, with no GL call, so the cache no longer takes any texture to be
    // bound on unit 0.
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
    // Applies even an attribute that is already held, unlike apply(), which sends it when
    // something differs.
    holdAttribute(attribute, true);
}

void GngStateManager::holdAttribute(GngStateAttribute* attribute, bool always)
{
    const uint32_t type = attribute->type();
    // Indexing creates an empty entry for a kind that was not held yet. The reference stays valid,
    // because map entries do not move.
    BtkRefPtr<GngStateAttribute>& held = current_->attributes[type];
    Pending* pending = findPending(type, true);
    // Null in a pending entry: the default of the kind.
    GngStateAttribute* logical = pending ? pending->attribute.get() : held.get();
    // The value noted is the logical one: with an undo pending, going back to held would bring
    // back an attribute that has already been popped. It has to be copied before dropPending
    // destroys the entry.
    if ((logical != attribute || pending) && !levels_.empty() && !undoing_)
        changes_.push_back({type, -1, pending ? pending->attribute : held});
    if (pending)
        dropPending(pending);
    // Sent unless GL still holds it from before a lazy pop; setColor changes its own
    // attribute in place, so a held one counts as a change too.
    if (always || held.get() != attribute || attribute->needsApply())
        attribute->apply();
    stateChanged();
    // Stored last, since held still names the previous attribute in the test above.
    held = attribute;
}

void GngStateManager::setColor(const GngVec4f& colour)
{
    // One object serves every call, so its identity does not show that the colour changed;
    // applyAttribute sends it regardless.
    colour_->colour = colour;
    applyAttribute(colour_.get());
}

// With forgetMissing false, a part that the unit lacks leaves the previous one in effect. With
// true the record drops it, without a GL call.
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
    static const GngTexUnit none;
    // Read directly, not through unitRecords(), so that a mere test neither saves the units for
    // the level nor adds a record.
    const std::vector<GngTexUnit>& records = current_->units;
    // A unit without a record is compared with an empty one: nothing on, nothing bound.
    const GngTexUnit& record = size_t(index) < records.size() ? records[size_t(index)] : none;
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
        // The texture's apply is skipped on this path, so its use is reported here instead.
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
    // Collected first, because disableMode erases from the very set being walked. With {2D} wanted
    // and {2D, cube map} on, the cube map is the stray one.
    std::set<uint32_t> stray;
    for (uint32_t mode : record.enables)
        if (!unit.enables.count(mode))
            stray.insert(mode);
    for (uint32_t mode : stray)
        disableMode(record.enables, record.disables, mode);
    for (uint32_t mode : unit.disables)
        if (!record.disables.count(mode)) {
            // disableMode returns early for a mode not known on and then does not list it, so the
            // insert makes the record's set complete.
            disableMode(record.enables, record.disables, mode);
            record.disables.insert(mode);
        }
    applyUnitAttributes(unit, record, true);
}

// Merges the state into what is in effect: modes and attributes it does not name stay as they are.
// popState or restore is what takes things away.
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
        const Pending* pending = pending_.empty() ? nullptr : findPending(entry.first, true);
        GngStateAttribute* logical = nullptr;
        if (pending) {
            logical = pending->attribute.get();
        } else {
            auto held = current_->attributes.find(entry.first);
            // A kind that was not held gives null, which differs from the new attribute and so
            // leads to holdAttribute.
            logical = held == current_->attributes.end() ? nullptr : held->second.get();
        }
        if (logical != attribute || pending || attribute->needsApply())
            holdAttribute(attribute, false);
    }
    for (size_t i = 0; i < state.units.size(); ++i)
        state.units[i].apply(*this, int(i));
    // Last, because applying the units may have selected others.
    selectUnit(state.activeUnit);
}

void GngStateManager::pushState()
{
    Level level;
    // A level remembers where its changes begin: with 5 noted so far, its own start at index 5.
    // Pushing copies no state.
    level.firstChange = changes_.size();
    level.activeUnit = current_->activeUnit;
    levels_.push_back(std::move(level));
}

void GngStateManager::popState()
{
    if (levels_.empty()) {
        logError() << "GngStateManager::popState() without pushState()";
        return;
    }
    // Earlier lazy pops are settled first, so that current_ is the logical state while this level
    // is undone.
    flushPops();
    Level level = std::move(levels_.back());
    // The level is off the stack before the undo begins, so anything looking at levels_ sees the
    // enclosing one.
    levels_.pop_back();
    // Undone newest first, so each capability and attribute ends as it was at the push;
    // the undoing is not noted by the level below.
    undoing_ = true;
    // With 7 changes and firstChange 5 this visits 6 and then 5. undoing_ also keeps changes_ from
    // growing, so the reference into it stays valid.
    for (size_t i = changes_.size(); i-- > level.firstChange;) {
        const Change& change = changes_[i];
        if (change.wasOn > 0) {
            enable(change.key);
        } else if (change.wasOn == 0) {
            disable(change.key);
        } else {
            auto held = current_->attributes.find(change.key);
            GngStateAttribute* now = held == current_->attributes.end() ? nullptr : held->second.get();
            // An attribute the level brought in gives way to the default of its kind.
            if (!change.attribute) {
                // The new object has no owner until applyAttribute stores it in current_.
                if (now)
                    applyAttribute(now->newInstance());
            } else if (now != change.attribute.get()) {
                applyAttribute(change.attribute.get());
            }
        }
    }
    changes_.resize(level.firstChange);
    // Done while undoing_ is still set, or unitRecords() would save the half-restored units for
    // the level below.
    if (level.unitsSaved)
        restoreUnits(level.units);
    selectUnit(level.activeUnit);
    undoing_ = false;
}

void GngStateManager::popStateLazily()
{
    if (levels_.empty()) {
        // Lets popState log the missing push.
        popState();
        return;
    }
    const Level& level = levels_.back();
    // Texture units are given back exactly at once, and so is a level that leaves
    // another unit selected.
    if (level.unitsSaved || level.activeUnit != current_->activeUnit) {
        popState();
        return;
    }
    if (changes_.size() > level.firstChange)
        stateChanged();
    // Newest first, so the oldest change of a mode decides. Blending off, then switched on, off
    // and on: the undos give off, on, off, which adds an entry, drops it and adds it again,
    // leaving off pending.
    for (size_t i = changes_.size(); i-- > level.firstChange;)
        deferUndo(changes_[i]);
    changes_.resize(level.firstChange);
    // level refers into levels_, so it must not be used after this.
    levels_.pop_back();
}

// Turns one noted change into at most one pending entry per key. If going back gives what GL
// already holds, nothing has to wait and an older entry is dropped.
void GngStateManager::deferUndo(const Change& change)
{
    Pending* pending = findPending(change.key, change.wasOn < 0);
    bool asGL = false; // the undo leaves what GL holds
    if (change.wasOn >= 0) {
        asGL = (change.wasOn > 0) == (current_->enables.count(change.key) != 0);
    } else if (change.attribute) {
        auto held = current_->attributes.find(change.key);
        asGL = held != current_->attributes.end() && held->second.get() == change.attribute.get();
    } else {
        // Back to the default of the kind; nothing to undo for a kind GL never got.
        auto held = current_->attributes.find(change.key);
        asGL = held == current_->attributes.end() || !held->second;
    }
    if (asGL) {
        if (pending)
            dropPending(pending);
    } else if (pending) {
        pending->on = change.wasOn;
        // Null here asks flushPops for a default attribute.
        pending->attribute = change.attribute;
    } else {
        pending_.push_back({change.key, change.wasOn, change.attribute});
    }
}

void GngStateManager::flushPops()
{
    if (pending_.empty())
        return;
    // Taken out first: applying an attribute must not find itself pending.
    std::vector<Pending> undo;
    undo.swap(pending_);
    for (const Pending& entry : undo) {
        if (entry.on > 0) {
            // enableMode and disableMode are used directly: the logical state does not change, so
            // nothing may be noted for the open level.
            enableMode(current_->enables, current_->disables, entry.key);
        } else if (entry.on == 0) {
            disableMode(current_->enables, current_->disables, entry.key);
        } else {
            auto held = current_->attributes.find(entry.key);
            if (held == current_->attributes.end() || !held->second)
                continue; // only kinds GL has been given are ever pending
            // Holds a reference of its own, so the attribute outlives the replacement of the held
            // one.
            BtkRefPtr<GngStateAttribute> wanted = entry.attribute;
            if (!wanted)
                wanted = held->second->newInstance();
            wanted->apply();
            held->second = wanted;
        }
    }
    undo.clear();
    // Hands the emptied vector back, so its storage serves the next lazy pops.
    undo.swap(pending_);
}

void GngStateManager::restoreUnits(std::vector<GngTexUnit>& saved)
{
    std::vector<GngTexUnit>& records = unitRecords();
    // Units beyond the saved ones were first used inside the level. If one was saved and there are
    // three now, units 1 and 2 are switched off and their records dropped.
    for (size_t u = saved.size(); u < records.size(); ++u)
        switchOffUnit(int(u), records[u]);
    records.resize(saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        saved[i].applyExclusive(*this, int(i));
}

void GngStateManager::switchOffUnit(int unit, const GngTexUnit& record)
{
    // GL switches texture modes and the environment on the selected unit.
    selectUnit(unit);
    // Tells GL but leaves the record alone, which is why restoreUnits, restore and
    // resetTextureUnits drop such records afterwards.
    for (uint32_t mode : record.enables)
        GngGLCalls::disable(mode);
    // GL_MODULATE is the mode a GL texture unit starts with.
    if (record.environment && record.environment->mode != GL_MODULATE)
        GngGLCalls::texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Makes GL match the state exactly, where apply() merges: whatever the state does not name is
// switched off or set to its default.
void GngStateManager::restore(GngState& state)
{
    flushPops();
    // A copy, since disable() erases from the set being walked.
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
        // Compared by identity: two attributes with equal values still count as different.
        if (held == current_->attributes.end() || held->second.get() != entry.second.get())
            applyAttribute(entry.second.get());
    }

    std::vector<GngTexUnit>& records = unitRecords();
    for (size_t u = state.units.size(); u < records.size(); ++u)
        switchOffUnit(int(u), records[u]);
    records.resize(state.units.size());
    for (size_t i = 0; i < state.units.size(); ++i)
        state.units[i].applyExclusive(*this, int(i));
    selectUnit(state.activeUnit);
}

void GngStateManager::applyTexture(GngTexture* texture, int unit)
{
    // The texture must not be null. The scratch unit names no environment or generation, so
    // applyUnit leaves those of the unit as they are.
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
    // The records go once GL has been told; a unit used later starts again from an empty one.
    unitRecords().clear();
    resetTexCoordArrays();
}

namespace {
// Binds a per-vertex array through the cache's rule: same data, nothing; none bound,
// switch the client array on first; null, switch it off when it is on (or every time
// when asked: callers that switch client arrays themselves rely on that).
template <class Array, class Bind>
void setClientArray(BtkRefPtr<Array>& bound, Array* array, GLenum kind, bool alwaysOff, Bind bind)
{
    if (!array) {
        if (bound || alwaysOff)
            GngGLCalls::disableClientState(kind);
    } else if (!bound) {
        GngGLCalls::enableClientState(kind);
        bind(array);
    } else if (bound->data() != array->data()) {
        bind(array);
    }
    // The reference is taken over even without a bind, keeping the array alive while GL may read
    // from it.
    bound = array;
}

void bindVertices(GngVertexArray* a)
{
    a->bind();
}
void bindNormals(GngNormalArray* a)
{
    a->bind();
}
void bindColours(GngColorArray* a)
{
    a->bind();
}
} // namespace

void GngStateManager::setVertexArray(GngVertexArray* array)
{
    // Two fields per array kind: this one is what is wanted, the gl one what GL has. The setters
    // bring both in line at once, while the lazy pushes change just the wanted one.
    vertexArray_ = array;
    setClientArray(glVertexArray_, array, GL_VERTEX_ARRAY, true, bindVertices);
}

void GngStateManager::setNormalArray(GngNormalArray* array)
{
    normalArray_ = array;
    setClientArray(glNormalArray_, array, GL_NORMAL_ARRAY, true, bindNormals);
}

void GngStateManager::setColorArray(GngColorArray* array)
{
    colorArray_ = array;
    setClientArray(glColorArray_, array, GL_COLOR_ARRAY, true, bindColours);
}

void GngStateManager::disableTexCoordArray(int unit)
{
    // The client state below acts on the client-active unit, which stays switched to this one
    // afterwards.
    GngGLCalls::clientActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GngGLCalls::disableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GngStateManager::applyTexCoords(const GngTexCoordArrayList& arrays, bool alwaysOff)
{
    GngTexCoordArrayList& held = glTexCoordArrays_;
    size_t n = arrays.size();
    if (n != held.size()) {
        // With one list entry now and three held, units 1 and 2 are switched off before the list
        // shrinks.
        for (size_t i = n; i < held.size(); ++i)
            if (held[i] || alwaysOff)
                disableTexCoordArray(int(i));
        held.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        GngTexCoordArray* array = arrays[i].get();
        GngTexCoordArray* bound = held[i].get();
        if (!array) {
            if (bound || alwaysOff)
                disableTexCoordArray(int(i));
        } else if (!bound) {
            // bind must leave unit i client-active, because the enable that follows acts on that
            // unit.
            array->bind(int(i));
            GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
        } else if (bound->data() != array->data()) {
            array->bind(int(i));
        }
        held[i] = array;
    }
    // An empty list is kept as one empty slot, the form used for the wanted list too, so lengths
    // compare equal when nothing is bound.
    if (held.empty())
        held.resize(1);
}

void GngStateManager::setTexCoordArrays(const GngTexCoordArrayList& arrays)
{
    // A copy of its own, so that an empty list can be padded without changing the caller's.
    GngTexCoordArrayList wanted = arrays;
    if (wanted.empty())
        wanted.resize(1);
    applyTexCoords(arrays, true);
    texCoordArrays_ = std::move(wanted);
}

void GngStateManager::resetTexCoordArrays()
{
    // Switches off each unit held, bound or not, so a client array enabled by other code on these
    // units goes off too.
    for (size_t i = 0; i < glTexCoordArrays_.size(); ++i)
        disableTexCoordArray(int(i));
    glTexCoordArrays_.assign(1, nullptr);
    texCoordArrays_.assign(1, nullptr);
}

// Brings GL in line with the wanted arrays; needed before drawing after a lazy push, a lazy pop or
// switchArrays. Arrays that already match cost no call.
void GngStateManager::flushArrays()
{
    setClientArray(glVertexArray_, vertexArray_.get(), GL_VERTEX_ARRAY, false, bindVertices);
    setClientArray(glNormalArray_, normalArray_.get(), GL_NORMAL_ARRAY, false, bindNormals);
    setClientArray(glColorArray_, colorArray_.get(), GL_COLOR_ARRAY, false, bindColours);
    applyTexCoords(texCoordArrays_, false);
}

void GngStateManager::pushArrays()
{
    // The saved texture-coordinate lists keep their storage from one group to the
    // next: no allocation per group.
    const size_t depth = vertexStack_.size();
    if (texCoordStack_.size() <= depth)
        texCoordStack_.resize(depth + 1);
    texCoordStack_[depth] = texCoordArrays_;
    vertexStack_.push_back(vertexArray_);
    normalStack_.push_back(normalArray_);
    colorStack_.push_back(colorArray_);
    // Marks an exact pop: popArrays will go through the setters and call GL. pushArraysLazily
    // changes the mark to true.
    lazyStack_.push_back(false);
}

void GngStateManager::pushArrays(const GngVertexArrayGroup& group)
{
    pushArraysLazily(group.vertices.get(), group.normals.get(), group.colours.get(), group.texCoords);
}

void GngStateManager::pushArrays(const GngBoundArrays& arrays)
{
    pushArraysLazily(arrays.vertices.get(), arrays.normals.get(), arrays.colours.get(), arrays.texCoords);
}

void GngStateManager::switchArrays(const GngBoundArrays& arrays)
{
    // Nothing is saved: the arrays are replaced at the present depth, and popArrays still returns
    // to those of the last push.
    vertexArray_ = arrays.vertices;
    normalArray_ = arrays.normals;
    colorArray_ = arrays.colours;
    texCoordArrays_ = arrays.texCoords;
    if (texCoordArrays_.empty())
        texCoordArrays_.resize(1);
}

void GngStateManager::pushArraysLazily(GngVertexArray* vertices, GngNormalArray* normals, GngColorArray* colours,
                                       const GngTexCoordArrayList& texCoords)
{
    // The current arrays are saved before they are replaced. The new ones reach GL at the next
    // flushArrays, so a group that draws nothing binds nothing.
    pushArrays();
    lazyStack_.back() = true;
    vertexArray_ = vertices;
    normalArray_ = normals;
    colorArray_ = colours;
    texCoordArrays_ = texCoords;
    if (texCoordArrays_.empty())
        texCoordArrays_.resize(1);
}

void GngStateManager::popArrays()
{
    if (vertexStack_.empty())
        return;
    const bool lazy = lazyStack_.back();
    lazyStack_.pop_back();
    // Looked up while vertexStack_ still has its full depth, which gives the index.
    GngTexCoordArrayList& saved = texCoordStack_[vertexStack_.size() - 1];
    if (lazy) {
        // GL is not touched: if the next group wants the arrays that are still bound, neither the
        // pop nor the push costs a bind.
        vertexArray_ = vertexStack_.back();
        normalArray_ = normalStack_.back();
        colorArray_ = colorStack_.back();
        texCoordArrays_ = saved;
    } else {
        setVertexArray(vertexStack_.back().get());
        setNormalArray(normalStack_.back().get());
        setColorArray(colorStack_.back().get());
        setTexCoordArrays(saved);
    }
    vertexStack_.pop_back();
    normalStack_.pop_back();
    colorStack_.pop_back();
    // Releases the array references but keeps the vector's storage for the next push.
    saved.clear();
}

void GngStateManager::bindBuffer(uint32_t target, uint32_t name)
{
    // Two slots are tracked: element arrays in slot 1, and any other target in slot 0.
    uint32_t& bound = boundBuffers_[target == GL_ELEMENT_ARRAY_BUFFER ? 1 : 0];
    if (bound == name)
        return;
    GngGLCalls::bindBuffer(target, name);
    bound = name;
}

void GngStateManager::forgetBuffer(uint32_t name)
{
    // GL itself unbinds a buffer of the current context when it is deleted. A record left standing
    // would make bindBuffer skip a new buffer that was given the same name.
    for (uint32_t& bound : boundBuffers_)
        if (bound == name)
            bound = 0;
}

void GngStateManager::releaseBuffers()
{
    // With buffer 0 bound, the pointers given to GL mean client memory again.
    bindBuffer(GL_ARRAY_BUFFER, 0);
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GngStateManager::settle()
{
    flushPops();
    flushArrays();
    // Last, so that a buffer bound while the arrays are flushed is released too.
    releaseBuffers();
}

void GngStateManager::applyLight(GngLight* light)
{
    // A light switches itself on directly; a pending undo may concern that very switch.
    flushPops();
    // A light's place in the list is the number it is applied under, so a known light keeps its
    // number and is sent again only when it has changed.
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
    // Applied under the index that push_back then gives it: the third light gets number 2.
    light->apply(int(lights_.size()));
    lights_.push_back(light);
}

void GngStateManager::setLight(size_t index, GngLight* light)
{
    if (!light || index >= maxLights)
        return;
    flushPops();
    if (lights_.size() <= index)
        lights_.resize(index + 1);
    lights_[index] = light;
    light->apply(int(index));
}

BtkRefPtr<const GngState> GngStateManager::snapshot()
{
    // The copy is of what GL holds: nothing may be left pending.
    flushPops();
    if (!snapshot_)
        snapshot_ = new GngState(*current_);
    return snapshot_;
}

GngBoundArrays GngStateManager::boundArrays() const
{
    GngBoundArrays bound;
    copyBoundArrays(bound);
    return bound;
}

void GngStateManager::copyBoundArrays(GngBoundArrays& into) const
{
    // Gives the wanted arrays, which GL may not have been told about yet.
    into.vertices = vertexArray_;
    into.normals = normalArray_;
    into.colours = colorArray_;
    into.texCoords = texCoordArrays_; // into the list's own storage, when it is large enough
    if (into.texCoords.empty())
        into.texCoords.resize(1);
}

BtkRefPtr<const GngArraysSnapshot> GngStateManager::arraysSnapshot()
{
    // Compared rather than invalidated: every road that changes an array need not know.
    const GngArraysSnapshot* last = arraysSnapshot_.get();
    bool same = last && last->arrays.vertices == vertexArray_ && last->arrays.normals == normalArray_ &&
                last->arrays.colours == colorArray_;
    if (same) {
        const GngTexCoordArrayList& held = last->arrays.texCoords;
        // copyBoundArrays pads an empty list to one slot; counting at least 1 here lets an empty
        // list match such a snapshot.
        const size_t n = std::max<size_t>(1, texCoordArrays_.size());
        same = held.size() == n;
        for (size_t i = 0; same && i < n; ++i)
            same = held[i].get() == (i < texCoordArrays_.size() ? texCoordArrays_[i].get() : nullptr);
    }
    if (!same) {
        GngArraysSnapshot* fresh = spareArraysSnapshot();
        copyBoundArrays(fresh->arrays);
        // The previous snapshot loses the manager's reference and can be reused once the others
        // let go of it.
        arraysSnapshot_ = fresh;
    }
    return arraysSnapshot_;
}

GngArraysSnapshot* GngStateManager::spareArraysSnapshot()
{
    // Items are released in the order they were recorded, so the copies after the last
    // one handed out are the first to be free again; a few busy ones in a row (items of
    // an enclosing walk still waiting) and a new copy joins the pool.
    constexpr size_t looks = 4;
    // In a pool of 6 with the next index at 5, the copies 5, 0, 1 and 2 are looked at.
    for (size_t i = 0; i < looks && !arraysPool_.empty(); ++i) {
        if (arraysPoolNext_ >= arraysPool_.size())
            arraysPoolNext_ = 0;
        GngArraysSnapshot* candidate = arraysPool_[arraysPoolNext_++].get();
        // Held by the pool alone (the manager's last snapshot holds one more).
        if (candidate->refCount() == 1)
            return candidate;
    }
    arraysPool_.push_back(new GngArraysSnapshot());
    // One past the end, so the next search starts at the oldest place, index 0, unless the pool
    // has grown.
    arraysPoolNext_ = arraysPool_.size();
    return arraysPool_.back().get();
}
