// One cell of the airmass quadtree: a latitude/longitude cell that either has up to four
// children (created lazily by insertions) or, at the deepest level, lists the items whose
// boxes overlap it. A parent owns its children; items are not owned (their lists are).
#pragma once

#include "base/BtkObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class VntAirmassTree;
class VntSpatialItem;

class VntQuadTile : public BtkObject
{
public:
    // The root over the tree's area.
    explicit VntQuadTile(VntAirmassTree* tree);
    // A child in quadrant q (bit 0 east half, bit 1 north half); enters its parent's slot.
    VntQuadTile(VntQuadTile* parent, int q);
    ~VntQuadTile() override;
    VntQuadTile(const VntQuadTile&) = delete;
    VntQuadTile& operator=(const VntQuadTile&) = delete;

    // Adds the item to every leaf its box overlaps, creating the missing children of every
    // tile on the way.
    void insert(VntSpatialItem* item);
    // Removes the item from every leaf its box overlaps; a leaf below the root that ends up
    // empty is deleted (a later insertion recreates it). The root always stays.
    void remove(VntSpatialItem* item);
    // Appends the items at the point (edges included) whose kind shares a bit with the mask,
    // in the leaf's order. Only the entries listed in the point's cell of the leaf are tested.
    void query(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const;
    // The same at an altitude, leaving out the entries that cannot hold the point at that
    // altitude (VntSpatialItem::reachAltitudes). A NaN altitude leaves out nothing.
    void queryAt(double latitude, double longitude, double altitude, int32_t kindMask,
                 std::vector<VntSpatialItem*>& out) const;
    // Whether queryAt left out an entry of the kinds whose box holds the point.
    bool leftOutHolds(double latitude, double longitude, double altitude, int32_t kindMask) const;
    // The same, testing every entry of the leaf (the reference the cells are checked against).
    void queryWholeLeaf(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const;

    // Counts every insertion, removal and deleted tile of any tree: what was learnt of a
    // tree's items holds while it stays the same.
    static uint64_t changeCount() { return changes_.load(std::memory_order_relaxed); }

    // The whole metres above -2000 m at or below (floor) or at or above (ceiling) an
    // altitude, clamped to 0..65535 (a NaN ceiling is 65535): the rounding of the cells'
    // altitude bands. Monotonic, so comparing them keeps a band's altitudes.
    // By conversion, which truncates: the same as std::floor and std::ceil in the range
    // kept, and no library call on the query's path.
    static uint16_t bandFloor(double altitude)
    {
        const double metres = altitude - kAltitudeBase;
        return !(metres > 0.0) ? 0 : metres >= 65535.0 ? 65535 : uint16_t(metres);
    }
    static uint16_t bandCeiling(double altitude)
    {
        const double metres = altitude - kAltitudeBase;
        if (!(metres <= 65534.0))
            return 65535; // NaN: every altitude
        if (!(metres > 0.0))
            return 0;
        const uint16_t whole = uint16_t(metres);
        return uint16_t(whole + (double(whole) < metres));
    }

    bool isLeaf() const { return leaf_; }
    bool contains(double latitude, double longitude) const
    {
        return latitude >= south && latitude <= north && longitude >= west && longitude <= east;
    }

    int32_t quadrant = 0;
    double south = 0, west = 0, north = 0, east = 0; // degrees
    VntQuadTile* parent = nullptr; // not owned
    VntQuadTile* children[4] = {nullptr, nullptr, nullptr, nullptr}; // owned
    VntAirmassTree* tree = nullptr;
    int32_t level = 0;

    // A leaf's entry: the item with a copy of its box and kind, which never change once the
    // item is built, so that a query scans one contiguous list instead of chasing pointers.
    struct Entry
    {
        double minLatitude, minLongitude, maxLatitude, maxLongitude;
        int32_t kind;
        VntSpatialItem* item;
        uint64_t order; // of the insertion: entries of any leaves sort into the leaves' order
    };
    std::vector<Entry> items; // leaves only

    // A leaf's box split into kCells x kCells cells, each listing (ascending) the entries
    // whose box meets it; rebuilt whenever the entries change.
    static constexpr int kCells = 16;

private:
    // The insertion with its order (the insertions counted so far).
    void insert(VntSpatialItem* item, uint64_t order);
    // True when this leaf is now empty and its parent should delete it.
    bool removeFromLeaf(VntSpatialItem* item);
    const VntQuadTile* leafAt(double latitude, double longitude) const;
    static void changed() { changes_.fetch_add(1, std::memory_order_relaxed); }
    static std::atomic<uint64_t> changes_;
    static std::atomic<uint64_t> insertions_;
    // Brings the cell lists up to date after `removed` (an index the entries had, or -1) was
    // erased and the entries from firstNew on were added.
    void indexCells(long removed, size_t firstNew);
    // The cell row (column) of a latitude (longitude), clamped to the leaf.
    int cellRow(double latitude) const;
    int cellColumn(double longitude) const;
    void setShape();

    // An entry listed in a cell, with the altitudes between which its item can hold a point
    // of the cell: a leaning column passes most cells of its box at a few hundred metres
    // only. Kept to 8 bytes, since a query reads one cell's list at random and every list
    // should stay in the cache: the altitudes are whole metres above kAltitudeBase, rounded
    // outwards and clamped to 0..65535 (an altitude below or above that range meets every
    // band that reaches there, which only keeps more), and the item's kind and box are read
    // from the item itself only within the band.
    struct Member
    {
        uint16_t lowest, highest; // m above kAltitudeBase
        uint32_t entry;           // index into items
    };
    static constexpr double kAltitudeBase = -2000.0; // m
    // The cell's members, in order, and its leaf; null when the point has no leaf.
    const Member* cellMembers(double latitude, double longitude, const Member*& end,
                              const VntQuadTile** leaf = nullptr) const;

    bool leaf_ = false; // at the tree's deepest level, which is fixed with the tree
    double rowScale_ = 0, columnScale_ = 0; // cells per degree of latitude and longitude
    double midLatitude_ = 0, midLongitude_ = 0; // where the children meet
    std::vector<uint32_t> cellStart_; // kCells * kCells + 1 offsets into cellMembers_
    std::vector<Member> cellMembers_;
    std::vector<VntSpatialItem*> itemPointers_; // items' items, packed
    // Per cell, the entries whose box meets it but whose item holds no point of it.
    std::vector<uint32_t> outStart_;
    std::vector<uint32_t> outEntries_;
};
