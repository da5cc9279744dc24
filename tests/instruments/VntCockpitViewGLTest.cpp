// The demo aircraft's cockpits from the default eye point and view pitch in straight flight,
// as the flight screen renders them: the airspeed indicator, the variometer and the
// altimeter lie wholly inside the lower part of the picture (their models' corners
// projected with the frame's own matrices), and the horizon ahead lies in the upper half,
// over the glare shield. The pictures are saved in the build tree.
#include "InstrumentFlightSupport.h"

#include "aircraft/VntAircraft.h"
#include "devices/headtracker/VntHeadTrackerDevice.h"
#include "aircraft/VntAircraftVisual.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngPickVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngTransform.h"
#include "engine/GngVertexArrayGroup.h"
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntAltimeter.h"
#include "instruments/VntInstrumentPanel.h"
#include "instruments/VntVariometer.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/DemoSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"


// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"
#include "support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int frameWidth = 960, frameHeight = 600; // a 16:10 window

// Window pixels (x right, y down from the top edge) of a camera-space point; the camera
// looks down -z.
struct Pixel
{
    double x = 0, y = 0;
    bool ahead = false;
};

Pixel project(const GngCamera& camera, const BtkVec3d& eyeSpace)
{
    Pixel p;
    p.ahead = eyeSpace.z < 0;
    const double n = camera.zNear();
    const double sx = eyeSpace.x / -eyeSpace.z, sy = eyeSpace.y / -eyeSpace.z; // tangents
    const double xNdc = (2.0 * n * sx - (camera.right() + camera.left())) / (camera.right() - camera.left());
    const double yNdc = (2.0 * n * sy - (camera.top() + camera.bottom())) / (camera.top() - camera.bottom());
    p.x = (xNdc + 1.0) / 2.0 * camera.viewportWidth;
    p.y = (1.0 - yNdc) / 2.0 * camera.viewportHeight;
    return p;
}

BtkVec3d eyePoint(const GngMatrix& m, const BtkVec3d& p)
{
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

BtkVec3d eyeDirection(const GngMatrix& m, const BtkVec3d& d)
{
    return {m.at(0, 0) * d.x + m.at(0, 1) * d.y + m.at(0, 2) * d.z,
            m.at(1, 0) * d.x + m.at(1, 1) * d.y + m.at(1, 2) * d.z,
            m.at(2, 0) * d.x + m.at(2, 1) * d.y + m.at(2, 2) * d.z};
}

// Model to scene-root axes: every transform on the way up the first parents.
GngMatrix toRoot(GngNode* node)
{
    GngMatrix m;
    for (GngNode* n = node; n; n = n->parents().empty() ? nullptr : n->parents()[0])
        if (auto* transform = dynamic_cast<GngTransform*>(n)) {
            GngMatrix product;
            product.multiply(transform->matrix, m);
            m = product;
        }
    return m;
}

struct ScreenRect
{
    double left = DBL_MAX, top = DBL_MAX, right = -DBL_MAX, bottom = -DBL_MAX;
    bool allAhead = true;
};

// Where the instrument's model lands in the frame: the bounds of its projected vertices.
ScreenRect screenRectOf(GngNode* instrument, const GngCamera& camera)
{
    ScreenRect r;
    GngNodeList groups;
    instrument->findByType(GngTypeId::VertexArrayGroup, groups);
    for (const auto& node : groups) {
        auto* group = dynamic_cast<GngVertexArrayGroup*>(node.get());
        if (!group || !group->vertices)
            continue;
        GngMatrix toEye;
        toEye.multiply(camera.view, toRoot(group));
        for (size_t i = 0; i < group->vertices->size(); ++i) {
            const GngVec3d v = group->vertices->get(i);
            const Pixel p = project(camera, eyePoint(toEye, BtkVec3d(v.x, v.y, v.z)));
            r.allAhead = r.allAhead && p.ahead;
            r.left = std::min(r.left, p.x);
            r.right = std::max(r.right, p.x);
            r.top = std::min(r.top, p.y);
            r.bottom = std::max(r.bottom, p.y);
        }
    }
    return r;
}

// Whether the nearest thing the pilot's eye meets through the pixel is the instrument:
// nothing of the cockpit (glare shield, frame) stands in front of it there.
bool nearestIsInstrument(VntFlightModule& flight, GngNode* instrument, int x, int y)
{
    flight.cockpitGroup->hidden = false;
    flight.worldGroup->hidden = true;
    const std::vector<GngPickHit> hits =
        GngPickVisitor::pick(flight.camera.get(), flight.scene->stateManager(), flight.scene->root.get(), x, y);
    flight.cockpitGroup->hidden = true;
    flight.worldGroup->hidden = false;
    const GngPickHit* nearest = nullptr;
    for (const GngPickHit& hit : hits)
        if (hit.node && (!nearest || hit.depth < nearest->depth))
            nearest = &hit;
    if (!nearest)
        return false;
    return std::find_if(nearest->path.begin(), nearest->path.end(),
                        [&](const BtkRefPtr<GngNode>& n) { return n.get() == instrument; }) != nearest->path.end() ||
           nearest->node.get() == instrument;
}

template <class Kind>
VntInstrument* firstOf(VntInstrumentPanel& panel)
{
    for (const auto& instrument : panel.instruments())
        if (dynamic_cast<Kind*>(instrument.get()))
            return instrument.get();
    return nullptr;
}

struct Case
{
    const char* aircraft;
    double speed; // m/s
    const char* picture;
};

} // namespace

TEST(CockpitViewGL, TheMainInstrumentsAreInTheLowerPictureAndTheHorizonInTheUpperHalf)
{
    GlTestContext gl(frameWidth, frameHeight);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    const Case cases[] = {
        {"vt-trainer", 25.0, "cockpit_default_view.png"},
        {"vt-tug", 40.0, "cockpit_default_view_towplane.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aircraft);
        DemoFlightSetting flightSetting(frameWidth, frameHeight); // the default eye point, view pitch and field of view
        VntSituation situation = demoGliderSituation();
        situation.aircraftId = c.aircraft;
        situation.speed = c.speed;

        InstrumentFakeServices services;
        int64_t nowNs = 1000000000;
        {
            ClockedFlight flight(nullptr, &services);
            flight.simClock.setTimeSource([&] { return nowNs; });
            ASSERT_TRUE(startDemoFlight(flight, situation, frameWidth, frameHeight));
            VntAircraft* aircraft = flight.playerAircraft;
            ASSERT_NE(aircraft, nullptr);
            auto* panel = dynamic_cast<VntInstrumentPanel*>(aircraft->instrumentPanel.get());
            ASSERT_NE(panel, nullptr);
            EXPECT_DOUBLE_EQ(flight.insideCamera.pitch, theOptions.cam_ctr_vert);
            EXPECT_DOUBLE_EQ(flight.insideCamera.heading, theOptions.cam_ctr_horiz);

            flight.setPaused(false);
            for (int i = 0; i < 3; ++i) {
                nowNs += int64_t(1e9 / 60);
                flight.wallMs += 1000.0 / 60;
                flight.step();
                flight.render();
            }
            const QImage frame = gl.grabFrame();
            frame.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/" + c.picture));
            EXPECT_LT(std::fabs(aircraft->roll), 2.0 * M_PI / 180.0) << "straight flight";

            const GngCamera& camera = *flight.camera;
            ASSERT_EQ(camera.viewportWidth, frameWidth);
            ASSERT_EQ(camera.viewportHeight, frameHeight);
            struct Gauge
            {
                const char* name;
                VntInstrument* instrument;
            };
            const Gauge gauges[] = {{"airspeed indicator", firstOf<VntAirspeedInd>(*panel)},
                                    {"variometer", firstOf<VntVariometer>(*panel)},
                                    {"altimeter", firstOf<VntAltimeter>(*panel)}};
            for (const Gauge& gauge : gauges) {
                SCOPED_TRACE(gauge.name);
                ASSERT_NE(gauge.instrument, nullptr);
                const ScreenRect r = screenRectOf(gauge.instrument, camera);
                EXPECT_TRUE(r.allAhead);
                EXPECT_GE(r.left, 0.0);
                EXPECT_LE(r.right, frameWidth);
                EXPECT_GT(r.top, frameHeight / 2.0) << "in the lower part of the picture";
                EXPECT_LE(r.bottom, frameHeight);
                // A dial that is seen, not a sliver: at least 40 pixels across at this size.
                EXPECT_GT(r.right - r.left, 40.0);
                // And not under the glare shield's lip: the eye meets the dial first over its
                // whole face (the centre and a ring at 80 % of its radius).
                const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
                const double rx = (r.right - r.left) / 2 * 0.8, ry = (r.bottom - r.top) / 2 * 0.8;
                EXPECT_TRUE(nearestIsInstrument(flight, gauge.instrument, int(cx), int(cy)));
                for (int k = 0; k < 8; ++k) {
                    const double a = k * M_PI / 4;
                    const int x = int(cx + rx * std::cos(a)), y = int(cy - ry * std::sin(a));
                    EXPECT_TRUE(nearestIsInstrument(flight, gauge.instrument, x, y)) << "at " << x << ", " << y;
                }
            }

            // The horizon straight ahead: the aircraft's heading, level, turned into camera
            // axes by the frame's view of the world and the camera's own axes.
            const BtkVec3d level(std::cos(aircraft->heading), std::sin(aircraft->heading), 0.0);
            GngMatrix world;
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                    world.at(row, col) = float(flight.viewMatrix.at(row, col));
            GngMatrix toEye;
            toEye.multiply(camera.view, world);
            const Pixel horizon = project(camera, eyeDirection(toEye, level));
            EXPECT_TRUE(horizon.ahead);
            EXPECT_GT(horizon.y, 0.0);
            EXPECT_LT(horizon.y, frameHeight / 2.0) << "the horizon in the upper half";

            // Over the glare shield the world shows: the row just above the horizon is sky,
            // cloud or distant hills, none as dark as the cockpit's hood and frame.
            int bright = 0;
            const int above = std::max(0, int(horizon.y) - 20);
            for (int x = frameWidth / 4; x < 3 * frameWidth / 4; ++x)
                bright += frame.pixelColor(x, above).value() > 70;
            EXPECT_GT(bright, frameWidth / 2 * 9 / 10);
        }
    }
}

namespace {

// The simulator's own head tracker: the UDP head-pose reader on the options' port.
struct TrackedServices : InstrumentFakeServices
{
    std::unique_ptr<VntHeadTracker> createHeadTracker(int port) override
    {
        return std::make_unique<VntHeadTrackerDevice>(port);
    }
};

// A UDP socket on 127.0.0.1 at a free port of the system's choice, for the poses.
struct PoseSender
{
    PoseSender()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        port = bindLoopback(fd); // freed below for the tracker, which binds it again
        close(fd);
        fd = socket(AF_INET, SOCK_DGRAM, 0);
    }
    ~PoseSender() { close(fd); }
    // x, y, z (cm), yaw, pitch, roll (degrees) as little-endian doubles.
    void send(double yawDegrees) const
    {
        const double pose[6] = {0, 0, 0, yawDegrees, 0, 0};
        const sockaddr_in to = loopbackAddress(port);
        sendto(fd, pose, sizeof pose, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    int fd = -1;
    int port = 0;
};

} // namespace

// The default flight as "Fly now!" starts it, with the head tracker on (the options'
// default) and its port bound but no tracker sending: every instrument of the panel, the
// lower row included, lies inside the window, and the default view pitch stays. A first
// pose then turns the view.
TEST(CockpitViewGL, EveryInstrumentIsInTheWindowWithTheHeadTrackerBoundAndSilent)
{
    GlTestContext gl(frameWidth, frameHeight);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    DemoFlightSetting flightSetting(frameWidth, frameHeight);
    PoseSender sender;
    theOptions.use_trackir = true;
    theOptions.head_tracker_port = sender.port;
    const VntSituation situation = demoGliderSituation();
    TrackedServices services;
    int64_t nowNs = 1000000000;
    ClockedFlight flight(nullptr, &services);
    flight.simClock.setTimeSource([&] { return nowNs; });
    ASSERT_TRUE(startDemoFlight(flight, situation, frameWidth, frameHeight));
    auto* panel = dynamic_cast<VntInstrumentPanel*>(flight.playerAircraft->instrumentPanel.get());
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->instruments().size(), 8u) << "the demo glider's whole panel";
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            nowNs += int64_t(1e9 / 60);
            flight.wallMs += 1000.0 / 60;
            flight.step();
            flight.render();
        }
    };
    flight.setPaused(false);
    frames(3);
    gl.grabFrame().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/cockpit_head_tracker_silent.png"));
    EXPECT_FALSE(flight.trackIR->active);
    EXPECT_DOUBLE_EQ(flight.insideCamera.pitch, theOptions.cam_ctr_vert);
    for (const auto& instrument : panel->instruments()) {
        SCOPED_TRACE(instrument->name());
        const ScreenRect r = screenRectOf(instrument.get(), *flight.camera);
        EXPECT_LT(r.left, r.right) << "projected from its own vertices";
        EXPECT_TRUE(r.allAhead);
        EXPECT_GE(r.left, 0.0);
        EXPECT_LE(r.right, frameWidth);
        EXPECT_GE(r.top, 0.0);
        EXPECT_LE(r.bottom, frameHeight);
    }


    sender.send(-90.0); // head turned: the reader's yaw -0.5
    bool turned = false;
    for (int i = 0; i < 200 && !turned; ++i) { // the datagram is on the loopback already
        frames(1);
        turned = flight.trackIR->active;
    }
    ASSERT_TRUE(turned);
    EXPECT_NEAR(flight.insideCamera.heading, 0.5 * theOptions.cam_max_pan_right, 1e-6);
}
