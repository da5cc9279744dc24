// The aircraft page: the list of installed aircraft between an up and a down button, and
// the 3D preview of the selected one with its menu bar, options panel, information panel
// and name panel over it. It saves the selected aircraft's user options whenever the
// selection changes, the registration or competition number changes, and when asked.
#pragma once

#include <QString>
#include <QWidget>

class AircraftGraphicsScene;
class AircraftInfoDialog;
class AircraftInfoPanel;
class AircraftMenuBar;
class AircraftOptionsDialog;
class AircraftSelect;
class FlickCharm;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class AircraftDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AircraftDialog(QWidget* parent = nullptr);
    ~AircraftDialog() override;

    void clearAircraftList();
    // Builds the environment map (when "env_mapping" is on) and scans the aircraft folders.
    void loadAircraft();
    // False when no aircraft of that id is listed; the selection stays.
    bool selectAircraft(const QString& id);
    // False when the list is empty.
    bool selectFirstAircraft();
    // The selected aircraft, or null.
    AircraftSelect* currentAircraft() const { return selected_; }
    void saveAircraftOptions();

    QListWidget* aircraftBar() const { return aircraft_bar_; }
    AircraftGraphicsScene* scene() const { return scene_w_; }
    AircraftMenuBar* menuBar() const { return menuBar_; }
    AircraftOptionsDialog* optionsPanel() const { return optionsPanel_; }
    AircraftInfoDialog* infoDialog() const { return infoDialog_; }
    AircraftInfoPanel* namePanel() const { return namePanel_; }
    QPushButton* nextButton() const { return next_item_button_; }
    QPushButton* prevButton() const { return prev_item_button_; }

signals:
    void aircraftChanged(AircraftSelect* ac);

public slots:
    void selectAircraft(QListWidgetItem* item);
    void nextAircraft();
    void prevAircraft();
    void selectionChanged();
    void updateRegistration();
    void updateCompId();
    void openSettingsDialog(bool show);
    void openInfoDialog(bool show);
    void recalcLayout();

private:
    void buildForm();
    void showAircraft(AircraftSelect* ac);
    void makeCurrent(QListWidgetItem* item);

    AircraftSelect* selected_ = nullptr;
    QFrame* frame_ = nullptr;
    QPushButton* prev_item_button_ = nullptr;
    QListWidget* aircraft_bar_ = nullptr;
    QPushButton* next_item_button_ = nullptr;
    AircraftGraphicsScene* scene_w_ = nullptr;
    AircraftMenuBar* menuBar_ = nullptr;
    AircraftInfoPanel* namePanel_ = nullptr;
    AircraftOptionsDialog* optionsPanel_ = nullptr;
    AircraftInfoDialog* infoDialog_ = nullptr;
    FlickCharm* flick_ = nullptr;
};
