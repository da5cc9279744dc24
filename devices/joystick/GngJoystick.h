// One game controller read through SDL2: eight axis records (X, Y, Z, X/Y/Z rotation,
// two sliders) of nominally -1..1, one pressed flag per button with a press latch, and
// one direction code per point-of-view hat. Polled once per simulation step.
#pragma once

#include <string>
#include <vector>

struct _SDL_Joystick;

struct GngJoystickAxis
{
    std::string name;
    double value = 0.0; // reading / 1000, nominally -1..1
    double calibMin = -1.0;
    double calibMax = 1.0;
    double calibCentre = 0.0;
    bool present = false; // a device axis feeds this record
};

struct GngJoystickButton
{
    bool pressed = false; // state of the last poll
    bool latched = false; // this press has been reported
};

struct GngJoystickHat
{
    int direction = 0; // 0 centred, 1 up, 2 right, 3 down, 4 left, 5 up-right, 6 down-right, 7 down-left, 8 up-left
};

class GngJoystick
{
public:
    static constexpr int axisRecords = 8;
    static constexpr int maxButtons = 128;
    static constexpr int maxHats = 4;
    static constexpr unsigned hatCentred = 0xFFFFFFFFu;

    GngJoystick() = default;
    ~GngJoystick();
    GngJoystick(const GngJoystick&) = delete;
    GngJoystick& operator=(const GngJoystick&) = delete;

    // Sets up the opened device (takes it over); false with an error line when it has none.
    bool init(_SDL_Joystick* device, void* window);
    // Reads the device state into the records; false (records kept) once it is detached.
    // Without refresh it reads what the last SDL_JoystickUpdate brought (one update serves
    // every device of a step).
    bool poll(bool refresh = true);
    // Press test: with repeat, true while held; without, true once per press.
    bool button(int index, bool repeat);
    void release();

    // Hat reading in hundredths of a degree clockwise from up (hatCentred when centred)
    // to its direction code.
    static int hatCode(unsigned hundredths);
    // SDL hat bits to hundredths of a degree.
    static unsigned hatHundredths(int sdlHat);
    // SDL axis reading -32768..32767 to -1000..1000.
    static int scaleReading(int sdlValue);

    void setDisableHats(bool disable);
    bool disableHats() const { return disableHats_; }

    std::vector<GngJoystickAxis> axes;
    std::vector<GngJoystickButton> buttons;
    std::vector<GngJoystickHat> hats;
    std::string guidText;
    std::string productName;
    bool hwCalib = true;

    _SDL_Joystick* device() const { return device_; }

private:
    _SDL_Joystick* device_ = nullptr;
    bool disableHats_ = false;
};

// UTF-16 text to UTF-8, each 16-bit unit encoded on its own (one to three bytes).
std::string wideToUtf8(const std::u16string& text);
// Trailing white space removed.
std::string trimRight(const std::string& text);
