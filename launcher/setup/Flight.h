// One row of the traffic page: an AI flight (an aircraft the simulator's AI pilot flies)
// or an IGC flight (the replay of a recorded file), with the names, colour, start offset
// and task that its "flight" block of the situation file carries.
#pragma once

#include "base/BtkRefPtr.h"
#include "launcher/setup/Task.h"
#include "navdata/VntSituation.h"

#include <QColor>
#include <QString>
#include <QTime>
#include <QTreeWidgetItem>

class IGCLib;

class Flight : public QTreeWidgetItem
{
public:
    enum Kind { Unset = -1, IgcFlight = 0, AiFlight = 1 };
    enum Column { CompIdColumn, PilotColumn, AircraftColumn, TypeColumn, TaskColumn };

    // A new row at the end of the list, not yet set up.
    explicit Flight(QTreeWidget* list);
    ~Flight() override;

    // Numbers the row from the AI counter: pilot "AI Pilot n", ids "AA", "AB", ...
    bool setupAIFlight();
    // Names, times, UTC offset and start offset from the file; false (with a log line)
    // when it does not load or has no fixes, and loadError says why.
    bool setupIGCFlight(const QString& path);
    const QString& loadError() const { return loadError_; }

    void setPilotName(const QString& text);
    void setAircraftType(const QString& text);
    // An AI flight also takes the aircraft type from the model's AI aircraft file.
    void setModel(const QString& text);
    void setCompId(const QString& text);
    void setRegistration(const QString& text);
    void setStartOffset(int seconds);
    void setRegColor(const QColor& colour) { regColor_ = colour; }
    void setTask(Task* task);

    static void resetAICounter();
    static int aiCounter();

    int kind() const { return kind_; }
    const QString& compId() const { return compId_; }
    const QString& pilotName() const { return pilotName_; }
    const QString& aircraftType() const { return aircraftType_; }
    const QString& model() const { return model_; }
    const QString& registration() const { return registration_; }
    const QColor& regColor() const { return regColor_; } // invalid: never set
    const QString& igcFile() const { return igcFile_; }
    const QTime& firstFixTime() const { return firstFix_; }
    const QTime& lastFixTime() const { return lastFix_; }
    int startOffset() const { return startOffset_; } // s after the first fix
    int utcOffset() const { return utcOffset_; }     // hours
    Task* task() const { return task_.get(); }

    // The row as a situation's flight entry: texts in UTF-8 made safe as file values,
    // colour components of 0 to 255 as fractions (black when never set).
    VntFlightEntry toEntry() const;

private:
    int kind_ = Unset;
    QString compId_, pilotName_, aircraftType_, model_, registration_;
    QColor regColor_;
    QString igcFile_;
    QString loadError_;
    QTime firstFix_, lastFix_;
    int startOffset_ = 0;
    int utcOffset_ = 0;
    BtkRefPtr<Task> task_;
};

// The "aircraft_type" of the model's "AI_aircraft.cfg" in the data folder (the last one
// wins); "Unknown" without one, or for a model that is not a plain folder name.
QString readAIAircraftType(const QString& model);
// The first fix more than `drop` metres below the highest altitude reached before it:
// the end of the launch; 0 when no fix falls that far.
int findReleaseFix(IGCLib& igc, double drop);
