// One cumulus cloud in the scene: a render node in the cloud's north-east-down frame (its
// origin at the cloud's base point, heights -z) that draws the cloud's particles as
// camera-facing sprites, back to front, or, farther than the impostor distance, one
// textured quad per camera (an impostor, rendered anew only when the view has changed
// enough). Inside the cloud a grey veil covers the view.
#pragma once

#include "engine/GngRenderNode.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "weather/VntCloudData.h"
#include "weather/VntCloudImpostor.h"

#include <map>
#include <vector>

class GngCamera;
class VntCloudGroup;

class VntCloud : public GngRenderNode, public VntCloudData
{
public:
    // An empty cloud of the group (not owned), opacity 1.
    VntCloud(GngScene* scene, VntCloudGroup* group);
    ~VntCloud() override;

    // A sphere around the local origin holding every particle.
    void computeBound() override;
    // Particles near, this camera's impostor far; nothing at opacity 0.
    void draw(GngCamera* camera, const GngMatrix& modelview) override;
    void setImpostorsDirty(bool flag) override;
    // Brings this camera's impostor up to date; true only when it rendered it anew. The
    // pre-render pass calls it for every cloud in view, before the frame is drawn.
    bool updateImpostor(GngCamera* camera, const GngMatrix& modelview);

    // Eye position (m) in the cloud's frame for a modelview (cloud frame to eye).
    static BtkVec3f eyeInCloud(const GngMatrix& modelview);
    // The inverse of a modelview: by its kind when it can, else the general one.
    static GngMatrix inverseOf(const GngMatrix& modelview);

    VntCloudGroup* group() const { return group_; }
    const std::map<const GngCamera*, VntCloudImpostor>& impostors() const { return impostors_; }
    GngState* impostorState() const { return impostorState_.get(); }
    GngColorAttribute* colour() const { return colour_.get(); }

private:
    void drawParticles(const BtkVec3f& eye, float distance, float radius);
    void drawImpostor(GngCamera* camera, float distance, float radius);
    void drawVeil(GngCamera* camera, const BtkVec3f& eye, float radius);
    void renderImpostor(VntCloudImpostor& impostor, GngCamera* camera, const GngMatrix& inverse,
                        const BtkVec3f& eye, float distance, float radius);
    // The quad's axes and the view direction of a rendering from the eye along towards.
    static void orientImpostor(VntCloudImpostor& impostor, const GngMatrix& inverse, const BtkVec3f& towards);
    // Stores the rendering's level and returns its texture size (pixels).
    int impostorSize(VntCloudImpostor& impostor, const GngCamera* camera, float distance, float radius) const;
    // The record's texture of the size, bound for rendering when it is a frame buffer.
    bool prepareTarget(VntCloudImpostor& impostor, int size);
    void drawBackground(const BtkVec3f& right, const BtkVec3f& up, float radius);
    // The rectangle of a rendering of `size` pixels through the view that holds every
    // drawn particle's quad, with a margin the texture's filtering cannot cross.
    void cropImpostor(VntCloudImpostor& impostor, const GngCamera& view, const BtkVec3f& right, const BtkVec3f& up,
                      int size) const;
    void drawSorted(const BtkVec3f& right, const BtkVec3f& up);
    float farLimit(const GngCamera* camera) const;

    VntCloudGroup* group_;
    std::map<const GngCamera*, VntCloudImpostor> impostors_;
    BtkRefPtr<GngState> impostorState_;
    BtkRefPtr<GngColorAttribute> colour_;
    BtkRefPtr<GngDepthMask> noDepthWrites_;
    std::vector<VntCloudParticle*> sorted_; // scratch of one draw
};
