#include "weather/VntCloud.h"

#include "engine/GngCamera.h"
#include "engine/GngFBOTexture2.h"
#include "engine/GngGL.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngImage.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexture2D.h"
#include "engine/GngTextureEnv.h"
#include "weather/VntCloudGroup.h"
#include "weather/VntCloudQuads.h"

#include <algorithm>
#include <cmath>

namespace {

// The quads of the cloud being drawn; one cloud at a time, on the render thread.
VntCloudQuads& scratchQuads()
{
    static VntCloudQuads quads;
    return quads;
}

// Without a group (a cloud on its own), the options' defaults.
const VntCloudSettings& settingsOf(const VntCloudGroup* group)
{
    static const VntCloudSettings defaults;
    return group ? group->settings : defaults;
}

void vertex(const BtkVec3f& p) { GngGLCalls::vertex3f(p.x, p.y, p.z); }

} // namespace

VntCloud::VntCloud(GngScene* scene, VntCloudGroup* group)
    : GngRenderNode(scene), group_(group), impostorState_(new GngState()),
      colour_(new GngColorAttribute(GngVec4f(1, 1, 1, 1))), noDepthWrites_(new GngDepthMask(0))
{
    setName("VT_CLOUD_CUMULUS");
    colorTable.resize(4);
    GngState& s = *impostorState_;
    s.disable(GL_LIGHTING);
    s.setTextureModeOn(GL_TEXTURE_2D, 0);
    s.setAttribute(colour_.get());
    if (settingsOf(group).useFog)
        s.enable(GL_FOG);
    else
        s.disable(GL_FOG);
    s.enable(GL_BLEND);
    s.setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    s.enable(GL_ALPHA_TEST);
    s.setAttribute(new GngAlphaFunc(GL_GREATER, 0.0f));
    s.getTexUnit(0).environment = new GngTextureEnv(GL_MODULATE);
}

VntCloud::~VntCloud() = default;

void VntCloud::computeBound()
{
    bound.centre[0] = bound.centre[1] = bound.centre[2] = 0.0f;
    bound.radius = boundRadius();
    boundDirty = false;
}

void VntCloud::setImpostorsDirty(bool flag)
{
    for (auto& entry : impostors_)
        entry.second.dirty = flag;
}

GngMatrix VntCloud::inverseOf(const GngMatrix& modelview)
{
    GngMatrix inverse;
    if (inverse.invertAffine(modelview))
        return inverse;
    GngMatrix general;
    general.invert(modelview);
    return general;
}

BtkVec3f VntCloud::eyeInCloud(const GngMatrix& modelview)
{
    const GngMatrix inverse = inverseOf(modelview);
    return {inverse[12], inverse[13], inverse[14]};
}

float VntCloud::farLimit(const GngCamera* camera) const
{
    return float(std::min(double(camera->zFar()), settingsOf(group_).clippingDistance));
}

void VntCloud::draw(GngCamera* camera, const GngMatrix& modelview)
{
    GngStateManager* manager = GngStateManager::current();
    if (opacity == 0.0f || !manager || !camera)
        return;
    // Straight to GL, and back to on afterwards: multisampling starts on, while the state
    // cache takes a mode it has not seen to be off.
    const bool multisampled = settingsOf(group_).surfaceSamples > 0;
    if (multisampled)
        GngGLCalls::disable(GL_MULTISAMPLE);
    const BtkVec3f eye = eyeInCloud(modelview);
    const float distance = eye.length();
    const float radius = float(getBound().radius);
    if (distance - radius > settingsOf(group_).impostorDistance) {
        drawImpostor(camera, distance, radius);
    } else {
        drawParticles(eye, distance, radius);
        if (distance < radius)
            drawVeil(camera, eye, radius);
    }
    if (multisampled)
        GngGLCalls::enable(GL_MULTISAMPLE);
}

void VntCloud::drawSorted(const BtkVec3f& right, const BtkVec3f& up)
{
    const BtkVec3f sun = group_ ? group_->sunDirection : BtkVec3f();
    VntCloudQuads& quads = scratchQuads();
    quads.clear();
    VntCloudQuad quad;
    for (const VntCloudParticle* p : sorted_) {
        p->quad(right, up, colorTable, sun, quad);
        quads.add(quad);
    }
    quads.draw();
}

void VntCloud::drawParticles(const BtkVec3f& eye, float distance, float radius)
{
    const BtkVec3f view = distance > 0.0f ? -eye / distance : BtkVec3f(1, 0, 0);
    if (sortParticles(eye, view, radius, -1.0f, 0.0f, sorted_) == 0)
        return;
    BtkVec3f right, up;
    if (distance >= 2.0f * radius) {
        // Far enough for one basis to face the eye for every particle.
        facingBasis(view, right, up);
        drawSorted(right, up);
        return;
    }
    const BtkVec3f sun = group_ ? group_->sunDirection : BtkVec3f();
    VntCloudQuads& quads = scratchQuads();
    quads.clear();
    VntCloudQuad quad;
    for (VntCloudParticle* p : sorted_) {
        // Close by, each particle faces the eye itself; from inside a particle it keeps the
        // direction it had.
        const BtkVec3f offset = p->position - eye;
        const float length = offset.length();
        if (length >= p->size)
            p->viewDirection = offset / length;
        facingBasis(p->viewDirection, right, up);
        p->quad(right, up, colorTable, sun, quad);
        quads.add(quad);
    }
    quads.draw();
}

void VntCloud::drawVeil(GngCamera* camera, const BtkVec3f& eye, float radius)
{
    GngStateManager* manager = GngStateManager::current();
    const float alpha = veilAlpha(eye, radius);
    manager->pushState();
    manager->apply(*impostorState_);
    manager->disableTexMode(GL_TEXTURE_2D, 0);
    manager->applyAttribute(noDepthWrites_.get());
    manager->setColor(GngVec4f(0.8f, 0.8f, 0.8f, alpha));
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    // Just beyond the near plane (scaled with it, so it covers the same view), where
    // rounding cannot clip it away.
    const float k = 1.01f, z = -camera->zNear() * k;
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::vertex3f(camera->left() * k, camera->bottom() * k, z);
    GngGLCalls::vertex3f(camera->right() * k, camera->bottom() * k, z);
    GngGLCalls::vertex3f(camera->right() * k, camera->top() * k, z);
    GngGLCalls::vertex3f(camera->left() * k, camera->top() * k, z);
    GngGLCalls::end();
    GngGLCalls::popMatrix();
    manager->popState();
}

void VntCloud::drawImpostor(GngCamera* camera, float distance, float radius)
{
    const float fade = (farLimit(camera) - distance) / radius;
    if (!(fade > 0.0f))
        return;
    auto found = impostors_.find(camera);
    // Not rendered yet (the pre-render pass may cap its renderings): nothing to show.
    if (found == impostors_.end() || !found->second.texture || found->second.texture->glName == 0)
        return;
    // A rendering with nothing drawn in it.
    if (!(found->second.crop[2] > found->second.crop[0] && found->second.crop[3] > found->second.crop[1]))
        return;
    const VntCloudImpostor& impostor = found->second;
    GngStateManager* manager = GngStateManager::current();
    colour_->colour = GngVec4f(1, 1, 1, std::min(1.0f, fade));
    impostorState_->setTexture(impostor.texture.get(), 0);
    manager->pushState();
    manager->apply(*impostorState_);
    // The cache knows the colour by its object, which has just changed its value.
    manager->applyAttribute(colour_.get());
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::multMatrixf(impostor.matrix.data());
    // The quad's texture coordinates run from 0 at -h to 1 at h; only the part of it that
    // holds drawn texels is sent.
    const float h = impostor.halfSize;
    const float s0 = impostor.crop[0], t0 = impostor.crop[1], s1 = impostor.crop[2], t1 = impostor.crop[3];
    const float x0 = h * (2 * s0 - 1), y0 = h * (2 * t0 - 1), x1 = h * (2 * s1 - 1), y1 = h * (2 * t1 - 1);
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::texCoord2f(s0, t0);
    GngGLCalls::vertex3f(x0, y0, 0);
    GngGLCalls::texCoord2f(s1, t0);
    GngGLCalls::vertex3f(x1, y0, 0);
    GngGLCalls::texCoord2f(s1, t1);
    GngGLCalls::vertex3f(x1, y1, 0);
    GngGLCalls::texCoord2f(s0, t1);
    GngGLCalls::vertex3f(x0, y1, 0);
    GngGLCalls::end();
    GngGLCalls::popMatrix();
    manager->popState();
}

bool VntCloud::updateImpostor(GngCamera* camera, const GngMatrix& modelview)
{
    if (opacity == 0.0f || !camera || !GngStateManager::current())
        return false;
    const VntCloudSettings& settings = settingsOf(group_);
    const GngMatrix inverse = inverseOf(modelview);
    const BtkVec3f eye(inverse[12], inverse[13], inverse[14]);
    const float distance = eye.length();
    const float radius = float(getBound().radius);
    if (distance - radius <= settings.impostorDistance || distance - radius > farLimit(camera) ||
        !(distance > radius))
        return false;
    VntCloudImpostor& impostor = impostors_[camera];
    const int viewportMax = std::max(camera->viewportWidth, camera->viewportHeight);
    const int level = impostorLevel(viewportMax, radius, distance);
    const BtkVec3f direction = eye / distance;
    const bool keep = !impostor.dirty && impostor.texture && impostor.texture->glName != 0 &&
                      direction.dot(impostor.viewDirection) >= float(settings.impostorTolerance) &&
                      std::abs(level - impostor.level) <= 1;
    if (keep)
        return false;
    renderImpostor(impostor, camera, inverse, eye, distance, radius);
    return true;
}

bool VntCloud::prepareTarget(VntCloudImpostor& impostor, int size)
{
    if (impostor.texture && impostor.texture->width == size && impostor.texture->glName != 0) {
        if (GngFBOTexture2* fbo = dynamic_cast<GngFBOTexture2*>(impostor.texture.get()))
            return fbo->bind();
        return true;
    }
    const auto setUp = [](GngTexture& texture) {
        texture.setWrapS(GL_CLAMP);
        texture.setWrapT(GL_CLAMP);
        texture.setMinFilter(GL_LINEAR);
        texture.setMagFilter(GL_LINEAR);
    };
    // Impostor textures belong to their cloud, which a thermal may keep past the scene's
    // texture manager: they are registered with none.
    if (settingsOf(group_).useFbo && GngGL::hasFramebufferObject()) {
        BtkRefPtr<GngFBOTexture2> fbo = new GngFBOTexture2(nullptr, size, size, GL_TEXTURE_2D);
        setUp(*fbo);
        if (fbo->init() && fbo->bind()) {
            impostor.texture = fbo.get();
            return true;
        }
    }
    // Without frame buffer objects: rendered on screen and copied.
    BtkRefPtr<GngTexture2D> copy = new GngTexture2D(nullptr, GngImage::RGBA_32);
    setUp(*copy);
    impostor.texture = copy.get();
    return true;
}

void VntCloud::drawBackground(const BtkVec3f& right, const BtkVec3f& up, float radius)
{
    // The cloud's own colours at alpha 0, so that filtering at its edges blends towards
    // them and not towards black.
    GngStateManager* manager = GngStateManager::current();
    manager->disable(GL_BLEND);
    manager->disableTexMode(GL_TEXTURE_2D, 0);
    const VntCloudColorTable::Colour low = colorTable.colourOr(0), high = colorTable.colourOr(3);
    const float lowColour[4] = {low[0], low[1], low[2], 0.0f};
    const float highColour[4] = {high[0], high[1], high[2], 0.0f};
    const float r = radius;
    const float rows[8][2] = {{-r, -r}, {-r, r}, {bottom, -r}, {bottom, r}, {top, -r}, {top, r}, {r, -r}, {r, r}};
    GngGLCalls::begin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 8; ++i) {
        GngGLCalls::color4fv(i < 4 ? lowColour : highColour);
        vertex(up * rows[i][0] + right * rows[i][1]);
    }
    GngGLCalls::end();
    manager->enable(GL_BLEND);
    manager->enableTexMode(GL_TEXTURE_2D, 0);
    if (group_ && group_->particleState())
        manager->applyTexture(group_->particleState()->getTexUnit(0).texture.get(), 0);
}

void VntCloud::orientImpostor(VntCloudImpostor& impostor, const GngMatrix& inverse, const BtkVec3f& towards)
{
    const BtkVec3f cameraUp(inverse[4], inverse[5], inverse[6]);
    // Unit axes, so that the quad keeps its size when the cloud stands high in the view.
    const BtkVec3f right = towards.cross(cameraUp).normalized();
    const BtkVec3f up = (-towards).cross(right).normalized();
    GngMatrix& m = impostor.matrix;
    m.makeIdentity();
    const BtkVec3f columns[3] = {right, up, -towards};
    for (int c = 0; c < 3; ++c) {
        m[4 * c] = columns[c].x;
        m[4 * c + 1] = columns[c].y;
        m[4 * c + 2] = columns[c].z;
    }
    m.kind = GngKind::general;
    impostor.viewDirection = -towards;
}

int VntCloud::impostorSize(VntCloudImpostor& impostor, const GngCamera* camera, float distance, float radius) const
{
    const int viewportMax = std::max(camera->viewportWidth, camera->viewportHeight);
    int level = impostorLevel(viewportMax, radius, distance);
    // With the near plane reaching into the cloud, or a cloud larger than the view, the
    // texture takes the view's own resolution.
    const float reach = std::sqrt(camera->right() * camera->right() + camera->zNear() * camera->zNear());
    if (reach > distance - radius || (int64_t(1) << level) > viewportMax)
        level = impostorLevel(viewportMax, 0.5f, 1.0f); // floor(log2(viewportMax))
    impostor.level = level;
    const int64_t size = std::min<int64_t>(settingsOf(group_).impostorResolution, int64_t(1) << level);
    return int(std::max<int64_t>(1, size));
}

void VntCloud::renderImpostor(VntCloudImpostor& impostor, GngCamera* camera, const GngMatrix& inverse,
                              const BtkVec3f& eye, float distance, float radius)
{
    const BtkVec3f towards = -eye / distance; // from the eye to the cloud's origin
    orientImpostor(impostor, inverse, towards);
    GngCamera view;
    const BtkVec3f up(impostor.matrix[4], impostor.matrix[5], impostor.matrix[6]);
    view.view.makeLookAt(BtkVec3f(eye.x, eye.y, eye.z), BtkVec3f(0, 0, 0), up);
    view.fitSphere(distance, radius);
    impostor.halfSize = (view.right() - view.left()) / 2.0f * distance / view.zNear();
    const int size = impostorSize(impostor, camera, distance, radius);
    if (!prepareTarget(impostor, size))
        return;

    GngStateManager* manager = GngStateManager::current();
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GngGLCalls::getFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    GngGLCalls::clearColor(0, 0, 0, 0);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager->pushState();
    if (state())
        manager->apply(*state());
    manager->disable(GL_DEPTH_TEST);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    view.setViewport(0, 0, size, size);
    view.apply();

    BtkVec3f particleRight, particleUp;
    facingBasis(towards, particleRight, particleUp);
    manager->disable(GL_FOG);
    drawBackground(particleRight, particleUp, radius);
    sortParticles(eye, towards, radius, 0.0f, 0.0f, sorted_);
    drawSorted(particleRight, particleUp);
    cropImpostor(impostor, view, particleRight, particleUp, size);

    if (GngFBOTexture2* fbo = dynamic_cast<GngFBOTexture2*>(impostor.texture.get())) {
        fbo->release();
    } else if (GngTexture2D* copy = dynamic_cast<GngTexture2D*>(impostor.texture.get())) {
        copy->copyFromFrameBuffer(0, 0, size, size, 0);
        // The texture bound on unit 0 is no longer the one the cache recorded.
        manager->forgetUnit0Texture();
    }
    impostor.texture->touch();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    GngGLCalls::viewport(camera->viewportX, camera->viewportY, camera->viewportWidth, camera->viewportHeight);
    manager->popState();
    GngGLCalls::clearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    impostor.dirty = false;
}

void VntCloud::cropImpostor(VntCloudImpostor& impostor, const GngCamera& view, const BtkVec3f& right,
                            const BtkVec3f& up, int size) const
{
    // Each particle quad's corners through the view onto the rendering: s and t are the
    // normalised device x and y mapped to 0..1 (the frustum is symmetric about the view).
    const GngMatrix& m = view.view;
    const float sx = view.zNear() / view.right(), sy = view.zNear() / view.top();
    float low[2] = {1, 1}, high[2] = {0, 0};
    for (const VntCloudParticle* p : sorted_) {
        const BtkVec3f r = right * p->size, u = up * p->size;
        for (const BtkVec3f& c : {p->position - r - u, p->position + r - u, p->position - r + u, p->position + r + u}) {
            const float xe = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
            const float ye = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
            const float ze = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
            if (!(ze < 0.0f)) {
                // At or behind the eye's plane: no bound from it, keep the whole rendering.
                low[0] = low[1] = 0;
                high[0] = high[1] = 1;
                continue;
            }
            const float st[2] = {0.5f + 0.5f * sx * xe / -ze, 0.5f + 0.5f * sy * ye / -ze};
            for (int k = 0; k < 2; ++k) {
                low[k] = std::min(low[k], st[k]);
                high[k] = std::max(high[k], st[k]);
            }
        }
    }
    // A texel is drawn only where its centre lies in a quad, and linear filtering reads the
    // texels around a point: a texel and a half beyond the quads every read is clear.
    const float margin = 1.5f / float(size);
    for (int k = 0; k < 2; ++k) {
        impostor.crop[k] = std::max(0.0f, low[k] - margin);
        impostor.crop[k + 2] = std::min(1.0f, high[k] + margin);
    }
}
