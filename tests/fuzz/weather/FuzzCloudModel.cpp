// The cloud model reader on arbitrary bytes; a model that loads also makes a cloud, which
// is sorted for a view and coloured, so that whatever the reader lets through is used.
#include "weather/VntCloudData.h"
#include "weather/VntCloudGen.h"

#include "fuzz/navdata/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BtkRefPtr<VntCloudGen> model = new VntCloudGen(150.0f);
    if (!model->loadCloud(fuzzInputFile(data, size)))
        return 0;
    VntCloudData cloud;
    model->makeCloud(cloud, 1.0);
    const float radius = cloud.boundRadius();
    std::vector<VntCloudParticle*> drawn;
    cloud.opacity = 0.5f;
    cloud.sortParticles(BtkVec3f(-2.0f * radius - 10.0f, 0, 0), BtkVec3f(1, 0, 0), radius, -1.0f, 0.0f, drawn);
    VntCloudQuad quad;
    for (const VntCloudParticle* p : drawn)
        p->quad(BtkVec3f(0, 1, 0), BtkVec3f(0, 0, -1), cloud.colorTable, BtkVec3f(0, 0, -1), quad);
    cloud.veilAlpha(BtkVec3f(0, 0, -10), radius);
    return 0;
}
