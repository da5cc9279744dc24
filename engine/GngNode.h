// Base of everything placed in the scene tree: name, render state, bounding sphere with
// its stale flag, the plain back-pointers to every parent (one per time it was added)
// and to its scene, and the finds by type, name and name part.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngBoundingSphere.h"
#include "engine/GngObject.h"

#include <string>
#include <vector>

class GngCamera;
class GngMatrix;
class GngNodeVisitor;
class GngScene;
class GngState;
class GngNode;

using GngNodeList = std::vector<BtkRefPtr<GngNode>>;

class GngNode : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Node; }

    explicit GngNode(GngScene* scene);
    ~GngNode() override;
    GngNode(const GngNode&) = delete;

    virtual void accept(GngNodeVisitor& visitor);
    // False lets a visitor skip the node.
    virtual bool cullTest(GngCamera* camera, const GngMatrix& modelview);
    // Appends every node of the subtree whose type holds all bits of mask, pre-order.
    virtual int findByType(uint32_t mask, GngNodeList& out);
    virtual void computeBound() = 0;
    // The first node of the subtree, pre-order, named exactly so; null when none.
    virtual GngNode* findByName(const std::string& name);
    // Appends every node whose name contains text (an empty text matches all).
    virtual int findByNamePart(const std::string& text, GngNodeList& out);
    virtual void setWireframe(bool on);
    // The node record: name, flags and state.
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // Appends every node of the subtree named exactly so.
    int findAllByName(const std::string& name, GngNodeList& out);

    void setState(GngState* state);
    GngState* state() const { return state_.get(); }
    // Flags this bound and every ancestor's stale (once per path).
    void dirtyBound();
    const GngBoundingSphere& getBound();

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    GngScene* scene() const { return scene_; }
    const std::vector<GngNode*>& parents() const { return parents_; }

    bool pushState = true;
    bool hidden = false;
    bool boundDirty = true;
    // The render visitor's visibility verdict and the scene frame it belongs to.
    int32_t cullResult = 0;
    int32_t cullFrame = -1;
    GngBoundingSphere bound;

protected:
    friend class GngGroup;
    std::vector<GngNode*> parents_;
    std::string name_ = "(Node)";
    GngScene* scene_;
    BtkRefPtr<GngState> state_;
};
