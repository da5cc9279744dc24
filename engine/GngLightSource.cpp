#include "engine/GngLightSource.h"

#include "engine/GngNodeVisitor.h"

GngLightSource::GngLightSource(GngScene* scene, GngLight* lightToUse) : GngNode(scene), light(lightToUse)
{
    setType(typeId());
    if (!light)
        light = new GngLight();
    boundDirty = false;
}

void GngLightSource::accept(GngNodeVisitor& visitor)
{
    visitor.visitLightSource(*this);
}
