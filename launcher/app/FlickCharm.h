// Touch-style scrolling for a list or a web view: the left button drags the content, and
// after a quick drag it coasts and slows down by itself (1000 px/s^2). An event filter: a
// plain click still reaches the widget, re-posted by the charm. Speeds are in px/s.
#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>

class QEvent;
class QWidget;

// Milliseconds for the charm's clocks; tests install one they step by hand.
class FlickTimeSource
{
public:
    virtual ~FlickTimeSource() = default;
    virtual qint64 nowMs() = 0;
};

// A restartable millisecond clock over the charm's time source.
class FlickClock
{
public:
    void restart();
    void invalidate() { valid_ = false; }
    bool isValid() const { return valid_; }
    qint64 elapsed() const;

private:
    qint64 start_ = 0;
    bool valid_ = false;
};

struct FlickData
{
    enum State { Idle = 0, Dragging = 1, Coasting = 2, Holding = 3 };

    // One speed sample at pos (updates lastPos).
    void updateSpeed(QPoint pos);
    // Moves the content by (dx, dy), positive with the pointer; true when it moved.
    bool scrollBy(int dx, int dy);

    int state = Idle;
    QWidget* widget = nullptr;
    QPoint pressPos;
    QPoint lastPos;
    QPoint speed;
    FlickClock speedClock;
    QList<QEvent*> ignoredEvents;
    FlickClock pressClock;
    bool speedValid = false;
    bool pressedWhileCoasting = false;
};

class FlickCharm : public QObject
{
    Q_OBJECT
public:
    explicit FlickCharm(QObject* parent = nullptr);
    ~FlickCharm() override;

    void enableOn(QWidget* widget);
    bool eventFilter(QObject* object, QEvent* event) override;

    // The record of the widget that receives the mouse events (a viewport or a web
    // view), or null.
    FlickData* data(QWidget* receiver) const { return flickData_.value(receiver, nullptr); }
    bool tickerActive() const { return ticker_.isActive(); }
    // One tick of the coasting; the 15 ms ticker calls it.
    void tick();

    // Null restores the steady clock.
    static void setTimeSource(FlickTimeSource* source);
    static qint64 nowMs();

    static constexpr int tickMs = 15;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QHash<QWidget*, FlickData*> flickData_;
    QBasicTimer ticker_;
    FlickClock tickClock_;
    bool ticking_ = false; // a web view's scroll waits in an event loop that runs timers
};
