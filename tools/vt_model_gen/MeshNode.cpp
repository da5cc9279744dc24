#include "MeshNode.h"

#include "engine/GngIndexArray.h"
#include "engine/GngNormalArray.h"
#include "engine/GngObjectIO.h"
#include "engine/GngTexCoordArray.h"
#include "engine/GngVertexArray.h"

#include <GL/gl.h>

namespace {

// Writes what the reader reads for a GngIndexRender: node record, index array references.
class IndexRenderRecord : public GngNode
{
public:
    IndexRenderRecord() : GngNode(nullptr) { setType(GngTypeId::IndexRender); }
    void computeBound() override {}
    bool write(GngObjectIO& io) override
    {
        GngNode::write(io);
        io.writeU32(uint32_t(indexArrays.size()));
        for (const BtkRefPtr<GngIndexArray>& indices : indexArrays)
            io.writeObject(indices.get());
        return true;
    }
    std::vector<BtkRefPtr<GngIndexArray>> indexArrays;
};

// Writes what the reader reads for a GngVertexArrayGroup: node record, the vertex, normal
// and colour arrays, the texture-coordinate list, the group body.
class VertexArrayGroupRecord : public GngGroup
{
public:
    VertexArrayGroupRecord() : GngGroup(nullptr) { setType(GngTypeId::VertexArrayGroup); }
    bool write(GngObjectIO& io) override
    {
        GngNode::write(io);
        io.writeObject(vertices.get());
        io.writeObject(normals.get());
        io.writeObject(nullptr); // no colours
        io.writeU32(1);
        io.writeObject(texCoords.get());
        writeBody(io);
        return true;
    }
    BtkRefPtr<GngVertexArray3f> vertices;
    BtkRefPtr<GngNormalArray3f> normals;
    BtkRefPtr<GngTexCoordArray2f> texCoords;
};

} // namespace

BtkRefPtr<GngNode> makeMeshNode(const Mesh& mesh, const std::string& name, GngState* state)
{
    BtkRefPtr<VertexArrayGroupRecord> group = new VertexArrayGroupRecord();
    group->setName(name);
    size_t n = mesh.vertexCount();
    group->vertices = new GngVertexArray3f(n);
    group->normals = new GngNormalArray3f(n);
    group->texCoords = new GngTexCoordArray2f(n);
    for (size_t i = 0; i < n; ++i) {
        group->vertices->set(i, mesh.positions[i]);
        group->normals->set(i, mesh.normals[i]);
        group->texCoords->set(i, GngVec3d(mesh.texCoords[2 * i], mesh.texCoords[2 * i + 1], 0));
    }
    BtkRefPtr<IndexRenderRecord> render = new IndexRenderRecord();
    render->setName(name);
    render->setState(state);
    BtkRefPtr<GngIndexArray> indices;
    if (n <= 0xffff)
        indices = new GngIndexArray16(GL_TRIANGLES, mesh.triangles.size());
    else
        indices = new GngIndexArray32(GL_TRIANGLES, mesh.triangles.size());
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
        indices->set(i, int(mesh.triangles[i]));
    render->indexArrays.push_back(indices);
    group->addChild(render.get());
    return group;
}
