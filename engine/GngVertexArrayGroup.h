// A group holding the vertex, normal, colour and texture-coordinate arrays of a mesh and
// binding them while its subtree (the index renders that draw from them) is walked.
#pragma once

#include "engine/GngColorArray.h"
#include "engine/GngGroup.h"
#include "engine/GngNormalArray.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexCoordArray.h"
#include "engine/GngVertexArray.h"

class GngVertexArrayGroup : public GngGroup
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::VertexArrayGroup; }

    explicit GngVertexArrayGroup(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    // The group merge with the group's vertices bound, so the index renders below measure
    // their own vertices; the manager's bound vertex array is put back afterwards.
    void computeBound() override;
    // Refuses a record whose index renders draw past the group's arrays.
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // Elements that every bound array holds: the fewest among them (SIZE_MAX for none).
    size_t boundElements() const;

    BtkRefPtr<GngVertexArray> vertices;
    BtkRefPtr<GngNormalArray> normals;
    BtkRefPtr<GngColorArray> colours;
    // By texture unit; a new group has one null entry (unit 0 off when bound).
    GngTexCoordArrayList texCoords{1};
};
