// The aircraft page: the list of installed aircraft and the selected one's options. The
// page is still empty: it lists no aircraft yet.
#pragma once

#include <QString>
#include <QWidget>

class AircraftSelect;

class AircraftDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AircraftDialog(QWidget* parent = nullptr);
    ~AircraftDialog() override;

    void clearAircraftList();
    void loadAircraft();
    // False when no aircraft of that id is listed; the selection stays.
    bool selectAircraft(const QString& id);
    // False when the list is empty.
    bool selectFirstAircraft();
    // The selected aircraft, or null.
    AircraftSelect* currentAircraft() const;
    void saveAircraftOptions();
};
