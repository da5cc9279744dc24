/*
 * Fills one traffic row either as a numbered AI flight or from a recorded IGC file, and turns it
 * into the entry a situation stores. The setup fixes the row's kind; the setters may then replace
 * what it found, and toEntry gathers the result. Setters for values the list shows write the field
 * and the column text together, so the two stay equal. AI rows share one counter, so the order of
 * setup decides their names.
 */
#include "launcher/setup/Flight.h"

#include "aircraft/IGCLib.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "navdata/VntDefaultIds.h"
#include "navdata/VntSituationWriter.h"

#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// AI rows set up since the last reset. Deleting a row does not lower it, so a number is not used
// again until resetAICounter runs.
int aiCount = 0;

std::string fileText(const QString& text)
{
    return VntSituationWriter::cleanText(text.toUtf8().toStdString());
}

QTime fixTime(const IgcFix& fix)
{
    // Only the time of day is kept, so a flight across midnight has a last fix earlier than its
    // first.
    return QTime(fix.hour, fix.minute, fix.second);
}

} // namespace

Flight::Flight(QTreeWidget* list) : QTreeWidgetItem(list), model_(VntDefaultIds::aiModel)
{
    setText(TaskColumn, "None");
}

Flight::~Flight() = default;

void Flight::resetAICounter()
{
    aiCount = 0;
}

int Flight::aiCounter()
{
    return aiCount;
}

bool Flight::setupAIFlight()
{
    const int n = ++aiCount;
    kind_ = AiFlight;
    setText(TypeColumn, "AI");
    setPilotName(QString::asprintf("AI Pilot %d", n));
    // The two letters count in base 26 from A: n = 1 gives AA, n = 27 gives BA, n = 676 gives ZZ.
    const char c1 = static_cast<char>(65 + (n - 1) / 26);
    const char c2 = static_cast<char>(65 + (n - 1) % 26);
    setCompId(QString::asprintf("%c%c", c1, c2));
    setRegistration(QString::asprintf("LN-G%c%c", c1, c2));
    setAircraftType(readAIAircraftType(model_));
    return true;
}

bool Flight::setupIGCFlight(const QString& path)
{
    igcFile_ = path;
    IGCLib igc;
    const bool read = igc.readFile(path.toUtf8().toStdString());
    loadError_ = read ? (igc.fixes.empty() ? QString("It holds no fixes.") : QString())
                      : QString::fromStdString(igc.readError());
    // A failed row stays Unset, since kind_ is set only at the end; FlightsDialog then deletes it
    // from the list.
    if (!loadError_.isEmpty()) {
        logError() << "load IGC file failed: " << path << ": " << loadError_;
        return false;
    }
    const IgcFix& first = igc.fixes.front();
    const IgcFix& last = igc.fixes.back();
    utcOffset_ = utcOffsetFor((first.longitude() + last.longitude()) / 2);
    const int release = findReleaseFix(igc, 20.0);
    // The replay starts at the release, in seconds from the first fix: 10:00:00 and 10:06:30 give
    // 390. Without a release the index is 0, and so is the offset.
    startOffset_ = igc.fixes[static_cast<size_t>(release)].secondsOfDay() - first.secondsOfDay();
    std::cerr << "offset = " << startOffset_ << std::endl;
    setPilotName(QString::fromUtf8(igc.pilot.c_str()));
    setAircraftType(QString::fromUtf8(igc.gliderType.c_str()));
    setRegistration(QString::fromUtf8(igc.gliderId.c_str()));
    setCompId(QString::fromUtf8(igc.competitionId.c_str()));
    firstFix_ = fixTime(first);
    lastFix_ = fixTime(last);
    kind_ = IgcFlight;
    setText(TypeColumn, "IGC");
    return true;
}

void Flight::setPilotName(const QString& text)
{
    pilotName_ = text;
    setText(PilotColumn, text);
}

void Flight::setAircraftType(const QString& text)
{
    aircraftType_ = text;
    setText(AircraftColumn, text);
}

void Flight::setModel(const QString& text)
{
    model_ = text;
    // An IGC row keeps the type read from its recording; only an AI row looks it up again.
    if (kind_ == AiFlight)
        setAircraftType(readAIAircraftType(text));
}

void Flight::setCompId(const QString& text)
{
    compId_ = text;
    setText(CompIdColumn, text);
}

void Flight::setRegistration(const QString& text)
{
    registration_ = text;
}

void Flight::setStartOffset(int seconds)
{
    startOffset_ = seconds;
}

void Flight::setTask(Task* task)
{
    task_ = task;
    setText(TaskColumn, task ? task->getName() : QString("None"));
}

VntFlightEntry Flight::toEntry() const
{
    VntFlightEntry e;
    e.type = kind_ == IgcFlight ? VntFlightEntry::IGC : VntFlightEntry::AI;
    e.aircraft_id = fileText(model_);
    // Only a replay carries a file and an offset; an Unset row goes out as type AI.
    if (kind_ == IgcFlight) {
        e.igc_file = fileText(igcFile_);
        e.start_time = startOffset_;
    }
    e.pilot_name = fileText(pilotName_);
    e.glider_type = fileText(aircraftType_);
    e.comp_id = fileText(compId_);
    e.registration = fileText(registration_);
    e.utc_offset = utcOffset_;
    const bool set = regColor_.isValid();
    const int rgb[3] = {set ? regColor_.red() : 0, set ? regColor_.green() : 0, set ? regColor_.blue() : 0};
    for (int i = 0; i < 3; ++i)
        e.reg_color[i] = e.comp_color[i] = rgb[i] / 255.0;
    e.reg_color[3] = e.comp_color[3] = 1.0;
    if (task_) {
        e.task_id = task_->id;
        e.task = task_->points;
    } else {
        e.task_id = 0;
    }
    return e;
}

QString readAIAircraftType(const QString& model)
{
    QString type = "Unknown";
    if (Btk::dataDir.empty()) {
        std::cerr << "Error: Missing VA2_RUZU!" << std::endl;
        return type;
    }
    // The model names a folder below the aircraft folder, never a path of its own.
    if (model.isEmpty() || model.contains('/') || model.contains('\\') || model == "." || model == "..") {
        logWarning() << "AI aircraft model refused: \"" << model << "\"";
        return type;
    }
    const std::string path = Btk::dataDir + "/aircraft/" + model.toUtf8().toStdString() + "/AI_aircraft.cfg";
    BtkCfgFile file(path);
    if (!file.is_open())
        return type;
    char line[512];
    std::string value;
    while (file.getLine(line, sizeof line))
        if (BtkCfgFile::matchKey(line, "aircraft_type") && BtkCfgFile::getString(line, "aircraft_type", value))
            type = QString::fromUtf8(value.c_str());
    return type;
}

int findReleaseFix(IGCLib& igc, double drop)
{
    // Starts low so that the first fix sets it. With a drop of 20, altitudes 100, 400, 380, 379
    // return index 3: 380 is not yet below 400 - 20. Index 0 cannot itself be a release, so 0 is
    // free to mean none.
    double highest = -9999;
    for (size_t i = 0; i < igc.fixes.size(); ++i) {
        const double altitude = igc.getAltitude(i);
        highest = std::max(highest, altitude);
        if (altitude < highest - drop)
            return static_cast<int>(i);
    }
    return 0;
}
