/*
 * Shows one Flight's values in a form and copies them back when the user accepts. The constructor
 * builds the widgets, loads the flight into them and then connects the buttons, in that order
 * because loading needs the widgets. Names, model, colour and start time wait in the form until
 * accept(). Tasks take another path: selectTask and importTask hand them straight to the flight,
 * so cancelling the dialog does not take them back. The start time is shown as a time of day but
 * stored as seconds after the first fix.
 */
#include "launcher/setup/FlightEditDialog.h"

#include "aircraft/IGCLib.h"
#include "base/BtkApplicationPaths.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/Flight.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>

namespace {

// The names after # must match the object names given in buildForm, and FlightEditDialog must
// match the class name; a mismatch silently drops that style.
const char* const dialogStyle =
    "FlightEditDialog { background-color: rgba(0, 0, 0, 170); }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; font-size: 14px; }"
    "QLabel#mainHeadingLabel { font-family: \"Liberation Sans Narrow\"; font-size: 24px; }"
    "QLabel#taskHeadingLabel { font-family: \"Liberation Sans Narrow\"; font-size: 20px; }"
    "QLineEdit, QLabel#task_info_ { background-color: #333; border-radius: 4px; }"
    "QComboBox, QComboBox QAbstractItemView { background-color: #333; selection-background-color: #0078bd; }"
    "QPushButton { color: #cccccc; background-color: #333; padding: 6px; border-radius: 4px; }"
    "QPushButton:hover { color: white; }";

// Declared turn points become cylinders of 500 m, auto-oriented.
VntTaskPoint declaredPoint(const IgcPoint& point)
{
    // importTask uses this for the declared start and finish too, so they get the same zone as the
    // turn points; only name and position differ between points.
    VntTaskPoint p;
    p.name = point.name;
    p.lat = point.latitude();
    p.lon = point.longitude();
    p.elevation = 0;
    p.oz = VntTaskPoint::CYLINDER;
    p.radius = 500;
    p.angle1 = 0;
    p.angle2 = 180;
    p.maxAltitude = 99999;
    p.autoOrient = 1;
    p.index = -1;
    return p;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* pushButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Seconds from the first fix to the time of day, within the flight: a flight whose last fix
// lies before its first on the clock runs across midnight, and a time between its end and
// its start goes to the nearer of the two.
int startOffsetAt(const QTime& first, const QTime& last, const QTime& time)
{
    constexpr int day = 86400;
    // Negative when the time lies before the first fix on the clock. For a flight within one day
    // it is returned as it is, because loadFlight has limited the edit to the flight's own times.
    const int offset = first.secsTo(time);
    if (last >= first)
        return offset;
    // The clock difference is negative across midnight, so a day is added: 23:50:00 to 00:20:00 is
    // -84600 s, which becomes 1800 s.
    const int duration = first.secsTo(last) + day;
    // Brings the time to 0 up to one second short of a day after the first fix. With a start at
    // 23:50:00, 00:05:00 gives -85500 and so 900, while 23:55:00 gives 300 and stays 300. Both lie
    // within the 1800 s flight and are returned.
    const int sinceFirst = (offset + day) % day;
    if (sinceFirst <= duration)
        return sinceFirst;
    // For that same flight, 01:00:00 is 2400 s past the end and 82200 s before the start, so it
    // becomes 1800; 23:00:00 is 3000 s before the start and becomes 0. An equal distance goes to
    // the start.
    return sinceFirst - duration < day - sinceFirst ? duration : 0;
}

} // namespace

FlightEditDialog::FlightEditDialog(QWidget* parent, Flight* flight, TaskListDialog* taskList)
    : QDialog(parent), taskList_(taskList)
{
    buildForm();
    loadFlight(flight);
    connect(okButton_, &QPushButton::clicked, this, &FlightEditDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &FlightEditDialog::reject);
    connect(colorButton_, &QToolButton::clicked, this, &FlightEditDialog::chooseRegColor);
    connect(taskButton_, &QPushButton::clicked, this, &FlightEditDialog::selectTask);
    // The start time and the import only make sense for a recording, so an AI row hides them;
    // without a flight they are hidden as well.
    const bool igc = flight && flight->kind() == Flight::IgcFlight;
    timeLabel_->setVisible(igc);
    timeEdit_->setVisible(igc);
    importButton_->setVisible(igc);
    if (igc)
        connect(importButton_, &QPushButton::clicked, this, &FlightEditDialog::importTask);
}

FlightEditDialog::~FlightEditDialog() = default;

// Creates the widgets and layouts without looking at the flight. It must run before loadFlight,
// which writes to these widgets without testing them.
void FlightEditDialog::buildForm()
{
    setObjectName("FlightEditDialog");
    setWindowTitle("Dialog");
    resize(336, 447);
    setStyleSheet(dialogStyle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label("mainHeadingLabel", tr("Flight parameters"), this));

    auto* grid = new QGridLayout();
    pilotName_ = lineEdit("pilot_name_edit_", this);
    aircraftName_ = lineEdit("aircraft_name_edit_", this);
    model_ = new QComboBox(this);
    model_->setObjectName("ac_model_");
    registration_ = lineEdit("reg_edit_", this);
    // This text and the competition id below stay visible only when there is no flight; loadFlight
    // replaces both.
    registration_->setText("LN-GAB");
    compId_ = lineEdit("cid_edit_", this);
    compId_->setText("AB");
    colorButton_ = new QToolButton(this);
    colorButton_->setObjectName("color_button_");
    colorButton_->setMinimumSize(18, 18);
    timeLabel_ = label("time_label_", tr("Start time"), this);
    timeEdit_ = new QTimeEdit(this);
    timeEdit_->setObjectName("time_edit_");
    timeEdit_->setDisplayFormat("HH:mm:ss");

    grid->addWidget(new QLabel(tr("Pilot Name"), this), 0, 0);
    grid->addWidget(pilotName_, 0, 1, 1, 4);
    grid->addWidget(new QLabel(tr("Aircraft Type"), this), 1, 0);
    grid->addWidget(aircraftName_, 1, 1, 1, 4);
    grid->addWidget(new QLabel(tr("3D Model"), this), 2, 0);
    grid->addWidget(model_, 2, 1, 1, 4);
    grid->addWidget(new QLabel(tr("Registration"), this), 3, 0);
    grid->addWidget(registration_, 3, 1);
    grid->addWidget(new QLabel(tr("Comp.ID"), this), 3, 2);
    grid->addWidget(compId_, 3, 3);
    grid->addWidget(colorButton_, 3, 4);
    grid->addWidget(timeLabel_, 4, 0);
    grid->addWidget(timeEdit_, 4, 1, 1, 4);
    layout->addLayout(grid);

    layout->addWidget(label("taskHeadingLabel", tr("Task"), this));
    auto* taskRow = new QHBoxLayout();
    taskButton_ = pushButton("task_button_", tr("Select"), this);
    importButton_ = pushButton("import_task_", tr("Import"), this);
    taskRow->addWidget(taskButton_);
    taskRow->addWidget(importButton_);
    taskRow->addStretch(1);
    layout->addLayout(taskRow);
    taskInfo_ = label("task_info_", QString(), this);
    taskInfo_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    taskInfo_->setWordWrap(true);
    taskInfo_->setMargin(6);
    // The stretch of 1 gives the task text the spare height when the dialog grows.
    layout->addWidget(taskInfo_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    okButton_ = pushButton("ok_button_", tr("OK"), this);
    cancelButton_ = pushButton("cancel_button_", tr("Cancel"), this);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
}

void FlightEditDialog::loadFlight(Flight* flight)
{
    flight_ = flight;
    if (!flight)
        return;
    // Without a data folder the user is asked for one. The answer serves only this listing and is
    // not stored in Btk::dataDir; an empty answer leaves the model list empty.
    QString folder = QString::fromStdString(Btk::dataDir);
    if (folder.isEmpty()) {
        std::cerr << "Warning: Missing VA2_RUZU!" << std::endl;
        folder = LauncherPrompts::getExistingDirectory(nullptr, QString(), QString());
    }
    // Cleared first so that a second loadFlight does not list the models twice.
    model_->clear();
    if (!folder.isEmpty()) {
        const QStringList names = QDir(folder + "/aircraft")
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            // Only folders with an AI aircraft file are offered, as readAIAircraftType takes the
            // aircraft type from that file.
            if (!QFileInfo::exists(folder + "/aircraft/" + name + "/AI_aircraft.cfg"))
                continue;
            model_->addItem(name);
            // Selects the flight's present model as it is added. If no name matches, the combo box
            // stays on its first entry.
            if (name == flight->model())
                model_->setCurrentIndex(model_->count() - 1);
        }
    }
    pilotName_->setText(flight->pilotName());
    aircraftName_->setText(flight->aircraftType());
    registration_->setText(flight->registration());
    compId_->setText(flight->compId());
    if (Task* task = flight->task())
        taskInfo_->setText(task->getName());
    if (flight->kind() == Flight::IgcFlight) {
        timeLabel_->setText(tr("Start Time"));
        setWindowTitle(tr("Setup IGC Flight"));
        importButton_->setEnabled(true);
        // A flight across midnight ends before it starts on the clock: a time range would
        // collapse to its last fix, so the edit takes any time and accept() folds it in.
        if (flight->lastFixTime() >= flight->firstFixTime())
            timeEdit_->setTimeRange(flight->firstFixTime(), flight->lastFixTime());
        // Set after the range, which would otherwise still be the previous one when the time is
        // checked. addSecs wraps at midnight: 23:50:00 plus 1800 s shows 00:20:00, which
        // startOffsetAt turns back into 1800.
        timeEdit_->setTime(flight->firstFixTime().addSecs(flight->startOffset()));
    }
    setRegColor(flight->regColor());
}

void FlightEditDialog::setRegColor(const QColor& colour)
{
    // Stores the colour even when it is invalid, so a colour never chosen is still unset after OK.
    // The black swatch is only for display and agrees with the black that Flight::toEntry writes.
    regColor_ = colour;
    QPixmap swatch(20, 20);
    swatch.fill(colour.isValid() ? colour : QColor(Qt::black));
    colorButton_->setIcon(QIcon(swatch));
}

void FlightEditDialog::accept()
{
    // Closes the dialog with the Accepted result first; the widgets still exist afterwards, so
    // their values can be read below.
    QDialog::accept();
    if (!flight_)
        return;
    flight_->setPilotName(pilotName_->text());
    flight_->setAircraftType(aircraftName_->text());
    flight_->setRegistration(registration_->text());
    flight_->setCompId(compId_->text());
    flight_->setModel(model_->currentText());
    flight_->setRegColor(regColor_);
    // Only a replay has fix times to count from; an AI row keeps the offset it had.
    if (flight_->kind() == Flight::IgcFlight)
        flight_->setStartOffset(startOffsetAt(flight_->firstFixTime(), flight_->lastFixTime(), timeEdit_->time()));
}

void FlightEditDialog::chooseRegColor()
{
    // An invalid colour counts as no choice and leaves the present one. A valid one changes only
    // the dialog until accept() passes it on.
    const QColor colour = LauncherPrompts::getColor(regColor_, this);
    if (colour.isValid())
        setRegColor(colour);
}

void FlightEditDialog::selectTask()
{
    if (!taskList_ || !flight_)
        return;
    // Marks the flight's present task in the list before it opens, so that accepting without
    // another choice keeps it.
    if (Task* task = flight_->task())
        taskList_->selectTaskById(task->id);
    if (LauncherPrompts::exec(*taskList_) != QDialog::Accepted)
        return;
    TaskListItem* item = taskList_->currentTaskItem();
    // The list can be accepted with nothing selected; the flight's task then stays as it was.
    if (!item || !item->task())
        return;
    flight_->setTask(item->task());
    taskInfo_->setText(item->task()->getName());
}

void FlightEditDialog::importTask()
{
    if (!flight_ || !taskList_)
        return;
    const QString path = flight_->igcFile();
    // The file is read again because the row keeps only its path, not the declared task.
    IGCLib igc;
    if (!igc.readFile(path.toUtf8().toStdString())) {
        LauncherPrompts::warning(this, tr("error"),
                                 tr("<b>Import task from IGC file failed!</b>\nLoad source file <tt>") + path +
                                     tr("</tt> failed!\n"));
        return;
    }
    if (!igc.hasTask) {
        LauncherPrompts::warning(this, tr("error"),
                                 tr("<b>Import task from IGC file failed!</b>\nNo task found in file <tt>") + path +
                                     tr("</tt>\n"));
        return;
    }
    // The points go in flying order, start, turn points, finish: a declaration with two turn
    // points gives four points.
    std::vector<VntTaskPoint> points{declaredPoint(igc.task.start)};
    for (const IgcPoint& point : igc.task.turnpoints)
        points.push_back(declaredPoint(point));
    points.push_back(declaredPoint(igc.task.finish));
    Task* task = taskList_->findOrAddTask(points);
    // Runs at once rather than on OK, in step with the flight, which also takes the task
    // immediately.
    taskList_->saveTasks();
    flight_->setTask(task);
    if (task)
        taskInfo_->setText(task->getName());
}
