// The airspace of the current scenery, read from OpenAir text files in the scenery's
// "airspace" folder, with a draw style per airspace class. A short example of a file:
//
//   * comment
//   AC CTR
//   AN Valley CTR
//   AL GND
//   AH 3500ft
//   V X=47:30:00 N 008:30:00 E
//   DC 5.0                          # radius in nautical miles
//   AC R
//   AN Range R12
//   AL FL65
//   AH FL95
//   SP 0,2,255,0,0                  # style, width, red, green, blue (pending style)
//   DP 47:40:00 N 008:20:00 E
//   DP 47:40.5N 008:25:00E          # decimal minutes and letters in the token
//   DP 47:35:00 n008:25:00 e        # letters in either case, glued to the next number
//   AC GP                           # glider prohibited: words are read whole, not by letter
//   AN Gl\xE9nan                    # a name that is not UTF-8 is read as Latin-1
//   DP 47:30:00 N 008:10:00 E
//   DP 47:32:00 N 008:12:00 E
//   DP 47:30:00 N 008:14:00 E
//   AC UNC
//   AY TMZ                          # the type decides where the class word does not
//   AN Airport TMZ
//   AL 1000ft AGL
//   AH FL 95
//   V X=47:20:00 N 008:40:00 E      # centre of the circles and arcs that follow
//   V D=-                           # arcs run anticlockwise (default + clockwise; "D=-5" too)
//   DP 47:25:00 N 008:40:00 E
//   DA 5, 0, 180                    # radius nm, start and end bearing (degrees)
//   DB 47:15:00 N 008:40:00 E, 47:20:00 N 008:32:38 E   # arc between two points
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "navdata/VntAirspaceItem.h"

#include <string>
#include <vector>

class VntAirspacePainter;
class VntAirspacePolygon;

struct VntAirspaceClass
{
    float lineColor[4];
    float fillColor[4];
    int lineWidth; // pixels
    bool fill;
    bool visible;
};

class VntAirspace : public BtkObject
{
public:
    static constexpr int classCount = 18;
    // Characters of one line; a longer line is skipped.
    static constexpr size_t maxLineLength = 65536;
    // Class indices: 0 areas of information only (FIR, FIS), then A B C D E G P Q R W CTR
    // TIA TIZ F TMZ RMZ, and a class word nobody knows (drawn, and never taken as harmless).
    enum Class { OTHER = 0, A, B, C, D, E, G, P, Q, R, W, CTR, TIA, TIZ, F, TMZ, RMZ, UNKNOWN };

    VntAirspace();
    ~VntAirspace() override;

    // Adds the items of one OpenAir file; false only when it cannot be opened.
    bool readOpenAir(const std::string& path);
    // Reads every file of `sceneryFolder`/airspace/ whose name holds ".txt", in listing
    // order; true when at least one was read.
    bool loadScenery(const std::string& sceneryFolder);

    // The item containing the point with the highest lookup rank; among equal ranks the
    // first read. Visibility does not matter.
    bool findAt(double latitude, double longitude, BtkRefPtr<VntAirspaceItem>& item) const;
    bool contains(double latitude, double longitude) const;

    // Draws every item whose class is visible.
    void draw(VntAirspacePainter& painter);
    // The same into the current GL context (map frame, x = longitude, y = latitude); lives
    // in vt_navdata_draw, so that the server's navigation library stays free of GL.
    void draw();

    const VntAirspaceClass& classStyle(int index) const { return classes_[index]; }
    VntAirspaceClass& classStyle(int index) { return classes_[index]; }
    const std::vector<BtkRefPtr<VntAirspaceItem>>& items() const { return items_; }

    // The class of an "AC" word: a single letter, a word starting CTR, TIA, TIZ, TMZ or RMZ,
    // or a word of the table read whole (GP, GSEC, FFVL); false (and UNKNOWN) for any other.
    static bool classOf(const std::string& word, int& classIndex);
    // The class of an "AY" type word (upper case), by the whole word: false (and UNKNOWN)
    // for a word not in the table.
    static bool typeClassOf(const std::string& word, int& classIndex);
    // Order of the point lookup: the original classes by their index, then F, TMZ and RMZ
    // above "other" only, and an unknown class above the classes A to G.
    static int lookupRank(int classIndex);

private:
    struct ReadState;
    void readLine(const std::string& line, ReadState& state);
    VntAirspaceItem* itemFor(ReadState& state);
    void applyPendingStyle(VntAirspaceGeometry& geometry) const;
    void readStyle(const std::string& record, const std::string& rest, ReadState& state);
    void readPoint(const std::vector<std::string>& tokens, const std::string& line, ReadState& state);
    void readCircle(const std::vector<std::string>& tokens, const std::string& line, ReadState& state);
    void readArc(const std::string& record, const std::string& line, ReadState& state);
    void readVariable(const std::string& line, ReadState& state);
    VntAirspacePolygon& polygonFor(ReadState& state);

    VntAirspaceClass classes_[classCount];
    std::vector<BtkRefPtr<VntAirspaceItem>> items_;
    double centerLat_ = 0; // degrees, set by "V X="
    double centerLon_ = 0;
    float pendingColor_[4] = {-1, -1, -1, 1};
    int pendingWidth_ = -1;
};

// An OpenAir coordinate, "52:30:00", "52:30:00S", "52:30.5" or "52:30.5s" (degrees,
// minutes, optional seconds; the last part may have decimals). A letter S or W, in either
// case, negates.
bool parseOpenAirCoordinate(const std::string& token, double& degrees);
// A limit text in feet: "FL65" or "FL 65" (6500), "3500ft", "1000ft AGL", "1500 m"
// (converted), "GND", "UNLTD". False, with reference NONE and value 0, for a text
// without a number ("NOTAM", "Ask on 122.8").
bool parseOpenAirAltitude(const std::string& text, float& value, int& reference);
