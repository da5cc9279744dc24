// Builds a joining player's aircraft on its own thread, so that reading its configuration,
// model, texture and sound files does not stall the frame: the aircraft ("AI_aircraft.cfg",
// the option default_ac when its own cannot be loaded), the towplane of an aerotow
// ("aircraft.cfg", default_tp) and the winch of a winch launch. It holds the terrain
// reader's lock for the whole load and makes no GL call: textures upload when the render
// thread first draws them. The flight screen polls state() and takes the results over
// with the take functions once it reads 3 (finished); what is not taken is freed here.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "base/BtkThread.h"
#include "navdata/VntTaskPoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VntFlightContext;
class VntFlightModule;
class VntMPAircraft;
class VntWinch;

class VntMPLoaderThread : public BtkThread
{
public:
    enum State { CREATED = 0, LOADING = 1, FAILED = 2, FINISHED = 3 };

    VntMPLoaderThread(VntFlightModule* flightScreen, int playerId, const std::string& aircraftId,
                      const std::string& pilotName, const std::string& nick, const std::string& registration,
                      const std::string& competitionId, int startMethod, int ropeOrCableLength,
                      const std::string& towplaneId, const std::string& winchId, double winchLatitude,
                      double winchLongitude, double winchAltitude, uint16_t winchDirection,
                      const std::vector<VntTaskPoint>& turnpoints);
    // Joins the thread and frees what was built and not taken over.
    ~VntMPLoaderThread() override;

    bool canDelete() override { return true; }
    void run() override;

    int state();
    void setState(int value);

    // After state 3: the built objects, which the caller then owns (null when none).
    VntMPAircraft* takeAircraft();
    VntMPAircraft* takeTowplane();
    BtkRefPtr<VntWinch> takeWinch();
    const std::string& errorText() const { return errorText_; }
    int playerId() const { return playerId_; }
    int ropeLength() const { return ropeLength_; }

    // The folder name an id from a peer may take below "aircraft": the id itself when it is
    // safe, else empty (refused).
    static std::string aircraftFolderName(const std::string& id);

    // Set by the flight screen when the player was announced again or left while this
    // loader ran: what it builds is dropped. Frame thread only.
    bool superseded = false;

private:
    // Builds one aircraft from data/aircraft/<id> with the file, falling back to the
    // default id; null when both fail. `shownId` is the id the aircraft carries.
    VntMPAircraft* loadAircraft(const std::string& id, const std::string& fallbackId, const std::string& fileName,
                                std::string& folder);
    bool load();
    void fail(const char* format, const std::string& folder);

    BtkMutex stateLock_;
    VntMPAircraft* aircraft_ = nullptr;
    VntMPAircraft* towplane_ = nullptr;
    BtkRefPtr<VntWinch> winch_;
    std::string aircraftId_, pilotName_, nick_, competitionId_, registration_, towplaneId_, winchId_;
    int playerId_ = -1;
    int startMethod_ = 0;
    int ropeLength_ = 0; // m, rope or cable
    double winchLatitude_ = 0, winchLongitude_ = 0; // degrees
    double winchAltitude_ = 0;                      // m
    uint16_t winchDirection_ = 0;                   // degrees
    std::vector<VntTaskPoint> turnpoints_;
    std::string errorText_; // at most 255 characters
    int state_ = CREATED;
    VntFlightModule* flight_;
    // What the aircraft read while they load, copied from the flight screen's context when
    // the loader is made, so the frame thread can go on changing its own.
    std::unique_ptr<VntFlightContext> context_;
};
