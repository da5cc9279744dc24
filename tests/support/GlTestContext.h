// A real OpenGL context for tests (Mesa under Xvfb): compatibility profile through Qt, an
// off-screen surface and a small frame-buffer object to draw into and read back from.
// Register tests that use it with the GL flag of vt_add_test.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class GlTestContext
{
public:
    explicit GlTestContext(int width = 64, int height = 64) : width_(width), height_(height)
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        context_.setFormat(format);
        if (!context_.create())
            return;
        surface_.setFormat(context_.format());
        surface_.create();
        if (!surface_.isValid() || !context_.makeCurrent(&surface_))
            return;
        QOpenGLFramebufferObjectFormat fboFormat;
        fboFormat.setAttachment(QOpenGLFramebufferObject::Depth);
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
        valid_ = fbo_->isValid() && fbo_->bind();
        glViewport(0, 0, width, height);
    }
    ~GlTestContext()
    {
        if (valid_)
            context_.makeCurrent(&surface_);
        fbo_.reset();
        context_.doneCurrent();
    }
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool valid() const { return valid_; }
    int width() const { return width_; }
    int height() const { return height_; }
    QOpenGLContext& context() { return context_; }

    // Draws at pixel coordinates (origin bottom left) over the whole frame: viewport,
    // projection and an identity model-view.
    void pixelProjection() const
    {
        glViewport(0, 0, width_, height_);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width_, 0, height_, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // RGBA bytes of one pixel of the frame-buffer object (origin bottom left).
    std::array<uint8_t, 4> pixel(int x, int y) const
    {
        std::array<uint8_t, 4> rgba{};
        glFinish();
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // The whole frame, top row first, as a picture would be.
    QImage grabFrame() const
    {
        QImage image(width_, height_, QImage::Format_RGBA8888);
        glFinish();
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image.mirrored(false, true);
    }
    // Saves the frame as a picture (PNG by the path's ending) for a person to look at.
    bool saveFrame(const std::string& path) const { return grabFrame().save(QString::fromStdString(path)); }

    // The application object the context and surface need; made before either.
    static bool ensureApplication()
    {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "vt-gl-test";
            static char* argv[] = {name, nullptr};
            // Lives until the process ends: Qt wants one application object only.
            new QGuiApplication(argc, argv);
        }
        return true;
    }

private:
    bool application_ = ensureApplication();
    int width_, height_;
    bool valid_ = false;
    QOpenGLContext context_;
    QOffscreenSurface surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
};
