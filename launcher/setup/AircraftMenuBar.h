// The bar over the top of the aircraft preview with the "Settings" and "Info" toggles; at
// most one of the two is checked.
#pragma once

#include <QFrame>

class QPushButton;

class AircraftMenuBar : public QFrame
{
    Q_OBJECT
public:
    explicit AircraftMenuBar(QWidget* parent = nullptr);
    QPushButton* settingsButton() const { return settings_button_; }
    QPushButton* infoButton() const { return info_button_; }

signals:
    void settingsButtonChecked(bool checked);
    void infoButtonChecked(bool checked);

public slots:
    void handleSettingsButton(bool checked);
    void handleInfoButton(bool checked);

private:
    QPushButton* settings_button_;
    QPushButton* info_button_;
};
