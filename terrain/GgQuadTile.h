// Inner tile of the terrain quadtree: draws its square from the grid's own vertices as
// one triangle fan whose edges follow the active edge midpoints, and has up to four
// children (quad tiles, or TIN tiles at the last quad level) created on demand.
#pragma once

#include "terrain/GgTile.h"

#include <vector>

class GgQuadTile : public GgTile
{
public:
    GgQuadTile(GgTerrain* terrain, GgQuadTile* parent, int index);
    ~GgQuadTile() override;

    bool canDelete() override;
    void updateLod(GngCamera* camera, const GngMatrix& modelview, float lodScale) override;
    bool isVisible(GngCamera* camera, const GngMatrix& modelview, float lodScale) override;
    bool query(double lat, double lon, GgTerrainQuery& query) override;
    GgTile* findLeaf(double lat, double lon) override;
    GgTile* findAtResolution(double lat, double lon, float maxError) override;
    void cancelRequests() override;
    void cleanup(uint32_t timeLimit) override;
    void render(GngCamera* camera, const GngMatrix& modelview) override;
    void testShadow(GgShadowObject* object, uint32_t visibility, int& count) override;
    void drawMap(double latMin, double lonMin, double latMax, double lonMax, int width, int height) override;

    // Makes child i (a quad tile above level L - 2, else a TIN tile when the area has tile
    // files, else nothing) and puts it into slot i.
    GgTile* createChild(int i);
    // The child in slot i, created first when the slot is empty and the level allows one.
    GgTile* getChild(int i);
    GgTile* child(int i) const { return children[i].get(); }
    // Releases the whole subtree, leaves first (the area's destruction).
    void releaseSubtree();

    // Grid vertex indices of the fan for the current flags (centre first); empty when the
    // children cover the square. At most 10 vertices.
    std::vector<int> buildFan() const;

    int centreVertex() const { return (corners[0] + corners[3]) >> 1; }

    BtkRefPtr<GgTile> children[4];
    // Bits 0-3: edge midpoints 0-2, 0-1, 1-3, 2-3 active; bits 4-7: child 0-3 draws.
    uint8_t flags = 0;

private:
    friend class GgTile;
    // Draws the fan (positions relative to the area origin) translated to the render origin.
    void drawFan(const std::vector<float>& positions, size_t count) const;
};
