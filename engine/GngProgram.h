// A GLSL program as a render-state attribute: links its shaders on first apply (and after
// any relink), makes the program current and sends its changed uniforms. A failed compile
// or link is tried once and logged with the driver's info log; from then on the program
// applies as the fixed pipeline until a shader is added or the record is read again.
//
// Program record: embedded u8 | shader count u16 | shader records | uniform count u16 |
// uniform records (GngShader, GngUniform)
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngShader.h"
#include "engine/GngStateAttribute.h"
#include "engine/GngUniform.h"

#include <vector>

class GngProgram : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Program; }

    GngProgram();
    ~GngProgram() override;
    // Uniforms point back at their program: a copy would send through the original.
    GngProgram(const GngProgram&) = delete;
    GngProgram& operator=(const GngProgram&) = delete;

    // Adds a shader and marks the program for linking.
    void addShader(GngShader* shader);
    // The uniform of that name, appended (pointing at this program) when there is none.
    GngUniform& uniform(const std::string& name);

    bool link();
    void apply() override;
    GngStateAttribute* newInstance() const override { return new GngProgram(); }
    bool needsApply() const override { return needsApply_; }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    GLhandleARB programObject() const { return program_; }
    bool needsLink() const { return needsLink_; }
    bool linkFailed() const { return linkFailed_; }
    const std::vector<BtkRefPtr<GngShader>>& shaders() const { return shaders_; }
    std::vector<GngUniform>& uniforms() { return uniforms_; }

    bool embedded = false; // the record stores the shader sources

private:
    std::vector<BtkRefPtr<GngShader>> shaders_;
    std::vector<GngUniform> uniforms_;
    GLhandleARB program_ = 0;
    bool needsLink_ = false;
    bool needsApply_ = false;
    bool linkFailed_ = false; // the last link at apply failed: not tried again
};
