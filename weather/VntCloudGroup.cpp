/*
 * Sets up the drawing state of the cumulus clouds and hangs clouds into the scene. init() has to
 * succeed first: it builds the particle state, loads the sprites into it and then loads the
 * models; without that state addCloud() returns null. Each cloud sits below its own transform,
 * which is the group's child and the node removeCloud() looks for. All clouds share one particle
 * state, while their particles come from the model picked.
 */
#include "weather/VntCloudGroup.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngTexture2D.h"
#include "engine/GngTextureEnv.h"
#include "weather/VntCloud.h"
#include "weather/VntSpatialItem.h"

#include <cmath>

VntCloudGroup::VntCloudGroup(GngScene* scene) : GngDistSortedGroup(scene) {}

VntCloudGroup::~VntCloudGroup() = default;

// A red of 200 at alpha 128 becomes 200 x 128 / 255 = 100; alpha 255 changes nothing and alpha 0
// gives black. A second call on the same image would darken it again.
void VntCloudGroup::premultiply(GngImage& image)
{
    if (image.getFormat() != GngImage::RGBA_32 || !image.getData())
        return;
    uint8_t* p = image.getData();
    for (int i = 0; i < image.getPixelCount(); ++i, p += 4)
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(unsigned(p[c]) * p[3] / 255u);
}

bool VntCloudGroup::loadSprites(const std::string& path)
{
    BtkRefPtr<GngImageIO> reader = GngImageIO::create(path);
    if (!reader) {
        logError() << "VntCloudGroup: Create image loader failed!";
        return false;
    }
    BtkRefPtr<GngImage> image = new GngImage();
    if (!reader->load(*image) || !image->getData()) {
        logError() << "couldn't open cumulus texture!";
        return false;
    }
    // premultiply() leaves other formats as they are, so the conversion has to come before it.
    if (image->getFormat() != GngImage::RGBA_32 && !image->convert(GngImage::RGBA_32, *image)) {
        logError() << "couldn't open cumulus texture!";
        return false;
    }
    premultiply(*image);
    // Held by the clouds' state, which may outlive the scene's texture manager.
    BtkRefPtr<GngTexture2D> texture = new GngTexture2D(nullptr, 0);
    texture->setMinFilter(GL_LINEAR);
    texture->setMagFilter(GL_LINEAR);
    texture->setImage(*image, 0);
    particleState_->setTexture(texture.get(), 0);
    particleState_->getTexUnit(0).environment = new GngTextureEnv(GL_MODULATE);
    return true;
}

bool VntCloudGroup::init(const BtkVec3d& originM)
{
    origin_ = originM;
    BtkRefPtr<GngState> own = new GngState();
    own->enable(GL_DEPTH_TEST);
    // Clouds are tested against the depth buffer but do not write to it, so the clear parts of a
    // particle hide nothing drawn later.
    own->setAttribute(new GngDepthMask(0));
    setState(own.get());

    BtkRefPtr<GngState> particles = new GngState();
    particles->enable(GL_BLEND);
    particles->disable(GL_LIGHTING);
    particles->enable(GL_DEPTH_TEST);
    particles->setTextureModeOn(GL_TEXTURE_2D, 0);
    particles->disable(GL_FOG);
    particles->setColor(GngVec4f(1, 1, 1, 1));
    particles->setAttribute(new GngBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA)); // premultiplied alpha
    particles->setAttribute(new GngAlphaFunc(GL_GREATER, 0.01f));
    particleState_ = particles;
    if (!loadSprites(Btk::dataDir + "/clouds/cumulus.tif")) {
        // A null particleState_ is what makes addCloud() refuse, so a state without its texture
        // must not stay behind.
        particleState_ = nullptr;
        return false;
    }
    models_.clear();
    // A model whose file fails still takes its place in the list, so positions keep matching the
    // indices from cumulusModelFor().
    for (const VntCloudGen::ModelFile& file : VntCloudGen::cumulusModels)
        models_.push_back(new VntCloudGen(Btk::dataDir + file.path, file.sizeClass));
    return true;
}

VntCloud* VntCloudGroup::addCumulus(double radius, double latitude, double longitude, double altitude,
                                    GngTransform* transform)
{
    return addCloud(VntCloudGen::cumulusModelFor(radius), latitude, longitude, altitude, transform);
}

VntCloud* VntCloudGroup::addCloud(size_t modelIndex, double latitude, double longitude, double altitude,
                                  GngTransform* transform)
{
    if (!particleState_ || modelIndex >= models_.size() || !transform)
        return nullptr;
    // The local north-east-down frame at the point, placed relative to the origin.
    const double lat = latitude * Vnt::degToRad, lon = longitude * Vnt::degToRad;
    const double sp = std::sin(lat), cp = std::cos(lat), sl = std::sin(lon), cl = std::cos(lon);
    // The rows are the north, east and down axes in earth-centred coordinates, and the loop below
    // writes them as matrix columns. At latitude 0, longitude 0 they are (0, 0, 1), (0, 1, 0) and
    // (-1, 0, 0).
    const double axes[3][3] = {{-sp * cl, -sp * sl, cp}, {-sl, cl, 0.0}, {-cp * cl, -cp * sl, -sp}};
    // The origin is subtracted in double precision: earth-centred coordinates reach millions of
    // metres, where neighbouring floats can lie 0.5 m apart.
    const BtkVec3d place = Vnt::earthCentred(latitude, longitude, altitude) - origin_;
    GngMatrix& m = transform->matrix;
    m.makeIdentity();
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m.at(row, c) = float(axes[c][row]);
    m[12] = float(place.x);
    m[13] = float(place.y);
    m[14] = float(place.z);
    m.kind = GngKind::rotation | GngKind::translation;
    transform->dirtyBound();

    BtkRefPtr<VntCloud> cloud = new VntCloud(scene(), this);
    models_[modelIndex]->makeCloud(*cloud, settings.detail);
    cloud->setState(particleState_.get());
    cloud->dirtyBound();
    transform->addChild(cloud.get());
    addChild(transform);
    return cloud.get();
}

bool VntCloudGroup::createCumulus(double radius, double latitude, double longitude, double altitude,
                                  VntCloudHandle& out)
{
    BtkRefPtr<GngTransform> transform = new GngTransform(scene());
    VntCloud* cloud = addCumulus(radius, latitude, longitude, altitude, transform.get());
    if (!cloud)
        return false;
    out.cloud = cloud;
    out.holder = transform.get();
    out.data = cloud;
    return true;
}

// An unknown holder removes nothing. The loop has to end right after the removal, which changes
// the list it walks.
void VntCloudGroup::removeCloud(BtkObject* holder)
{
    for (const BtkRefPtr<GngNode>& child : children())
        if (static_cast<BtkObject*>(child.get()) == holder) {
            const BtkRefPtr<GngNode> kept = child; // alive through its removal
            removeChild(kept.get());
            return;
        }
}
