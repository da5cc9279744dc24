// A ring with an arrowhead at the wind's compass bearing, the bearing in the middle and the
// speed below it. Pressing or dragging anywhere in the widget sets the bearing.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QWindDial : public QWidget
{
    Q_OBJECT
public:
    explicit QWindDial(QWidget* parent = nullptr);

    int angle() const { return angle_; }
    double velocity() const { return velocity_; }
    QString velocityUnits() const { return units_; }
    bool showVelocity() const { return showVelocity_; }
    void setShowVelocity(bool on);
    QPoint centre() const { return centre_; }
    // Relative to the centre, inclusive edges.
    QRect ringRect() const { return ring_; }

    // Compass bearing from the centre to (x, y), whole degrees 1..360; 0 on the centre itself.
    int angleFromPosition(int x, int y) const;

public slots:
    void setAngle(int value);
    void setVelocity(double value);
    void setVelocityUnits(const QString& units);
    void setArrowColor(const QColor& colour);
    void setRingColor(const QColor& colour);
    void setTextColor(const QColor& colour);
    void setTextFont(const QFont& font);

signals:
    void angleChanged(int value);
    void dialMoved(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void updateGeometry();
    // False for a pointer on the centre, which has no bearing: the angle is kept.
    bool takePointer(const QPoint& pos);

    int angle_ = 360;
    double velocity_ = 0.0;
    QString units_ = "m/s";
    bool showVelocity_ = true;
    QColor arrowColour_{255, 0, 0};
    QColor ringColour_{170, 170, 255};
    QColor textColour_{0, 0, 0};
    QFont textFont_;
    QPoint centre_;
    QRect ring_;
};
