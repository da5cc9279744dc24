// The About box: logo, name, version and notice, a button that opens the user folder
// (logs, options and situations for support) and Close. Created once, hidden, by the main
// window and shown modeless from its version button.
#pragma once

#include <QDialog>

namespace Ui {
class AboutBox;
}

class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent);
    ~AboutBox() override;

    Ui::AboutBox* form() const { return ui_; }

private:
    Ui::AboutBox* ui_;
};
