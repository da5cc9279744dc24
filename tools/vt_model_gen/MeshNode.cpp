/*
 * Copies a mesh into engine arrays and wraps them in two nodes: a vertex-array group that holds
 * the vertex data and, as its child, an index render that holds the triangle indices and the
 * state.
 */
#include "MeshNode.h"

#include "engine/GngIndexArray.h"
#include "engine/GngIndexRender.h"
#include "engine/GngVertexArrayGroup.h"

#include <GL/gl.h>

BtkRefPtr<GngNode> makeMeshNode(const Mesh& mesh, const std::string& name, GngState* state)
{
    BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(nullptr);
    group->setName(name);
    size_t n = mesh.vertexCount();
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f(n);
    BtkRefPtr<GngNormalArray3f> normals = new GngNormalArray3f(n);
    BtkRefPtr<GngTexCoordArray2f> texCoords = new GngTexCoordArray2f(n);
    for (size_t i = 0; i < n; ++i) {
        vertices->set(i, mesh.positions[i]);
        normals->set(i, mesh.normals[i]);
        // Mesh::texCoords holds s and t side by side, so vertex 3 reads entries 6 and 7.
        texCoords->set(i, GngVec3d(mesh.texCoords[2 * i], mesh.texCoords[2 * i + 1], 0));
    }
    group->vertices = vertices;
    group->normals = normals;
    group->texCoords[0] = texCoords;

    BtkRefPtr<GngIndexRender> render = new GngIndexRender(nullptr);
    render->setName(name);
    render->setState(state);
    // Indices of 16 bits while the vertices fit them.
    BtkRefPtr<GngIndexArray> indices;
    // With 65535 vertices the highest index is 65534, which 16 bits hold; 65536 vertices already
    // take the 32-bit array.
    if (n <= 0xffff)
        indices = new GngIndexArray16(GL_TRIANGLES, mesh.triangles.size());
    else
        indices = new GngIndexArray32(GL_TRIANGLES, mesh.triangles.size());
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
        indices->set(i, int(mesh.triangles[i]));
    render->addIndexArray(indices.get());
    group->addChild(render.get());
    return group;
}
