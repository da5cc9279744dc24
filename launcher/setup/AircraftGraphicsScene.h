// The aircraft page's 3D view: the selected aircraft's model lit by one light over a blue
// background, its registration and competition number painted on, turned with the left
// mouse button (a trackball) and moved nearer or farther with the right. Every aircraft's
// model is loaded into this view's scene at the scan; showing one only swaps the child of
// the root.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngCamera.h"
#include "engine/GngFBOTexture2.h"
#include "engine/GngScene.h"
#include "engine/GngTrackball.h"

#include <QColor>
#include <QOpenGLWidget>
#include <QString>

#include <memory>

class AircraftSelect;
class GngFont;

class AircraftGraphicsScene : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit AircraftGraphicsScene(QWidget* parent = nullptr);
    ~AircraftGraphicsScene() override;

    void setAircraft(AircraftSelect* ac);
    void setRegistration(const QString& text, const QColor& colour);
    void setCompId(const QString& text, const QColor& colour);
    // Draw one text into its texture; a null font takes "fonts/reg.ttf".
    void setRegistrationTex(const QString& text, const QColor& colour, int size, GngFont* font);
    void setCompTex(const QString& text, const QColor& colour, int size, GngFont* font);
    // Zoom scale and distance from the node's bounding sphere.
    void fitView(GngNode* node);

    GngScene* scene() const { return scene_.get(); }
    GngCamera* camera() const { return camera_.get(); }
    GngTrackball& trackball() { return trackball_; }
    GngTransform* shownModel() const { return shownModel_.get(); }
    GngFBOTexture2* registrationTexture() const { return registrationTexture_.get(); }
    GngFBOTexture2* compTexture() const { return compTexture_.get(); }
    double zoomScale() const { return zoomScale_; }

    // Where the texture-compression message asks the user to write.
    static const char* const supportAddress;
    // Ends the process when the adapter cannot run the launcher (std::exit unless a test
    // installs its own); returns the one it replaces.
    using ExitHandler = void (*)(int code);
    static ExitHandler setExitHandler(ExitHandler handler);

protected:
    void initializeGL() override;
    void resizeGL(int, int) override {}
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct TextKind {
        const char* logName;
        const char* nodeNames[2];
        const char* warning;
        int fontSize;
        bool square;
    };
    BtkRefPtr<GngFBOTexture2> drawText(const TextKind& kind, const QString& text, const QColor& colour, int size,
                                       GngFont* font, GngFBOTexture2* texture);
    void normalised(const QPoint& pos, double& x, double& y) const;

    BtkRefPtr<GngCamera> camera_;
    std::unique_ptr<GngScene> scene_;
    GngTrackball trackball_{0.8};
    BtkRefPtr<GngTransform> shownModel_;
    BtkRefPtr<GngFBOTexture2> registrationTexture_;
    BtkRefPtr<GngFBOTexture2> compTexture_;
    QColor regColour_;
    QColor compColour_;
    QString registration_;
    QString compId_;
    bool texturesStale_ = false;
    float lastZoomPosition_ = 0.0f;
    double zoomScale_ = 100.0;
};
