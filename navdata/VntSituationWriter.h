// Writes situation files in the launcher's layouts: the flight file that the simulator
// starts from, the server's file, and the "flight" blocks of other aircraft. Files are
// written to a temporary name and renamed, so a failed save never spoils the old file;
// the tracking password is stored protected (VntPasswordProtector).
#pragma once

#include "navdata/VntSituation.h"

#include <ostream>
#include <string>

class VntSituationWriter
{
public:
    // The flight file ("VUVozivori.stn" or a saved situation). False, with a log line,
    // when no aircraft or no scenery is set or the file cannot be written.
    static bool writeFlightFile(const VntSituation& situation, const std::string& path);
    // The same with the caller deciding the two optional parts: the player id (only while
    // joined to a server) and the task block (whenever a task is shown, even an empty one).
    static bool writeFlightFile(const VntSituation& situation, const std::string& path, bool withPlayerId,
                                bool withTask);
    // The multiplayer server's file ("VTServer.stn"); `withTask` adds the competition keys
    // and the task block. False when no scenery is set or the file cannot be written.
    static bool writeServerFile(const VntSituation& situation, const std::string& path, bool withTask);

    // Parts of the layouts, for the launcher's pages.
    static void writeFlightBlock(std::ostream& out, const VntFlightEntry& entry);
    static void writeAirportBlock(std::ostream& out, const VntAirport& airport);
    static void writeWeatherBlock(std::ostream& out, const VntSituation& situation);
    static void writeTaskBlock(std::ostream& out, int taskId, const std::vector<VntTaskPoint>& points);
    // The "turnpoint" blocks of a task, each after an empty line; `indent` precedes "turnpoint {".
    // Point names pass through nameText (cleanText unless a file keeps names exactly).
    static void writeTurnpoints(std::ostream& out, const std::vector<VntTaskPoint>& points, const char* indent,
                                std::string (*nameText)(const std::string&) = cleanText);

    // A free text (a name from a server, an IGC file or the keyboard) made safe as one value
    // of these files: line ends and other control characters, "}" and "#" become blanks, so
    // it can neither start a line, end a block nor cut itself short. UTF-8 passes unchanged.
    static std::string cleanText(const std::string& text);

    // The stream form of the files: classic locale, 10 significant digits.
    static void prepareStream(std::ostream& out);
};
