// The GNG2 records of a mesh: a vertex-array group (positions, normals, texture
// coordinates of unit 0) holding one index render that draws its triangles under a
// state. Written in the layout the model reader takes for those two node types.
#pragma once

#include "Mesh.h"

#include "base/BtkRefPtr.h"
#include "engine/GngGroup.h"
#include "engine/GngState.h"

// A node whose record is a vertex-array group of the mesh with one index render child.
BtkRefPtr<GngNode> makeMeshNode(const Mesh& mesh, const std::string& name, GngState* state);
