// The modal editor of one traffic row: names, the model that flies, registration colour,
// an IGC replay's start time, and the flight's task from the task list or from the task
// declared in its IGC file. A chosen task is the flight's at once; the rest only on OK.
#pragma once

#include <QColor>
#include <QDialog>

class Flight;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TaskListDialog;

class FlightEditDialog : public QDialog
{
    Q_OBJECT
public:
    FlightEditDialog(QWidget* parent, Flight* flight, TaskListDialog* taskList);
    ~FlightEditDialog() override;

    void loadFlight(Flight* flight);
    void setRegColor(const QColor& colour);
    const QColor& regColor() const { return regColor_; }

public slots:
    void accept() override;
    void chooseRegColor();
    void selectTask();
    void importTask();

private:
    void buildForm();

    Flight* flight_ = nullptr;
    TaskListDialog* taskList_;
    QColor regColor_;
    QLineEdit* pilotName_ = nullptr;
    QLineEdit* aircraftName_ = nullptr;
    QComboBox* model_ = nullptr;
    QLineEdit* registration_ = nullptr;
    QLineEdit* compId_ = nullptr;
    QToolButton* colorButton_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QTimeEdit* timeEdit_ = nullptr;
    QPushButton* taskButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QLabel* taskInfo_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
