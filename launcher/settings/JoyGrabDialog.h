// The capture window of the joystick page: watches one controller until the user moves an
// axis or presses a button, and returns its index. It runs no event loop of its own; the
// capture loop processes the application's events on each pass, so the other windows stay
// usable meanwhile.
#pragma once

#include <QDialog>

class GngJoystick;
class QLabel;
class QPushButton;

class JoyGrabDialog : public QDialog
{
    Q_OBJECT
public:
    // An axis must move further than this from where it was at the start.
    static constexpr double axisThreshold = 0.5;

    explicit JoyGrabDialog(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setMessage(const QString& message);
    // The index 0..7 of the axis moved; -1 when the dialog was closed.
    int grabAxis(GngJoystick& device);
    // The index of a button pressed that was not held at the start; -1 when closed.
    int grabButton(GngJoystick& device);

private:
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
