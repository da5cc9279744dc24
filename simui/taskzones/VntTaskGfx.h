// The viewed aircraft's task in the 3D world: a translucent vertical wall for a start or
// finish line, a translucent cylinder for every other point, and a name label high above
// each point that keeps its pixel size at every distance. One group under the flight
// screen's earth-centred objects; rebuilt from a task and shown or hidden by the flight.
//
// Children after a rebuild, one per task point in task order:
//   geo node at the point (local north-east-down, altitude 0)
//     zone geometry (vertex-array group with one index render)
//     transform up 3300 m (start) or 3500 m (others): the label
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngFont.h"
#include "engine/GngRenderNode.h"
#include "sim/VntTaskMarksNode.h"

#include <string>

class GngVertexArrayGroup;
class VntTaskPoint;

class VntTaskGfx : public VntTaskMarksNode
{
public:
    // A name in window pixels at the projection of its node's origin, on a rounded box
    // in the options' label background colour.
    class Label : public GngRenderNode
    {
    public:
        Label(GngScene* scene, const std::string& labelText, GngFont* labelFont);
        // A sphere over the text's box: radius max(w, h) / 2 about (r, h / 2, 0).
        void computeBound() override;
        void draw(GngCamera* camera, const GngMatrix& modelview) override;

        std::string text;
        BtkRefPtr<GngFont> font;
    };

    explicit VntTaskGfx(GngScene* scene);

    void rebuild(const VntTask& task) override;
    // Null or a task without points leaves the group empty.
    void rebuild(const VntTask* task);

    // Height (m) the zone of point `index` stands: the start's altitude limit for the
    // start and for a finish on the start, 3000 m for the rest and for limits of 5000 m
    // and more.
    static double zoneHeight(const VntTask& task, size_t index);
    // "Start", "TP <i>" or "Finish" for point i of n.
    static std::string labelText(size_t index, size_t count);
    // The zone of one point, h metres tall, in its local north-east-down frame (z up is
    // negative): a wall 2 r wide across angle1 for a line, else a closed cylinder of 90
    // sides without a bottom.
    static BtkRefPtr<GngVertexArrayGroup> buildZone(GngScene* scene, const VntTaskPoint& point, double height);

    // File and size of the label face.
    static constexpr const char* fontFile = "/fonts/LiberationSans-Regular.ttf";
    static constexpr int fontSize = 12; // px, not scaled
    static constexpr double defaultHeight = 3000;    // m
    static constexpr double limitCutoff = 5000;      // m; limits from here up are "none"
    static constexpr double startLabelHeight = 3300; // m above the point
    static constexpr double labelHeight = 3500;      // m
};
