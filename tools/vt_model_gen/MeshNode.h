// A mesh as scene nodes: a vertex-array group (positions, normals, texture coordinates
// of unit 0) holding one index render that draws its triangles under a state.
#pragma once

#include "Mesh.h"

#include "base/BtkRefPtr.h"
#include "engine/GngGroup.h"
#include "engine/GngState.h"

// The vertex-array group of the mesh, named, with its index render child.
BtkRefPtr<GngNode> makeMeshNode(const Mesh& mesh, const std::string& name, GngState* state);
