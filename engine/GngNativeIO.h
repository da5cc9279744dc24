// Reader and writer of GNG2 model files: a header, then one tree of object records in
// pre-order with back-references for shared objects (states, textures, arrays). Use a new
// one for each file. A file that is short, lies in a count or id, or has a root of a type
// that cannot stand at the top is refused with a line naming it.
#pragma once

#include "engine/GngModelIO.h"
#include "engine/GngObjectIO.h"

class GngNativeIO : public GngModelIO, public GngObjectIO
{
public:
    GngNativeIO() = default;

    // Without wrap as read; with wrap a new transform of the matrix holds the model as its
    // only child. Null when the read fails, wrapped or not.
    BtkRefPtr<GngGroup> load(GngScene* scene, const std::string& path, const GngMatrix& matrix,
                             const std::string& textureDirectory, GngTextureManager* textureManager,
                             bool wrap) override;
    // An empty texture directory keeps the one stored; a null texture manager means the
    // scene's.
    BtkRefPtr<GngGroup> read(GngScene* scene, const std::string& path, const std::string& textureDirectory,
                             GngTextureManager* textureManager) override;
    // A file whose root is object, with the header record (2.6 unless changed).
    bool write(GngObject* object, const std::string& path) override;

    // The model in the bytes of the stream (header first), for the file or buffer called
    // name in messages. Scene, texture manager and directory are the reader's fields.
    BtkRefPtr<GngGroup> readModel(const std::string& name);

    // The types a file may have at its root.
    static bool isRootType(uint32_t type);

private:
    BtkRefPtr<GngGroup> refuse(const std::string& path, const char* why);
};
