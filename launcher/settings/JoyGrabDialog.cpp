/*
 * Shows a small window and polls a controller until one of its inputs changes, then returns the
 * index of that input. Both grab methods work alike: they show the window, record the state at the
 * start, and then alternate between polling and processing application events. Cancelling or
 * closing hides the window, and the loop takes that as its sign to stop. Because other windows'
 * events run inside the loop, the device and the dialog must stay alive until the call returns.
 */
#include "launcher/settings/JoyGrabDialog.h"

#include "devices/joystick/GngJoystick.h"
#include "launcher/settings/ConfigPageParts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

using namespace ConfigPageParts;

JoyGrabDialog::JoyGrabDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("JoyGrabDialog");
    setWindowTitle(tr("Joystick Assignment"));
    resize(400, 300);
    setStyleSheet("QDialog, QGroupBox { background-color: rgba(0,0,0,170); }\n"
                  "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 12px; }\n"
                  "QGroupBox { border: none; }\n"
                  "QLabel#mainTitleLabel { font-family: \"Liberation Sans Narrow\"; font-weight: normal; "
                  "font-size: 20px; }\n"
                  "QPushButton { color: #cccccc; background-color: #333; border: none; padding: 6px 16px; "
                  "border-radius: 4px; }\n"
                  "QPushButton:hover { color: white; }\n");
    auto* layout = new QVBoxLayout(this);
    title_ = label(this, "mainTitleLabel", tr("Grab Joystick Axis"));
    layout->addWidget(title_);
    auto* box = named<QGroupBox>(this, "groupBox");
    auto* boxLayout = new QVBoxLayout(box);
    message_ = label(box, "messageLabel", tr("Move the Joystick axis you want as \"Elevator\" axis."));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    boxLayout->addWidget(message_);
    layout->addWidget(box, 1);
    auto* buttonBox = named<QGroupBox>(this, "groupBox_2");
    auto* buttonLayout = new QHBoxLayout(buttonBox);
    cancel_ = named<QPushButton>(buttonBox, "cancel_button_");
    cancel_->setText(tr("Cancel"));
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(cancel_);
    buttonLayout->addStretch(1);
    layout->addWidget(buttonBox);
    // Rejecting hides the dialog, which is how the grab loops learn of the cancel.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void JoyGrabDialog::setTitle(const QString& title)
{
    title_->setText(title);
}

void JoyGrabDialog::setMessage(const QString& message)
{
    message_->setText(message);
}

int JoyGrabDialog::grabAxis(GngJoystick& device)
{
    show();
    // Polled once before the snapshot, so that the start values are the current ones and not those
    // of an earlier poll.
    device.poll();
    std::vector<double> start;
    for (const GngJoystickAxis& axis : device.axes)
        start.push_back(axis.value);
    for (;;) {
        device.poll();
        // The number is an upper limit in milliseconds for handling pending events, not a delay.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // Checked before the axes, so a cancel wins over a movement in the same pass.
        if (!isVisible()) {
            reject();
            return -1;
        }
        // Measured from the start value, not from zero: a throttle resting at -1.0 is ignored at
        // -0.6 (moved 0.4) and taken at -0.4 (moved 0.6). The lowest index wins if several axes
        // qualify, and the second bound covers a list that grew since the snapshot.
        for (size_t i = 0; i < device.axes.size() && i < start.size(); ++i)
            if (std::fabs(device.axes[i].value - start[i]) > axisThreshold) {
                accept();
                return static_cast<int>(i);
            }
    }
}

int JoyGrabDialog::grabButton(GngJoystick& device)
{
    show();
    device.poll();
    // Never updated in the loop, so a switch that is on at the start stays ignored for the whole
    // capture, even after it is released.
    std::vector<bool> heldAtStart;
    for (size_t i = 0; i < device.buttons.size(); ++i)
        heldAtStart.push_back(device.button(static_cast<int>(i), true));
    for (;;) {
        device.poll();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!isVisible()) {
            reject();
            return -1;
        }
        for (size_t i = 0; i < device.buttons.size() && i < heldAtStart.size(); ++i)
            if (!heldAtStart[i] && device.button(static_cast<int>(i), true)) {
                accept();
                return static_cast<int>(i);
            }
    }
}
