// One installed aircraft as the launcher knows it: the entry of the aircraft list and the
// record the preview, the options panel and the situation writer read. The launcher reads
// only these keys of the aircraft folder's files:
//
//   aircraft.cfg                         mass.dat
//   aircraft_type = VT Trainer           mtow = 600
//   comp_class = Club                    seat {
//   aircraft_reg = D-VTTR                  name = Front pilot
//   comp_id = VT                           mass = 90
//   reg_color = [ 0.1 0.1 0.1 ]            position = [ 1.9 0 0.35 ]
//   comp_color = [ 0.8 0.1 0.1 ]           max = 110
//   ext_visual {                         }
//     file = vt-trainer.gng              water { name = Wings  capacity = 100 ... }
//     env_map = true                     fuel { ... }   mass { ... }
//   }
//
// The user's own choices live in <user dir>/aircraft/<id>/options.dat (writeOptions).
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngTransform.h"
#include "launcher/setup/LoadStation.h"

#include <QColor>
#include <QListWidgetItem>
#include <QString>

#include <vector>

class BtkCfgFile;
class GngCubeMap;
class GngScene;

class AircraftSelect : public QListWidgetItem
{
public:
    // The list item type by which the page tells aircraft from other items.
    static constexpr int itemType = QListWidgetItem::UserType + 1;

    // Appended to the list, fields at their defaults.
    explicit AircraftSelect(QListWidget* list);
    ~AircraftSelect() override;

    // Fills the record from the aircraft folder; the model is created in the scene, and
    // environment (may be null) is the cube map of shiny models. False when the aircraft
    // cannot be shown: the caller deletes the item.
    bool load(GngScene* scene, GngCubeMap* environment, const QString& id, const QString& path);
    // Body of one "mass.dat" block, its "{" already read.
    bool readLoadStation(BtkCfgFile& file, LoadStation& station);

    // The station of that name takes the level; otherwise a copy is appended.
    void setWater(const LoadStation& station);
    void setSeat(const LoadStation& station);
    void setFuel(const LoadStation& station);

    // Writes the user options file (temporary name, then renamed). False with a log line
    // when it cannot be written; the old file then stays.
    bool writeOptions();
    // <user dir>/aircraft/<id>/options.dat
    QString optionsPath() const;

    GngTransform* modelHolder() const { return modelHolder_.get(); }
    const QString& infoPage() const { return infoPage_; }
    const QString& id() const { return id_; }
    const QString& path() const { return path_; }
    const QString& aircraftType() const { return aircraftType_; }
    const QString& compClass() const { return compClass_; }
    const QString& registration() const { return registration_; }
    const QString& compId() const { return compId_; }
    double mtow() const { return mtow_; }
    const QColor& regColor() const { return regColor_; }
    const QColor& compColor() const { return compColor_; }
    const std::vector<LoadStation>& water() const { return water_; }
    const std::vector<LoadStation>& seats() const { return seats_; }
    const std::vector<LoadStation>& fuel() const { return fuel_; }
    const std::vector<LoadStation>& fixedMasses() const { return fixedMasses_; }

    // What the page copies back from the options panel.
    void setRegistration(const QString& text) { registration_ = text; }
    void setCompId(const QString& text) { compId_ = text; }
    void setRegColor(const QColor& colour) { regColor_ = colour; }
    void setCompColor(const QColor& colour) { compColor_ = colour; }

private:
    bool readConfig(GngScene* scene, GngCubeMap* environment);
    bool loadVisual(GngScene* scene, GngCubeMap* environment, const std::string& file, bool envMap);
    bool readMass();
    void readUserOptions();
    // A "[ r g b ]" colour line of the named file; fewer than three numbers keep the colour.
    bool readColour(BtkCfgFile& file, char* line, const char* key, QColor& colour, const QString& fileName);

    BtkRefPtr<GngTransform> modelHolder_;
    QString infoPage_;
    QString id_;
    QString path_;
    QString aircraftType_;
    QString compClass_;
    QString registration_ = QStringLiteral("XX-XXX");
    QString compId_;
    double mtow_ = 0.0; // kg
    QColor regColor_;
    QColor compColor_;
    std::vector<LoadStation> water_;
    std::vector<LoadStation> seats_;
    std::vector<LoadStation> fuel_;
    std::vector<LoadStation> fixedMasses_;
};
