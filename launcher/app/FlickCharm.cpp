/*
 * Turns mouse events into scrolling through a state machine kept per receiving widget. enableOn
 * creates the record; eventFilter moves it between Idle, Dragging, Coasting and Holding, scrolls
 * during a drag and samples the pointer's speed. Releasing a drag starts the one shared ticker,
 * and tick then scrolls the moving records and slows them until they stop. All clocks read nowMs,
 * so an installed time source governs speed samples, hold timeout and coasting alike.
 */
#include "launcher/app/FlickCharm.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QtDebug>

#ifdef VT_HAVE_WEBENGINE
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

FlickTimeSource* timeSource = nullptr;

constexpr int blendedLimit = 2500;     // px/s
constexpr int accumulatedLimit = 4000; // px/s, while held during a coast
constexpr int holdToDragMs = 40;
constexpr int dragThreshold = 3; // px

int limited(int value, int limit)
{
    return std::max(-limit, std::min(limit, value));
}

// Decay toward zero by e (px/s per elapsed ms: 1000 px/s^2).
int decayed(int speed, int e)
{
    // The clamp keeps a long tick from reversing the motion: 10 less 15 gives 0, not -5.
    return speed > 0 ? std::max(speed - e, 0) : std::min(speed + e, 0);
}

#ifdef VT_HAVE_WEBENGINE
// The page scrolls in its own process and the view's copy of its position lags behind:
// scroll relative to where the page is and let it say whether it moved. Waits briefly;
// a page too busy to answer in time counts as moved, so a slow page does not end a coast.
bool scrollPage(QWebEnginePage* page, int dx, int dy)
{
    // A late answer must find live state: the wait below gives up after 100 ms.
    struct Answer {
        bool done = false, moved = true;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    const QString script = QString("(function() { var x = window.scrollX, y = window.scrollY;"
                                   " window.scrollBy(%1, %2);"
                                   " return x != window.scrollX || y != window.scrollY; })();")
                               .arg(dx)
                               .arg(dy);
    page->runJavaScript(script, [answer](const QVariant& result) {
        answer->moved = result.toBool();
        answer->done = true;
        answer->loop.quit();
    });
    // The callback may already have run; its quit() would then have come before exec() and could
    // not end the wait.
    if (!answer->done) {
        QTimer::singleShot(100, &answer->loop, &QEventLoop::quit);
        // Pointer input stays queued during the wait, but timers run, so the ticker can call tick
        // again from inside this loop.
        answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->moved;
}
#endif

} // namespace

void FlickClock::restart()
{
    start_ = FlickCharm::nowMs();
    valid_ = true;
}

// Does not check valid_: before the first restart, start_ is 0 and the result is simply nowMs.
qint64 FlickClock::elapsed() const
{
    return FlickCharm::nowMs() - start_;
}

// The pointer is kept, not owned, so the source must outlive its use. Clocks already started hold
// readings of the previous source, so switch between gestures.
void FlickCharm::setTimeSource(FlickTimeSource* source)
{
    timeSource = source;
}

qint64 FlickCharm::nowMs()
{
    if (timeSource)
        return timeSource->nowMs();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

// The first call after speedValid is cleared only notes time and place, since one point gives no
// speed; the speed left from before stays as it is.
void FlickData::updateSpeed(QPoint pos)
{
    if (!speedValid) {
        speedValid = true;
    } else {
        const qint64 ms = speedClock.elapsed();
        if (ms != 0) {
            // Whole-number arithmetic: 5 px in 16 ms is 5 * 62 = 310 px/s. The test above keeps
            // two events in the same millisecond from dividing by zero.
            QPoint v = (pos - lastPos) * int(1000 / ms);
            if (std::abs(v.x()) <= 3)
                v.setX(0);
            if (std::abs(v.y()) <= 3)
                v.setY(0);
            if (state == Holding) {
                const bool sameWay = (speed.y() <= 0 && v.y() <= 0) ||
                                     (speed.y() >= 0 && v.y() >= 0 && speed.x() <= 0 && v.x() <= 0) ||
                                     (speed.x() >= 0 && v.x() >= 0);
                // A further flick during a coast adds a quarter of its speed: 1000 px/s and a
                // sample of 800 make 1200. Otherwise the speed drops to zero, which eventFilter
                // takes as the sign to go from Holding to Dragging.
                if (sameWay)
                    speed = QPoint(limited(speed.x() + v.x() / 4, accumulatedLimit),
                                   limited(speed.y() + v.y() / 4, accumulatedLimit));
                else
                    speed = QPoint(0, 0);
            } else if (speed.isNull()) {
                speed = v;
            } else {
                // Weighted toward the new sample to smooth out jitter: 400 followed by 800 gives
                // 600 + 100 = 700.
                speed = QPoint(limited(3 * v.x() / 4 + speed.x() / 4, blendedLimit),
                               limited(3 * v.y() / 4 + speed.y() / 4, blendedLimit));
            }
        }
    }
    speedClock.restart();
    lastPos = pos;
}

bool FlickData::scrollBy(int dx, int dy)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        QScrollBar* horizontal = area->horizontalScrollBar();
        QScrollBar* vertical = area->verticalScrollBar();
        const int h = horizontal->value(), v = vertical->value();
        // Subtracted because the content follows the pointer: dragging down 10 px lowers the
        // vertical bar's value by 10.
        horizontal->setValue(h - dx);
        vertical->setValue(v - dy);
        // setValue clamps to the bar's range, so at the end of the content neither value changes
        // and tick ends the coast.
        return horizontal->value() != h || vertical->value() != v;
    }
#ifdef VT_HAVE_WEBENGINE
    if (auto* view = qobject_cast<QWebEngineView*>(widget))
        return scrollPage(view->page(), -dx, -dy);
#endif
    return false;
}

FlickCharm::FlickCharm(QObject* parent) : QObject(parent) {}

FlickCharm::~FlickCharm()
{
    // The charm owns the records but not the widgets they point to.
    qDeleteAll(flickData_);
}

void FlickCharm::enableOn(QWidget* widget)
{
    QWidget* receiver = nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Mouse events of a scroll area arrive at its viewport, so that is the key of the record,
        // while record->widget stays the area whose bars are moved.
        receiver = area->viewport();
        receiver->installEventFilter(this);
        area->installEventFilter(this);
    }
#ifdef VT_HAVE_WEBENGINE
    else if (qobject_cast<QWebEngineView*>(widget)) {
        receiver = widget;
        widget->installEventFilter(this);
    }
#endif
    if (!receiver) {
        qWarning() << "FlickCharm only works on QAbstractScrollArea (and derived classes)";
        qWarning() << "or QWebView (and derived classes)";
        return;
    }
    auto* record = new FlickData;
    record->widget = widget;
    // Enabling a widget again replaces its record, so the old one is freed and the state starts
    // over at Idle.
    delete flickData_.value(receiver, nullptr);
    flickData_.insert(receiver, record);
}

bool FlickCharm::eventFilter(QObject* object, QEvent* event)
{
    if (!object->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove && mouse->buttons() != Qt::LeftButton)
        return false;
    if (mouse->modifiers() != Qt::NoModifier)
        return false;
    auto* receiver = static_cast<QWidget*>(object);
    FlickData* d = flickData_.value(receiver, nullptr);
    if (!d)
        return false;
    // The click posted below comes back through this filter. Its events are recognised by address
    // and let through once; otherwise they would be swallowed as a new gesture and never reach the
    // widget.
    if (d->ignoredEvents.removeAll(event) > 0)
        return false;

    const QPoint pos = mouse->pos();
    switch (d->state) {
    case FlickData::Idle:
        if (type == QEvent::MouseButtonPress) {
            d->pressPos = pos;
        } else if (type == QEvent::MouseMove) {
            const QPoint delta = pos - d->lastPos;
            // The content follows the pointer from the first move; passing the threshold only
            // decides that the release will not count as a click.
            d->updateSpeed(pos);
            d->scrollBy(delta.x(), delta.y());
            // Either way: an upward or leftward drag is a drag too, not a click.
            if (std::abs(pos.x() - d->pressPos.x()) > dragThreshold ||
                std::abs(pos.y() - d->pressPos.y()) > dragThreshold)
                d->state = FlickData::Dragging;
        } else {
            auto* press = new QMouseEvent(QEvent::MouseButtonPress, d->pressPos, Qt::LeftButton, Qt::LeftButton,
                                          Qt::NoModifier);
            auto* release =
                new QMouseEvent(QEvent::MouseButtonRelease, d->pressPos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            // The original press was swallowed, so the whole click is rebuilt at the place of the
            // press. Both events are listed before posting; Qt's queue then owns and deletes them.
            d->ignoredEvents << press << release;
            QApplication::postEvent(object, press);
            QApplication::postEvent(object, release);
        }
        break;
    case FlickData::Dragging:
        if (type == QEvent::MouseMove) {
            const QPoint delta = pos - d->lastPos;
            d->updateSpeed(pos);
            d->scrollBy(delta.x(), delta.y());
        } else if (type == QEvent::MouseButtonRelease) {
            d->state = FlickData::Coasting;
            // The speed is kept for the coast, but the next press must not be measured against
            // this gesture's last point.
            d->speedValid = false;
            if (!ticker_.isActive())
                ticker_.start(tickMs, this);
            tickClock_.restart();
        }
        break;
    case FlickData::Coasting:
        if (type == QEvent::MouseButtonPress) {
            d->state = FlickData::Holding;
            d->pressedWhileCoasting = true;
            d->pressClock.restart();
            // With speedValid cleared on entry to Coasting, this only sets the starting point and
            // leaves the coast's speed untouched.
            d->updateSpeed(pos);
            d->pressPos = pos;
        } else if (type == QEvent::MouseButtonRelease) {
            d->state = FlickData::Idle;
            d->speed = QPoint(0, 0);
            d->speedValid = false;
        }
        break;
    case FlickData::Holding:
        if (type == QEvent::MouseMove) {
            d->updateSpeed(pos);
            // Each move restarts the hold timeout, so only a pointer at rest for over 40 ms stops
            // the coast in tick.
            d->pressClock.restart();
            if (d->speed.isNull())
                d->state = FlickData::Dragging;
        } else if (type == QEvent::MouseButtonRelease) {
            d->state = FlickData::Coasting;
            d->speedValid = false;
            d->pressedWhileCoasting = false;
        }
        break;
    }
    // Recorded after a press too, so the first move scrolls by its distance from the press.
    d->lastPos = pos;
    return true;
}

void FlickCharm::tick()
{
    // A nested call would scroll the records again for the same interval, as tickClock_ restarts
    // only at the end.
    if (ticking_)
        return;
    ticking_ = true;
    bool active = false;
    for (FlickData* d : qAsConst(flickData_)) {
        if (d->state == FlickData::Holding && d->pressedWhileCoasting && d->pressClock.elapsed() > holdToDragMs) {
            d->state = FlickData::Dragging;
            d->speedValid = false;
            d->speed = QPoint(0, 0);
            continue;
        }
        if (d->state != FlickData::Coasting && d->state != FlickData::Holding)
            continue;
        // The measured time is used, not tickMs, so late ticks keep the pace. At 1000 px/s, 15 ms
        // scroll 15 px and leave 985 px/s.
        const int e = int(tickClock_.elapsed());
        const int dx = int(std::lround(d->speed.x() * e / 1000.0));
        const int dy = int(std::lround(d->speed.y() * e / 1000.0));
        const bool moved = d->scrollBy(dx, dy);
        // Steps that round to nothing also end a coast in a scroll area: 30 px/s over 15 ms is
        // 0.45 px, so 0.
        if (d->speed.isNull() || !moved)
            d->state = FlickData::Idle;
        else
            active = true;
        d->speed = QPoint(decayed(d->speed.x(), e), decayed(d->speed.y(), e));
    }
    // Once nothing coasts the ticker stops; the next release of a drag starts it again.
    if (!active)
        ticker_.stop();
    else
        tickClock_.restart();
    ticking_ = false;
}

void FlickCharm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == ticker_.timerId())
        tick();
    QObject::timerEvent(event);
}
