// The texture environment of a unit: mode, constant colour and extra parameters sent in
// order (combine set-ups). Re-sent only when marked changed or when another environment
// was in effect on the unit.
#pragma once

#include "engine/GngTextureAttribute.h"
#include "engine/GngVec4f.h"

#include <utility>
#include <vector>

class GngTextureEnv : public GngTextureAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::TextureEnv; }

    explicit GngTextureEnv(uint32_t envMode);

    void apply(GngTexUnit& unit) override;
    bool needsApply(const GngTexUnit& unit) const override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    void addParameter(uint32_t name, uint32_t value) { parameters.emplace_back(name, value); }

    uint32_t mode;
    bool changed = true;
    GngVec4f colour;
    std::vector<std::pair<uint32_t, uint32_t>> parameters;
};
