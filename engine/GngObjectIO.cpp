#include "engine/GngObjectIO.h"

void GngObjectIO::resetTables()
{
    readTable_.clear();
    writeTable_.clear();
    nextId_ = 1;
}

int32_t GngObjectIO::writeObject(GngObject* object)
{
    if (!object) {
        writeU32(0);
        writeU32(0);
        return 0;
    }
    auto found = writeTable_.find(object);
    if (found != writeTable_.end()) {
        writeU32(GngObjectRef::backReference);
        writeU32(uint32_t(found->second));
        return found->second;
    }
    int32_t id = nextId_++;
    writeTable_[object] = id;
    writeU32(object->type());
    writeU32(uint32_t(id));
    return object->write(*this) ? id : -1;
}

int32_t GngObjectIO::writtenId(const GngObject* object) const
{
    auto found = writeTable_.find(object);
    return found == writeTable_.end() ? -1 : found->second;
}

GngObject* GngObjectIO::lookup(uint32_t id) const
{
    auto found = readTable_.find(id);
    return found == readTable_.end() ? nullptr : found->second.get();
}

void GngObjectIO::registerObject(GngObject* object, uint32_t id)
{
    readTable_[id] = object;
}
