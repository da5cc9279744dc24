// The modal settings dialog: six pages chosen by an icon list, each a ConfigModule that
// copies the options record in before the dialog shows and back out on OK. The dialog
// itself reads and writes no file.
#pragma once

#include <QDialog>

#include <array>

class ConfigModule;
class QIcon;
class VntOptions;

namespace Ui {
class ConfigDialog;
}

class ConfigDialog : public QDialog
{
    Q_OBJECT
public:
    enum Page { General, Graphics, Sound, Joystick, Multiplayer, NMEA, PageCount };

    explicit ConfigDialog(QWidget* parent);
    ~ConfigDialog() override;

    void loadModules(VntOptions& options);
    void storeModules(VntOptions& options);
    // Makes the page's list row current and selected, which shows the page.
    void showModule(int page);
    ConfigModule* module(int page) const;
    Ui::ConfigDialog* form() const { return ui_; }

    // The icon with a selected-mode pixmap of its 64 x 64 picture, each colour channel
    // multiplied by the tint's.
    static void addTintedSelectedPixmap(QIcon& icon, const QColor& tint);

public slots:
    void selectConfigModule(int idx);

private:
    void addModule(int page, QWidget* stackPage, QWidget* module, ConfigModule* interface);

    Ui::ConfigDialog* ui_;
    std::array<ConfigModule*, PageCount> modules_{};
};
