// The traffic page: AI aircraft and IGC replays that fly with the pilot. Holds the flight
// entries it is given until its list arrives.
#pragma once

#include "navdata/VntSituation.h"

#include <QList>
#include <QWidget>

class QTextStream;
class TaskListDialog;

class FlightsDialog : public QWidget
{
    Q_OBJECT
public:
    explicit FlightsDialog(TaskListDialog* taskList, QWidget* parent = nullptr);
    ~FlightsDialog() override;

    void addFlight(const VntFlightEntry& entry) { flights_.append(entry); }
    int flightCount() const { return flights_.size(); }
    const QList<VntFlightEntry>& flights() const { return flights_; }
    // The "flight" blocks of a situation file.
    void writeFlights(QTextStream& out) const;
    void setMultiplayerMode(bool on);
    bool multiplayerMode() const { return multiplayerMode_; }

private:
    TaskListDialog* taskList_;
    QList<VntFlightEntry> flights_;
    bool multiplayerMode_ = false;
};
