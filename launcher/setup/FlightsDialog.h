// The traffic page: AI aircraft and IGC replays that fly beside the pilot, each a Flight
// row. Adds, edits, deletes and clears flights, gives all of them one task or none, moves
// every replay's start to one time of day, and writes the situation file's "flight" blocks.
#pragma once

#include "navdata/VntSituation.h"

#include <QFrame>

#include <ostream>
#include <vector>

class Flight;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TaskListDialog;

class FlightsDialog : public QFrame
{
    Q_OBJECT
public:
    explicit FlightsDialog(TaskListDialog* taskList, QWidget* parent = nullptr);
    ~FlightsDialog() override;

    // A flight of a loaded situation; false when its IGC file is missing or does not load,
    // or when it is a tracked aircraft, which the page cannot hold.
    bool addFlight(const VntFlightEntry& entry);
    // Every row goes, without asking (a loaded situation brings its own traffic).
    void removeAll();
    // One "flight" block per row, in list order.
    void writeFlights(std::ostream& out) const;
    // The rows as the situation's flight entries.
    std::vector<VntFlightEntry> flights() const;
    int flightCount() const;
    Flight* flight(int row) const;
    Flight* currentFlight() const { return current_; }
    // On: the AI counter restarts and the list empties; the page is disabled while on.
    void setMultiplayerMode(bool on);
    bool multiplayerMode() const { return multiplayerMode_; }
    QTreeWidget* flightList() const { return list_; }

public slots:
    void selectFlight(QTreeWidgetItem* item);
    void addIGCFlight();
    void addAIFlight();
    void deleteFlight();
    void clearFlights();
    void editFlight();
    void editFlight(QTreeWidgetItem* item);
    void syncFlights();
    void selectTask();
    void clearTask();

private:
    void buildForm();
    // The "error" box for a file that does not set up.
    // The file and the reader's reason, so that no file is passed over without a word.
    void warnLoadFailed(const QString& path, const QString& reason);

    TaskListDialog* taskList_;
    Flight* current_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QTimeEdit* syncTime_ = nullptr;
    bool multiplayerMode_ = false;
};
