/*
 * Turns a model file into a node tree and a tree back into a file. A read passes from load through
 * read to readModel: the bytes are brought into the stream, the header is parsed first because its
 * version gates later fields, and the root reference then picks the class whose own read consumes
 * the rest. The scene, texture manager and directory have to be set before readModel, since
 * records build their objects with them. Written records gather in the stream and reach the disk
 * at close.
 */
#include "engine/GngNativeIO.h"

#include "base/BtkLogger.h"
#include "engine/GngScene.h"
#include "engine/GngTransform.h"

#include <cstdio>

bool GngNativeIO::isRootType(uint32_t type)
{
    // Compares whole identifiers instead of using isA: AnimationNode (0x830003) holds all bits of
    // Transform (0x30003) yet is turned down. A null reference (type 0) and a back-reference also
    // end in the default case.
    switch (type) {
    case GngTypeId::Group:
    case GngTypeId::LODGroup:
    case GngTypeId::Transform:
    case GngTypeId::LinearControl:
    case GngTypeId::VertexArrayGroup:
        return true;
    default:
        return false;
    }
}

BtkRefPtr<GngGroup> GngNativeIO::refuse(const std::string& path, const char* why)
{
    logError() << "GngNativeIO: model file " << path << " refused: " << why;
    return nullptr;
}

BtkRefPtr<GngGroup> GngNativeIO::read(GngScene* scene, const std::string& path, const std::string& textureDirectory,
                                      GngTextureManager* textureManager)
{
    if (!open(path, ModeRead)) {
        std::fprintf(stderr, "GngNativeIO: couldn't open input file!\n");
        return nullptr;
    }
    if (!textureDirectory.empty())
        this->textureDirectory = textureDirectory;
    this->textureManager = textureManager ? textureManager : scene ? scene->textureManager() : nullptr;
    this->scene = scene;
    BtkRefPtr<GngGroup> root = readModel(path);
    close();
    return root;
}

BtkRefPtr<GngGroup> GngNativeIO::readModel(const std::string& name)
{
    if (!readHeader()) {
        std::fprintf(stderr, "GngNativeIO: read header failed!\n");
        return refuse(name, "no GNG2 header");
    }
    GngObjectRef ref;
    if (!readRef(ref))
        return refuse(name, "it ends before its root");
    BtkRefPtr<GngNode> made = isRootType(ref.type) ? GngGroup::createNode(ref.type, scene) : nullptr;
    if (!made) {
        logPrintf(LOG_ERROR, "GngNativeIO: illegal root node type: 0x%08x\n", ref.type);
        return refuse(name, "illegal root node type");
    }
    // The cast relies on isRootType letting through only identifiers that contain the Group bits
    // 0x10003.
    BtkRefPtr<GngGroup> root = static_cast<GngGroup*>(made.get());
    // Records carry no length, so a short file shows as a failed read somewhere inside;
    // any such read refuses the whole file.
    if (!root->read(*this) || failed()) {
        std::fprintf(stderr, "GngNativeIO: load failed!\n");
        return refuse(name, failed() ? "it is truncated or a count in it is too large" : "a record in it is bad");
    }
    // Entered only now that its record is complete: a reference to the root from inside
    // it would make the tree a cycle.
    registerObject(root.get(), ref.id);
    return root;
}

BtkRefPtr<GngGroup> GngNativeIO::load(GngScene* scene, const std::string& path, const GngMatrix& matrix,
                                      const std::string& textureDirectory, GngTextureManager* textureManager,
                                      bool wrap)
{
    BtkRefPtr<GngGroup> root = read(scene, path, textureDirectory, textureManager);
    if (!wrap || !root)
        return root;
    BtkRefPtr<GngGroup> holder = new GngTransform(scene, matrix);
    holder->addChild(root.get());
    return holder;
}

bool GngNativeIO::write(GngObject* object, const std::string& path)
{
    if (!open(path, ModeWrite)) {
        std::fprintf(stderr, "GngNativeIO: couldn't open output file!\n");
        return false;
    }
    writeHeader();
    // The order matters: recordFailed also catches a failure deep in the tree that its parent
    // wrote past, and close comes last because it is the step that puts the bytes in the file.
    if (writeObject(object) >= 0 && !recordFailed() && close())
        return true;
    // No half-written model is left behind for a later read.
    setBytes({});
    // Closing releases the handle before the remove, as some platforms won't delete an open file.
    // If the close above was the step that failed, file_ is already null and this call does
    // nothing.
    close();
    std::remove(path.c_str());
    logError() << "GngNativeIO: model file " << path << " not written: a record failed";
    return false;
}
