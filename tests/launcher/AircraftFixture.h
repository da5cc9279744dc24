// A data and user folder with small aircraft folders written by the test: the four files
// the launcher reads, in the forms a test needs.
#pragma once

#include "LauncherTestSupport.h"

#include <QImage>

#include <string>

struct AircraftFiles
{
    std::string info = "<html><body><h1>Test</h1></body></html>";
    bool icon = true;
    bool brokenIcon = false;
    std::string config = "aircraft_type = Test Glider\ncomp_class = Club\n";
    std::string mass = "mtow = 600\nseat {\n  name = Pilot\n  mass = 80\n}\n";
    bool writeConfig = true;
    bool writeMass = true;
    bool writeInfo = true;
};

class AircraftFolders : public LauncherFolders
{
public:
    // data/aircraft/<id>; returns its path.
    std::string addAircraft(const std::string& id, const AircraftFiles& files = AircraftFiles()) const
    {
        const std::string folder = "data/aircraft/" + id;
        if (files.writeInfo)
            root.write(folder + "/info/index.htm", files.info);
        if (files.brokenIcon)
            root.write(folder + "/icon.png", "not an image");
        else if (files.icon) {
            root.write(folder + "/icon.png", "");
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::green);
            image.save(QString::fromStdString(root.path() + "/" + folder + "/icon.png"), "PNG");
        }
        if (files.writeConfig)
            root.write(folder + "/aircraft.cfg", files.config);
        if (files.writeMass)
            root.write(folder + "/mass.dat", files.mass);
        return root.path() + "/" + folder;
    }
    std::string userOptionsPath(const std::string& id) const { return user + "/aircraft/" + id + "/options.dat"; }
    void writeUserOptions(const std::string& id, const std::string& text) const
    {
        root.write("user/aircraft/" + id + "/options.dat", text);
    }
};

// Path of the demo data that the build lays out.
inline std::string builtDataDir()
{
    return std::string(VT_BINARY_DIR) + "/data";
}
