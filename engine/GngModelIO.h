// The interface of a model-file loader: read a file into a subtree for a scene, load it
// (optionally under a transform of its own) and write a subtree back.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngGroup.h"
#include "engine/GngMatrix.h"

#include <string>

class GngObject;
class GngScene;
class GngTextureManager;

class GngModelIO
{
public:
    virtual ~GngModelIO() = default;

    // This base version reads, ignoring the matrix and wrap.
    virtual BtkRefPtr<GngGroup> load(GngScene* scene, const std::string& path, const GngMatrix& matrix,
                                     const std::string& textureDirectory, GngTextureManager* textureManager,
                                     bool wrap);
    // The root of the model, or null.
    virtual BtkRefPtr<GngGroup> read(GngScene* scene, const std::string& path,
                                     const std::string& textureDirectory, GngTextureManager* textureManager) = 0;
    virtual bool write(GngObject* object, const std::string& path) = 0;
};
