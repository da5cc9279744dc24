// A node with children, held by reference in drawing order; its bound is the merge of
// its children's, and it may draw its subtree through a GL display list.
#pragma once

#include "engine/GngNode.h"

class GngGroup : public GngNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Group; }

    explicit GngGroup(GngScene* scene);
    ~GngGroup() override;

    void accept(GngNodeVisitor& visitor) override;
    int findByType(uint32_t mask, GngNodeList& out) override;
    void computeBound() override;
    GngNode* findByName(const std::string& name) override;
    int findByNamePart(const std::string& text, GngNodeList& out) override;
    void setWireframe(bool on) override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // accept on each child in order.
    virtual void traverse(GngNodeVisitor& visitor);
    // Appends the node (not null); adding a node twice draws it twice.
    virtual void addChild(GngNode* node);
    // Removes the first occurrence met depth-first, which may lie in a nested group.
    virtual bool removeChild(GngNode* node);

    const GngNodeList& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GngNode* child(size_t index) const { return children_[index].get(); }

    // Deletes the display list so that the next draw compiles it again.
    void dropDisplayList();

    // The group body of a record: display-list flag (from 2.3), count, child references.
    bool readBody(GngObjectIO& io);
    void writeBody(GngObjectIO& io);

    // A new node of a type the group body reads as a child; null for other types.
    static GngNode* createNode(uint32_t type, GngScene* scene);

    uint32_t displayList = 0;
    bool useDisplayList = false;
    int32_t displayListFrame = -1;
    // Set on a transform whose children lie inside the view volume by construction.
    bool skipChildCulling = false;

protected:
    // The merge of the children's spheres into bound.
    void mergeChildBounds();

    GngNodeList children_;
};
