// The cache of one GL context's state: it knows which capabilities, attributes, texture
// units, client arrays and lights are in effect and issues only the GL calls that change
// something. A stack of saved states lets a subtree change state and have it restored
// exactly. One manager is current; drawing code uses GngStateManager::current().
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngColorArray.h"
#include "engine/GngLight.h"
#include "engine/GngMaterialAttribute.h"
#include "engine/GngNormalArray.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTexCoordArray.h"
#include "engine/GngVertexArray.h"

#include <vector>

using GngTexCoordArrayList = std::vector<BtkRefPtr<GngTexCoordArray>>;

// The arrays a manager has bound, as render items record them for drawing later.
struct GngBoundArrays
{
    BtkRefPtr<GngVertexArray> vertices;
    BtkRefPtr<GngNormalArray> normals;
    BtkRefPtr<GngColorArray> colours;
    GngTexCoordArrayList texCoords{1};
};

// The bound arrays as a shared copy that nobody changes: render items hold it, and every
// item recorded while the arrays stay the same holds the same copy.
struct GngArraysSnapshot : public BtkObject
{
    GngBoundArrays arrays;
};

class GngVertexArrayGroup;

class GngStateManager
{
public:
    GngStateManager();
    ~GngStateManager();
    GngStateManager(const GngStateManager&) = delete;
    GngStateManager& operator=(const GngStateManager&) = delete;

    static GngStateManager* current();
    static void makeCurrent(GngStateManager* manager);
    void makeCurrent() { makeCurrent(this); }

    // Brings GL to the state additively: modes it names, attributes it holds, its units.
    void apply(const GngState& state);
    void pushState();
    // Restores the most recently pushed state exactly, then drops it. Must match a push.
    void popState();
    // The same for a level around one drawable whose draw left GL as the cache knows it:
    // GL keeps the level's values until something needs others (a state applied, a draw,
    // a light, a unit selected, flushPops), so the next drawable with the same state
    // costs no call. Levels that changed texture units are popped at once.
    void popStateLazily();
    // Sends what lazy pops left to undo. Before every draw and at the end of a frame.
    void flushPops();
    // Brings GL exactly to the state; completes the state with default attributes.
    void restore(GngState& state);

    void applyAttribute(GngStateAttribute* attribute);
    void setColor(const GngVec4f& colour);
    void enable(uint32_t mode);
    void disable(uint32_t mode);
    void enableTexMode(uint32_t mode, int unit);
    void disableTexMode(uint32_t mode, int unit);
    void applyTexture(GngTexture* texture, int unit);
    void disableTexUnit(int unit);
    void resetTextureUnits();

    // glActiveTexture only when the unit differs from the one selected.
    void selectUnit(int unit);
    // The cache's record of a unit, extending the records up to it.
    GngTexUnit& unitRecord(int unit);
    // Forgets the texture recorded for unit 0 (after a display list that may bind one).
    void forgetUnit0Texture();

    // Bind at once, and switch the client array off for null every time (callers that
    // set client arrays of their own rely on that).
    void setVertexArray(GngVertexArray* array);
    void setNormalArray(GngNormalArray* array);
    void setColorArray(GngColorArray* array);
    void setTexCoordArrays(const GngTexCoordArrayList& arrays);
    void resetTexCoordArrays();
    void pushArrays();
    // Pushes the bound arrays, then takes the group's. GL gets them only when something
    // draws (flushArrays), and popArrays gives the old ones back the same way, so groups
    // with the same arrays in a row switch and bind nothing.
    void pushArrays(const GngVertexArrayGroup& group);
    // The same for the arrays a render item recorded.
    void pushArrays(const GngBoundArrays& arrays);
    // Takes other arrays into the level pushed last, lazily as that push did: items in a
    // row with arrays of their own share one level.
    void switchArrays(const GngBoundArrays& arrays);
    void popArrays();
    // Brings GL's client arrays to the bound ones, switching and binding only what differs.
    void flushArrays();
    GngBoundArrays boundArrays() const;
    // The bound arrays as a shared copy, the same one until they change.
    BtkRefPtr<const GngArraysSnapshot> arraysSnapshot();
    // Whether GL's colour array is on: a draw then leaves the current colour undefined.
    bool colourArrayOn() const { return glColorArray_.get() != nullptr; }

    // Binds a buffer object to GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER unless it is
    // bound there already.
    void bindBuffer(uint32_t target, uint32_t name);
    // GL unbinds a buffer when it is deleted.
    void forgetBuffer(uint32_t name);
    // Binds no buffer to either target.
    void releaseBuffers();
    // Whether array binds may leave their buffer bound (while an index render draws).
    bool keepsBuffers() const { return keepBuffers_ > 0; }
    void beginKeepingBuffers() { ++keepBuffers_; }
    void endKeepingBuffers() { --keepBuffers_; }
    // The end of a frame: client arrays as bound, no buffer bound.
    void settle();

    // One texture unit of a state, additively or exactly (GngTexUnit::apply and
    // applyExclusive).
    void applyTexUnit(const GngTexUnit& unit, int index) { applyUnit(unit, index); }
    void applyTexUnitExclusive(const GngTexUnit& unit, int index) { applyUnitExclusive(unit, index); }

    // Applies a light under its fixed GL light number when it is new or marked changed.
    void applyLight(GngLight* light);
    // Makes the light GL light number index and the manager's light of that number (a
    // light of its own for an overlay); the list grows to reach it.
    void setLight(size_t index, GngLight* light);
    // Forgets the lights: the next applyLight numbers them from 0 again.
    void clearLights() { lights_.clear(); }

    const GngState& state() const { return *current_; }
    // The state in effect as a shared copy that nobody changes: deferred render items
    // hold it. The same copy is handed out until the state changes.
    BtkRefPtr<const GngState> snapshot();
    int serial() const { return serial_; }
    size_t stackDepth() const { return levels_.size(); }
    // GL offers at least this many lights; lights beyond it are not applied.
    static constexpr size_t maxLights = 8;

private:
    void applyUnit(const GngTexUnit& unit, int index);
    // True when applying the unit additively would issue any GL call.
    bool unitNeedsWork(const GngTexUnit& unit, int index);
    void applyUnitExclusive(const GngTexUnit& unit, int index);
    void applyUnitAttributes(const GngTexUnit& unit, GngTexUnit& record, bool forgetMissing);
    void switchOffUnit(int unit, const GngTexUnit& record);
    void disableTexCoordArray(int unit);
    void enableMode(std::set<uint32_t>& on, std::set<uint32_t>& off, uint32_t mode);
    void disableMode(std::set<uint32_t>& on, std::set<uint32_t>& off, uint32_t mode);
    void applyTexCoords(const GngTexCoordArrayList& arrays, bool alwaysOff);
    void pushArraysLazily(GngVertexArray* vertices, GngNormalArray* normals, GngColorArray* colours,
                          const GngTexCoordArrayList& texCoords);
    // The bound arrays into a record, reusing its lists' storage.
    void copyBoundArrays(GngBoundArrays& into) const;
    // A copy held by nobody but the pool, to be filled as a new snapshot.
    GngArraysSnapshot* spareArraysSnapshot();
    // The unit records, saved first when a pushed level changes them.
    std::vector<GngTexUnit>& unitRecords();
    void restoreUnits(std::vector<GngTexUnit>& saved);
    // Notes what a capability was before a pushed level changes it.
    void noteMode(uint32_t mode, bool wasOn);
    // Records the attribute as the one in effect, sent unless GL holds it already from
    // before a lazy pop (always: sent in any case).
    void holdAttribute(GngStateAttribute* attribute, bool always);
    // The state in effect changed: the next snapshot is a new copy.
    void stateChanged() { snapshot_ = nullptr; }

    // What a pushed level changed, undone in reverse at its pop: a capability's earlier
    // standing (1 on, 0 otherwise) or an attribute's earlier holder (null: none).
    struct Change
    {
        uint32_t key;
        int8_t wasOn; // -1 for an attribute
        BtkRefPtr<GngStateAttribute> attribute;
    };
    struct Level
    {
        size_t firstChange;
        int32_t activeUnit;
        bool unitsSaved = false;
        std::vector<GngTexUnit> units;
    };
    // What lazy pops left to undo, oldest first: a capability's wanted standing (1 on,
    // 0 off) or an attribute to send (null: the default of the kind). The cache's
    // state is what GL holds; with these on top it is what the walk asked for.
    struct Pending
    {
        uint32_t key;
        int8_t on; // -1 for an attribute
        BtkRefPtr<GngStateAttribute> attribute;
    };
    Pending* findPending(uint32_t key, bool attribute);
    void dropPending(Pending* entry);
    void deferUndo(const Change& change);

    std::vector<Level> levels_;
    std::vector<Change> changes_;
    std::vector<Pending> pending_;
    bool undoing_ = false;

    int serial_;
    BtkRefPtr<GngState> current_;
    BtkRefPtr<const GngState> snapshot_;
    BtkRefPtr<const GngArraysSnapshot> arraysSnapshot_;
    // Array snapshots filled again once their items are gone, so that items with arrays of
    // their own cost no allocation frame after frame.
    std::vector<BtkRefPtr<GngArraysSnapshot>> arraysPool_;
    size_t arraysPoolNext_ = 0;
    std::vector<BtkRefPtr<GngLight>> lights_;
    BtkRefPtr<GngVertexArray> vertexArray_;
    BtkRefPtr<GngNormalArray> normalArray_;
    BtkRefPtr<GngColorArray> colorArray_;
    GngTexCoordArrayList texCoordArrays_{1};
    // What GL's client arrays hold (null: off).
    BtkRefPtr<GngVertexArray> glVertexArray_;
    BtkRefPtr<GngNormalArray> glNormalArray_;
    BtkRefPtr<GngColorArray> glColorArray_;
    GngTexCoordArrayList glTexCoordArrays_{1};
    // Per level: whether it was pushed for a group (given back lazily) or by hand.
    std::vector<bool> lazyStack_;
    std::vector<BtkRefPtr<GngVertexArray>> vertexStack_;
    std::vector<BtkRefPtr<GngNormalArray>> normalStack_;
    std::vector<BtkRefPtr<GngColorArray>> colorStack_;
    std::vector<GngTexCoordArrayList> texCoordStack_;
    BtkRefPtr<GngColorAttribute> colour_;
    BtkRefPtr<GngAmbient> defaultAmbient_;
    BtkRefPtr<GngDiffuse> defaultDiffuse_;
    BtkRefPtr<GngSpecular> defaultSpecular_;
    BtkRefPtr<GngEmission> defaultEmission_;
    BtkRefPtr<GngShininess> defaultShininess_;
    GngTexUnit scratchUnit_;
    bool warnedLights_ = false;
    uint32_t boundBuffers_[2] = {0, 0}; // array, element
    int keepBuffers_ = 0;
};
