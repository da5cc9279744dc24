// The scene-graph group of all cumulus clouds, drawn back to front per camera. It loads the
// particle sprite atlas and the five cloud models, holds the render state every cloud
// draws with, and places a new cloud, below a transform of its own, at a point on the
// earth. Its frame is earth-centred, relative to its origin; the flight screen moves the
// group's parent to the origin minus the eye every frame and keeps the sun direction.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngDistSortedGroup.h"
#include "engine/GngState.h"
#include "engine/GngTransform.h"
#include "weather/VntCloudGen.h"
#include "weather/VntCloudHost.h"
#include "weather/VntCloudSettings.h"
#include "base/BtkVec3f.h"

#include <string>
#include <vector>

class GngImage;
class VntCloud;

class VntCloudGroup : public GngDistSortedGroup, public VntCloudHost
{
public:
    explicit VntCloudGroup(GngScene* scene);
    ~VntCloudGroup() override;

    // Stores the origin (earth-centred, m), builds the states, loads the sprite atlas
    // "/clouds/cumulus.tif" and the five models below the data folder. False (with a log
    // line) when the atlas cannot be read; a model that fails leaves an empty model.
    bool init(const BtkVec3d& originM);

    // A cloud of the model for the thermal radius (m) at the point (degrees, m above sea
    // level), below the given new transform; null before init.
    VntCloud* addCumulus(double radius, double latitude, double longitude, double altitude, GngTransform* transform);
    VntCloud* addCloud(size_t modelIndex, double latitude, double longitude, double altitude,
                       GngTransform* transform);

    bool createCumulus(double radius, double latitude, double longitude, double altitude,
                       VntCloudHandle& out) override;
    void removeCloud(BtkObject* holder) override;
    BtkObject* hostObject() override { return this; }

    // Red, green and blue times alpha / 255, truncated, for an RGBA_32 image.
    static void premultiply(GngImage& image);

    GngState* particleState() const { return particleState_.get(); }
    const std::vector<BtkRefPtr<VntCloudGen>>& models() const { return models_; }
    const BtkVec3d& origin() const { return origin_; }

    // Unit vector towards the sun, compared with directions in the clouds' frames;
    // (0, 0, 0) until the flight screen sets it.
    BtkVec3f sunDirection;
    // Set by the flight screen from the options before init.
    VntCloudSettings settings;

private:
    bool loadSprites(const std::string& path);

    BtkVec3d origin_;
    BtkRefPtr<GngState> particleState_;
    std::vector<BtkRefPtr<VntCloudGen>> models_;
};
