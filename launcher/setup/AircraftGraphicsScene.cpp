/*
 * Renders one aircraft model in a Qt OpenGL widget and turns mouse input into camera movement.
 * setAircraft, setRegistration and setCompId store texts and colours and mark the textures stale;
 * paintGL draws the textures at the start of the next frame, when the context is current. Both
 * texts pass through drawText, which takes their differences from a TextKind. The mouse handlers
 * change the trackball, copy its matrix into the camera's view and ask for a repaint, and paintGL
 * derives projection, viewport and clipping planes from the current state.
 */
#include "launcher/setup/AircraftGraphicsScene.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkMutex.h"
#include "engine/GngBufferObject.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngLightSource.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextTexture.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/AircraftSelect.h"
#include "simui/widgets/VntWidget.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif

const char* const AircraftGraphicsScene::supportAddress = "support@ventora.example.org";

namespace {

constexpr double fieldOfView = 45.0; // degrees, vertical

// Shared by all instances of the widget; null selects std::exit.
AircraftGraphicsScene::ExitHandler exitHandler = nullptr;

const char* glString(GLenum name)
{
    // glGetString returns null on an error, for instance GL_EXTENSIONS in a core profile.
    // Streaming a null char pointer is undefined, so the log gets an empty string instead.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

AircraftGraphicsScene::AircraftGraphicsScene(QWidget* parent) : QOpenGLWidget(parent)
{
    scene_ = std::make_unique<GngScene>();
    {
        // The manager's own lock is held while both of its fields are changed.
        GngTextureManager* textures = scene_->textureManager();
        BtkScopedLock locked(textures->lock);
        textures->budget = 32000000; // bytes
        textures->fraction = 0.75f;
    }
    camera_ = new GngCamera;
    // A widget without height would divide by zero, so the aspect falls back to 1.
    const double aspect = height() > 0 ? double(width()) / height() : 1.0;
    // These values are provisional: paintGL sets the projection and the far plane anew for each
    // frame.
    camera_->setPerspective(float(fieldOfView), float(aspect), 0.1f, 100.0f);
    camera_->view.makeLookAt(BtkVec3f(0, 0, 0), BtkVec3f(0, 0, -1), BtkVec3f(0, 1, 0));
    GngArraySettings::useBufferObjects = false;

    // Directional, fixed to the eye: the light stays put while the model turns.
    BtkRefPtr<GngLightSource> light = new GngLightSource(scene_.get(), nullptr);
    // A fourth component of 0 makes (1, 1, 1) a direction instead of a point.
    light->position = GngVec4f(1, 1, 1, 0);
    light->eyeCoordinates = true;
    scene_->root->addChild(light.get());
}

AircraftGraphicsScene::~AircraftGraphicsScene()
{
    // Textures and buffers belong to the GL context, so it has to be current while their owners
    // are released.
    makeCurrent();
    // Takes out the first child until none is left. The break matters: if a removal fails, the
    // count no longer falls and the loop would not end.
    if (scene_ && scene_->root)
        while (scene_->root->childCount() > 0)
            if (!scene_->root->removeChild(scene_->root->child(0)))
                break;
    // The references held here are dropped before the scene that the textures and models were made
    // with.
    camera_ = nullptr;
    compTexture_ = nullptr;
    registrationTexture_ = nullptr;
    shownModel_ = nullptr;
    scene_->clear();
    scene_.reset();
    doneCurrent();
}

// Qt calls this before the first paint; paintGL calls it too while GngGL is not initialised. It
// returns early when texture compression is available, and otherwise tells the user, empties the
// font caches and ends through the exit handler. If an installed handler returns, this method
// returns to its caller as well.
void AircraftGraphicsScene::initializeGL()
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        context->functions()->initializeOpenGLFunctions();
        logDebug() << "QOpenGL vendor string: " << glString(GL_VENDOR);
        logDebug() << "QOpenGL renderer string: " << glString(GL_RENDERER);
        logDebug() << "QOpenGL version string: " << glString(GL_VERSION);
        logDebug() << "QOpenGL extensions: " << glString(GL_EXTENSIONS);
    }
    logDebug() << "GraphicsSceneWidget::initializeGL()";
    GngGL::initExtensions();
    logInfo() << "OpenGL vendor string: " << glString(GL_VENDOR);
    logInfo() << "OpenGL renderer string: " << glString(GL_RENDERER);
    logInfo() << "OpenGL version string: " << glString(GL_VERSION);
    logInfo() << "OpenGL extensions: " << glString(GL_EXTENSIONS);
    if (GngGL::hasTextureCompression())
        return;
    LauncherPrompts::critical(nullptr, "error",
                              QString("Unsupported graphics hardware:\n"
                                      "Your graphics card is missing an important feature called "
                                      "\"Texture Compression\"\n"
                                      "The program cannot run without this feature.\n\n"
                                      "This problem is mostly solved by upgrading your\n"
                                      "graphics card drivers. Please install the latest drivers\n"
                                      "from your graphics card manufacturer and try again.\n\n"
                                      "Please contact %1 for further details.")
                                  .arg(supportAddress));
    logError() << "Fatal: missing Texture Compression!";
    VntWidget::cleanupFonts();
    GngFont::clearCache();
    // The launcher cannot run: a failure, whatever the message box said.
    if (exitHandler)
        exitHandler(1);
    else
        std::exit(1);
}

// Keep the returned handler to restore it later; passing null brings std::exit back.
AircraftGraphicsScene::ExitHandler AircraftGraphicsScene::setExitHandler(ExitHandler handler)
{
    ExitHandler previous = exitHandler;
    exitHandler = handler;
    return previous;
}

void AircraftGraphicsScene::paintGL()
{
    if (!GngGL::isInitialized())
        initializeGL();
    // Textures can be drawn here because the context is current. The flag is cleared even if
    // drawText skipped the work, so the next attempt waits until a setter marks them stale again.
    if (texturesStale_) {
        setRegistrationTex(registration_, regColour_, 256, nullptr);
        setCompTex(compId_, compColour_, 128, nullptr);
        texturesStale_ = false;
    }
    // Qt gives widget sizes in logical pixels and the viewport needs physical ones: 400 x 300 at a
    // ratio of 2 becomes 800 x 600.
    const double ratio = devicePixelRatioF();
    const double aspect = height() > 0 ? double(width()) / height() : 1.0;
    camera_->setPerspective(float(fieldOfView), float(aspect), 0.1f, 1000.0f);
    camera_->setViewport(0, 0, int(width() * ratio), int(height() * ratio));

    glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // tz is negative while the model is in front of the eye, so subtracting it adds the distance.
    // Radius 10 and tz -10 give (10 + 10) * 1.2 = 24, just behind the model. With tz 12 the result
    // is -2.4, and 1.1 replaces it to keep the far plane beyond the near one.
    float farPlane = (scene_->root->getBound().radius - trackball_.tz) * 1.2f;
    if (farPlane < 0.1f)
        farPlane = 1.1f;
    camera_->setNearFar(0.1f, farPlane);

    GngStateManager* states = scene_->stateManager();
    if (launcherOptions.fsaa > 0 && states) {
        states->makeCurrent();
        // Multisampling is on for the scene alone and is switched off again, so that it does not
        // leak into later drawing.
        states->enable(GL_MULTISAMPLE);
        scene_->render(camera_.get());
        states->disable(GL_MULTISAMPLE);
    } else {
        scene_->render(camera_.get());
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        logError() << "OpenGL error: " << reinterpret_cast<const char*>(gluErrorString(error));
}

// Swaps the model under the root and takes over the aircraft's texts and colours. With null the
// old model is removed and nothing replaces it.
void AircraftGraphicsScene::setAircraft(AircraftSelect* ac)
{
    if (shownModel_)
        scene_->root->removeChild(shownModel_.get());
    shownModel_ = ac ? ac->modelHolder() : nullptr;
    if (!shownModel_)
        return;
    scene_->root->addChild(shownModel_.get());
    regColour_ = ac->regColor();
    registration_ = ac->registration();
    compColour_ = ac->compColor();
    compId_ = ac->compId();
    // The new model has not received the text textures yet; drawText looks for its nodes below
    // shownModel_, which must therefore be set first.
    texturesStale_ = true;
    fitView(shownModel_.get());
}

void AircraftGraphicsScene::fitView(GngNode* node)
{
    // The eye backs off by one bounding radius, and the zoom speed follows the model's size:
    // radius 10 gives tz -10 and a zoom of 10 units per half widget height.
    const float radius = node->getBound().radius;
    zoomScale_ = radius;
    trackball_.tx = 0.0f;
    trackball_.ty = 0.0f;
    trackball_.tz = -radius;
    camera_->view = trackball_.getMatrix();
    update();
}

void AircraftGraphicsScene::setRegistration(const QString& text, const QColor& colour)
{
    registration_ = text;
    regColour_ = colour;
    texturesStale_ = true;
    update();
}

void AircraftGraphicsScene::setCompId(const QString& text, const QColor& colour)
{
    compId_ = text;
    compColour_ = colour;
    texturesStale_ = true;
    update();
}

// Returns the texture to keep: the one passed in if nothing can be drawn, otherwise the result of
// applyTextTexture. Callers assign the result to their member, so a skipped drawing leaves the
// earlier texture in place.
BtkRefPtr<GngFBOTexture2> AircraftGraphicsScene::drawText(const TextKind& kind, const QString& text,
                                                          const QColor& colour, int size, GngFont* font,
                                                          GngFBOTexture2* texture)
{
    logDebug() << kind.logName << text << "), model = " << (shownModel_ ? shownModel_->name() : std::string());
    if (!GngGL::hasFramebufferObject() || !launcherOptions.use_fbo || !shownModel_ || text.isEmpty())
        return texture;
    GngNodeList nodes;
    // Both name parts collect into one list, so fuselage and wing, or tail and wing, share a
    // single texture.
    for (const char* name : kind.nodeNames)
        shownModel_->findByNamePart(name, nodes);
    if (nodes.empty()) {
        logWarning() << text << kind.warning;
        return texture;
    }
    // Declared outside the if so that the reference keeps the font alive until the drawing call
    // below has returned.
    BtkRefPtr<GngFont> shared;
    if (!font) {
        shared = GngFont::getFont(Btk::dataDir + "/fonts/reg.ttf", kind.fontSize, 5);
        font = shared.get();
    }
    const QByteArray bytes = text.toUtf8();
    const GngVec4f ink(float(colour.red() / 255.0), float(colour.green() / 255.0), float(colour.blue() / 255.0), 1.0f);
    // A kind that is not square gets half the height: size 256 makes the registration 256 x 128,
    // while size 128 makes the competition number 128 x 128.
    return Vnt::applyTextTexture(scene_.get(), nodes, texture, bytes.constData(), size,
                                 kind.square ? size : size / 2, ink, GngVec4f(1, 1, 1, 1), font, 4);
}

void AircraftGraphicsScene::setRegistrationTex(const QString& text, const QColor& colour, int size, GngFont* font)
{
    static const TextKind kind{"setRegistrationTex(",
                               {"registration_fuselage", "registration_wing"},
                               ": No registration nodes found -- skipping",
                               32,
                               false};
    registrationTexture_ = drawText(kind, text, colour, size, font, registrationTexture_.get());
}

void AircraftGraphicsScene::setCompTex(const QString& text, const QColor& colour, int size, GngFont* font)
{
    static const TextKind kind{"setCompTex(", {"comp_tail", "comp_wing"}, ": No comp. id nodes found -- skipping", 64,
                               true};
    compTexture_ = drawText(kind, text, colour, size, font, compTexture_.get());
}

// Maps widget pixels to -1..1 with y pointing up, the range handed to the trackball. In a widget
// 400 wide and 200 high, the pixel (300, 50) becomes (0.5, 0.5).
void AircraftGraphicsScene::normalised(const QPoint& pos, double& x, double& y) const
{
    x = (2.0 * pos.x() - width()) / width();
    y = (height() - 2.0 * pos.y()) / height();
}

void AircraftGraphicsScene::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // 0 means that no position is known yet; the first move stores its own, so the zoom does
        // not jump when the drag begins.
        lastZoomPosition_ = 0.0f;
    } else if (event->button() == Qt::LeftButton) {
        double x, y;
        normalised(event->pos(), x, y);
        trackball_.beginDrag(x, y);
        camera_->view = trackball_.getMatrix();
    }
    event->accept();
    update();
}

void AircraftGraphicsScene::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        trackball_.endDrag();
    update();
}

void AircraftGraphicsScene::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report no single button, so the mask of held buttons is tested. With both held,
    // zooming wins over turning.
    if (event->buttons() & Qt::RightButton) {
        const float f = float(1.0 - 2.0 * event->pos().y() / height());
        if (lastZoomPosition_ == 0.0f)
            lastZoomPosition_ = f;
        // f runs from 1 at the top to -1 at the bottom. Dragging from y = 300 to y = 100 in a
        // widget 400 high changes f from -0.5 to 0.5; with a zoom scale of 10, tz falls by 10 and
        // the model moves away.
        trackball_.tz -= float((f - lastZoomPosition_) * zoomScale_);
        lastZoomPosition_ = f;
        camera_->view = trackball_.getMatrix();
    } else if (event->buttons() & Qt::LeftButton) {
        double x, y;
        normalised(event->pos(), x, y);
        trackball_.drag(x, y);
        camera_->view = trackball_.getMatrix();
    }
    update();
}

void AircraftGraphicsScene::wheelEvent(QWheelEvent*)
{
    update();
}
