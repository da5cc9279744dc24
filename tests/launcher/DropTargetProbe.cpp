// Another application's window on the test's display that takes every drop as a move: it
// shows itself at the x, y, width and height of its arguments and prints "ready" once it is
// on the screen, "over" while a drag moves over it and "dropped" after the drop, then ends
// (after 60 s without a drop, too).
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class MoveTarget : public QWidget
{
protected:
    void dragEnterEvent(QDragEnterEvent* event) override { takeAsMove(event); }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        takeAsMove(event);
        std::puts("over");
        std::fflush(stdout);
    }
    void dropEvent(QDropEvent* event) override
    {
        takeAsMove(event);
        std::puts("dropped");
        std::fflush(stdout);
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    }

private:
    static void takeAsMove(QDropEvent* event)
    {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("usage: launcher_drop_target_probe x y width height\n", stderr);
        return 2;
    }
    MoveTarget target;
    target.setWindowFlags(Qt::FramelessWindowHint);
    target.setAcceptDrops(true);
    target.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    target.show();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (target.windowHandle() && target.windowHandle()->isExposed()) {
            std::puts("ready");
            std::fflush(stdout);
            ready.stop();
        }
    });
    ready.start(20);
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}
