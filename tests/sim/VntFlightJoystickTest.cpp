// The joystick onto the flight: lever dead bands, axes the holds own, buttons with and
// without repeat, buttons and held keys together, and the view cycle.
#include "FlightInputFixture.h"

#include <map>
#include <set>

namespace {
// Axis values by slot (bound slots only), buttons down this poll, and the hats' sides.
struct ScriptedJoystick : VntNullJoystickInput
{
    bool axis(int slot, float& value) const override { return read(bipolar, slot, value); }
    bool unipolarAxis(int slot, float& value, int sign) const override
    {
        if (!read(unipolar, slot, value))
            return false;
        // A negative sign reverses the lever, so raw travel 0 reads as 1.
        if (sign < 0)
            value = 1.0f - value;
        return true;
    }
    bool button(int slot) override { return pressed.count(slot) > 0; }
    bool panLeft() override { return hat == 'l'; }
    bool panRight() override { return hat == 'r'; }
    bool panUp() override { return hat == 'u'; }
    bool panDown() override { return hat == 'd'; }
    void poll() override { ++polls; }

    static bool read(const std::map<int, float>& values, int slot, float& value)
    {
        auto it = values.find(slot);
        // An unbound slot reports false and leaves the caller's value as it was.
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    std::map<int, float> bipolar, unipolar; // unipolar: the raw one-sided travel 0..1
    std::set<int> pressed;
    char hat = 0;
    int polls = 0;
};

enum { aileronAxis = 0, elevatorAxis = 1, rudderAxis = 2, airbrakeAxis = 3, throttleAxis = 4 };
enum { cycleViewButton = 8, gearButton = 18, propBrakeButton = 28 };
} // namespace

// Each processJoystick call stands for one frame of input: a test changes the scripted values
// through joy, calls it and reads the controls.
class FlightJoystick : public FlightInput
{
protected:
    void SetUp() override
    {
        FlightInput::SetUp();
        flight->joystick = std::make_unique<ScriptedJoystick>();
        // The flight owns the joystick; joy is a plain pointer to it and is good only while the
        // flight keeps this joystick.
        joy = static_cast<ScriptedJoystick*>(flight->joystick.get());
        flight->joystick->enabled = true;
    }
    ScriptedJoystick* joy = nullptr;
};

TEST_F(FlightJoystick, ThrottleLeverHasDeadTenthsAtBothEnds)
{
    struct Case
    {
        float travel;
        double throttle;
    };
    // Between the dead tenths the throttle is (travel - 0.1) / 0.8, held to 0..1: 0.3 gives 0.2 /
    // 0.8 = 0.25, and 0.95 gives 1.0625, cut to 1.
    const Case cases[] = {{0.0f, 0.0}, {0.08f, 0.0}, {0.1f, 0.0}, {0.3f, 0.25}, {0.5f, 0.5},
                          {0.7f, 0.75}, {0.9f, 1.0}, {0.95f, 1.0}, {1.0f, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        joy->unipolar[throttleAxis] = c.travel;
        flight->processJoystick();
        EXPECT_NEAR(controls->throttle, c.throttle, 1e-6);
    }
    EXPECT_EQ(joy->polls, 9);
}

TEST_F(FlightJoystick, AirbrakeAxisAtRestGivesClosedBrakes)
{
    controls->airbrakes = 0.5;
    joy->unipolar[airbrakeAxis] = 0.0f; // at rest: the reversed read is 1
    flight->processJoystick();
    // 1 - 1 - 0.1 is below zero, so the brakes are held at 0; starting from 0.5 shows that the
    // axis really wrote them.
    EXPECT_DOUBLE_EQ(controls->airbrakes, 0.0);
    joy->unipolar[airbrakeAxis] = 0.5f; // reversed 0.5: (1 - 0.5 - 0.1) / 0.8
    flight->processJoystick();
    EXPECT_NEAR(controls->airbrakes, 0.5, 1e-6);
}

TEST_F(FlightJoystick, HoldsOwnTheirAxes)
{
    joy->bipolar = {{elevatorAxis, 0.4f}, {aileronAxis, -0.3f}, {rudderAxis, 0.2f}};
    // The speed hold owns the elevator, the roll hold the ailerons and auto rudder the pedals, so
    // the deflected axes must leave all three at zero.
    pilot->speedByPitch = true;
    pilot->rollHold = true;
    flight->autoRudder = true;
    controls->elevator = controls->aileron = controls->pedals = 0.0;
    flight->processJoystick();
    EXPECT_DOUBLE_EQ(controls->elevator, 0.0);
    EXPECT_DOUBLE_EQ(controls->aileron, 0.0);
    EXPECT_DOUBLE_EQ(controls->pedals, 0.0);
    // The axis values are unchanged; once the holds are off the next call passes them through
    // unscaled.
    pilot->speedByPitch = pilot->rollHold = flight->autoRudder = false;
    flight->processJoystick();
    EXPECT_NEAR(controls->elevator, 0.4, 1e-6);
    EXPECT_NEAR(controls->aileron, -0.3, 1e-6);
    EXPECT_NEAR(controls->pedals, 0.2, 1e-6);
}

TEST_F(FlightJoystick, RepeatingGearButtonTogglesEveryFrame)
{
    player->altitude = 100; // above the terrain at 0 m
    joy->pressed = {gearButton};
    std::vector<bool> down;
    for (int i = 0; i < 4; ++i) {
        flight->processJoystick();
        down.push_back(controls->gearDown);
    }
    // The gear starts down and the button is held through all four calls, so each call toggles it:
    // up, down, up, down.
    EXPECT_EQ(down, (std::vector<bool>{false, true, false, true}));
    // On the ground the gear stays down.
    player->altitude = player->landingGear.gearHeight;
    // The loop ended with the gear down, so the held button would raise it now if the ground did
    // not prevent it.
    flight->processJoystick();
    EXPECT_TRUE(controls->gearDown);
}

TEST_F(FlightJoystick, PropBrakeKeyActsOnlyWhileHeld)
{
    constexpr int keyB = 98;
    flight->keyboardMap().setKey(VntKeyboardMap::prop_brake, keyB);
    press(keyB);
    EXPECT_DOUBLE_EQ(controls->propBrake, 1.0);
    flight->processJoystick();
    EXPECT_DOUBLE_EQ(controls->propBrake, 1.0); // still held
    release(keyB);
    EXPECT_DOUBLE_EQ(controls->propBrake, 1.0); // the release itself leaves it
    // processJoystick drops the brake once neither the key nor the button holds it.
    flight->processJoystick();
    EXPECT_DOUBLE_EQ(controls->propBrake, 0.0);
    // The button holds it too.
    joy->pressed = {propBrakeButton};
    flight->processJoystick();
    EXPECT_DOUBLE_EQ(controls->propBrake, 1.0);
}

TEST_F(FlightJoystick, CycleViewButtonRunsInsideSpotFixedFlybyChase)
{
    joy->pressed = {cycleViewButton};
    std::vector<int> modes;
    for (int i = 0; i < 5; ++i) {
        flight->processJoystick();
        modes.push_back(flight->currentCamera->mode);
    }
    using V = VntViewCamera;
    // Five calls with the button held step five views, the last of which brings the cycle round to
    // Inside.
    EXPECT_EQ(modes, (std::vector<int>{V::Spot, V::Fixed, V::Flyby, V::Chase, V::Inside}));
}

TEST_F(FlightJoystick, HatPansTheViewByRealFrameTime)
{
    theOptions.cam_horiz_speed = 30;
    flight->frameTime = 0.2;
    timeScale = 2; // 0.1 s of real time
    flight->setSpotView();
    const double heading = flight->currentCamera->heading;
    joy->hat = 'r';
    flight->processJoystick();
    // 30 degrees per second over 0.2 / 2 = 0.1 s of real time make 3 degrees; the time scale must
    // not speed up the pan.
    EXPECT_NEAR(flight->currentCamera->heading - heading, 3.0, 1e-9);
    EXPECT_TRUE(flight->viewChanged);
}
