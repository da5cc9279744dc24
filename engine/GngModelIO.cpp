/*
 * Loads a model by handing over to read(); the matrix and the flag are ignored.
 */
#include "engine/GngModelIO.h"

BtkRefPtr<GngGroup> GngModelIO::load(GngScene* scene, const std::string& path, const GngMatrix&,
                                     const std::string& textureDirectory, GngTextureManager* textureManager, bool)
{
    return read(scene, path, textureDirectory, textureManager);
}
