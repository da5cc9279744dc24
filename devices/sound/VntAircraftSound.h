// The sounds of one aircraft: airflow that swells with speed (wind, gear wind, airbrakes,
// sideslip, stall), the variometer's lift and sink tones, the rolling and touchdown sound
// of each gear part, the engine (idle and full loops, start, stop, pylon, seek) and the
// one-shot events. Only the aircraft the flight screen views sounds. Read from the sound
// file that "aircraft.cfg" names; samples are files in the "sound" folder beside it:
//
//   wind {
//     sample = wind.wav
//     speed_min = 50          # km/h: silent below, full gain from speed_max
//     speed_max = 150
//     gain = 0.6
//     quad_gain = true        # square the normalised speed
//   }
//   vario {
//     lift_sample = vario_lift.wav
//     sink_sample = vario_sink.wav
//     vario_speed = 0.2       # pitch per m/s
//   }
//   gear_part {
//     name = Main wheel
//     sample = rolling.wav
//     contact = touchdown.wav
//   }
//   engine_part {
//     idle_sample = engine_idle.wav
//     idle_rpm = 900          # propeller rpm at which the idle loop plays at pitch 1
//   }
//   release {
//     sample = release.wav
//   }
#pragma once

#include "aircraft/VntAircraftSoundBase.h"
#include "base/BtkRefPtr.h"
#include "devices/sound/VntSound.h"
#include "devices/sound/VntSoundInterpolator.h"

#include <string>
#include <vector>

class BtkCfgFile;
class VntGearPart;

class VntAircraftSound : public VntAircraftSoundBase
{
public:
    // Every sound is attached to the mixer (none: full gain).
    explicit VntAircraftSound(VntMixerControl* mixer = nullptr);
    ~VntAircraftSound() override;
    VntAircraftSound(const VntAircraftSound&) = delete;
    VntAircraftSound& operator=(const VntAircraftSound&) = delete;

    bool initialize(VntFlightContext* flight, VntAircraft* aircraft, const std::string& path) override;
    void update(VntAircraft* aircraft, VntFlightContext* flight) override;
    void stop() override;

    // The folder the samples of a sound file come from, with its trailing "/".
    static std::string sampleFolder(const std::string& path);

    struct GearPartSound
    {
        VntGearPart* part = nullptr; // into the aircraft's landing gear; null when not found
        BtkRefPtr<VntSoundInterpolator> rolling;
        BtkRefPtr<VntSound> contact;
        bool contactPlayed = false;
    };

    BtkRefPtr<VntSoundInterpolator> pylon;
    BtkRefPtr<VntSound> idle, full, start, stopSound, extend, retract, seek;
    bool started = false, stopped = true, extendPlayed = false, retractPlayed = true;
    double idleSpeed = 10.0 * 3.141592653589793;     // rad/s (300 rpm)
    double fullSpeed = 50.0 * 3.141592653589793;     // rad/s (1500 rpm)
    double startStopSpeed = 2.0 * 3.141592653589793 / 3.0; // rad/s (20 rpm), read only
    double fullGain = 1.0, idleGain = 0.5;

    std::vector<GearPartSound> gearParts;
    std::vector<BtkRefPtr<VntSoundInterpolator>> windSounds, sideslipSounds, stallSounds, airbrakeSounds,
        gearWindSounds;

    BtkRefPtr<VntSound> gearExt, gearRet, flapsExt, airbrakesExt, lift, sink, creakSound, crashSound, impact,
        releaseSound;

    bool airbrakesOpen = false;
    bool impactRequest = false; // the creak, crash, release requests and the last gear
                                // position are the base's creak, crash, release and gearDown
    float lastFlaps = 0.0f;

    double sinkLimit = -1.0; // m/s
    double liftGain = 0.7, sinkGain = 0.7;
    double varioSpeed = 0.2; // pitch per m/s
    double varioBase = 1.0;  // pitch at 0 m/s

    bool running = true;

private:
    struct Block;
    bool readBlock(BtkCfgFile& file, char* line, Block& block);
    BtkRefPtr<VntSample> loadSample(const std::string& name) const;
    BtkRefPtr<VntSoundInterpolator> makeAirflow(const Block& block, const char* secondMin, const char* secondMax,
                                                double secondMinDefault, double secondMaxDefault);
    void makeVario(const Block& block);
    void makeGearPart(const Block& block, VntAircraft* aircraft);
    void makeEngine(const Block& block);
    BtkRefPtr<VntSound> makeSound(const BtkRefPtr<VntSample>& sample, bool looping, double gain, double pitch = 1.0);
    bool readFile(BtkCfgFile& file, VntAircraft* aircraft);

    void updateAirflow(double v, double airbrake, double beta, double alpha, bool gearDownNow);
    void updateEngine(VntAircraft* aircraft, double v);
    void updateGear(double s);
    void updateVario(VntAircraft* aircraft, double s);
    void updateEvents(VntAircraft* aircraft, double airbrake);

    BtkRefPtr<VntMixerControl> mixer;
    std::string folder; // of the samples
    std::string filePath;
};
