#pragma once

#include "ownerids.h"

#include "libQuend/point.h"
#include "libQuend/rect.h"

#include <cstdint>
#include <ostream>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace libQuend {

/// The router's working structure: the plane cut into square tiles of TileSize units. Each
/// tile lists the boxes that touch it and the routes whose computation looked at it. A route
/// depends on nothing but its ends and what it read through its tiles, so a box change
/// reaches exactly the routes that read a tile under the box's old or new area.
///
/// Boxes and routes are named by opaque owner pointers (a function, a flow) that the grid
/// never dereferences.
class TileGrid
{
public:
    static constexpr float TileSize = 40.0f;
    /// A box covering more tiles than this is kept in a list that every query looks at.
    static constexpr std::int64_t MaxTilesPerBox = 4096;
    /// Most tiles held in the dense array.
    static constexpr std::int64_t MaxDenseTiles = std::int64_t(1) << 21;

    using Key = std::uint64_t;
    static constexpr int TileLimit = 1 << 29;
    static constexpr float TileLimitUnits = TileSize * static_cast<float>(TileLimit);

    /// A route in a tile's reader list, as of one registration: entries of an older one
    /// (the route read again, or left) no longer count and go the next time the list is
    /// walked or grows, so dropping a route's reads touches none of its tiles.
    struct ReadEntry
    {
        int reader = 0;
        std::uint32_t epoch = 0;
    };
    struct Tile
    {
        std::vector<int> boxes;
        std::vector<ReadEntry> readers;
    };

    static int tileOf(float v)
    {
        // NaN goes to tile 0; far coordinates are held at the edge of the tile range.
        if (!(v > -TileLimitUnits))
            return v == v ? -TileLimit : 0;
        if (v >= TileLimitUnits)
            return TileLimit;
        const float t = v / TileSize;
        const int i = static_cast<int>(t);
        return static_cast<float>(i) > t ? i - 1 : i;
    }
    static Key keyOf(int tx, int ty)
    {
        return (static_cast<Key>(static_cast<std::uint32_t>(tx)) << 32) | static_cast<std::uint32_t>(ty);
    }

    /// Adds the box or moves it to a new rectangle.
    void setBox(const void* owner, const Rect& rect);
    void removeBox(const void* owner);
    std::size_t boxCount() const { return m_boxIds.size(); }
    const Rect& boxRect(int id) const { return m_boxes[static_cast<std::size_t>(id)].rect; }
    /// Boxes too big for the tiles; every query must look at them too.
    const std::vector<int>& hugeBoxes() const { return m_huge; }
    const Tile* tile(int tx, int ty) const
    {
        const int cx = tx - m_denseX, cy = ty - m_denseY;
        if (cx >= 0 && cy >= 0 && cx < m_denseWidth && cy < m_denseHeight)
            return &m_dense[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_denseWidth) + static_cast<std::size_t>(cx)];
        return findTile(keyOf(tx, ty));
    }

    /// While held, a tile left empty stays (threads computing routes may be reading it); when
    /// the hold ends, those go. Reading the tiles' boxes from other threads is safe meanwhile,
    /// as long as the boxes do not change: what a route read may still change here.
    void holdEmptyTiles(bool hold);

    /// Replaces what a route read: the tiles (any order, repeats allowed), or everything.
    void setReads(const void* route, const std::vector<Key>& tiles, bool everywhere = false)
    {
        setReads(route, tiles.data(), tiles.size(), everywhere);
    }
    void setReads(const void* route, const Key* tiles, std::size_t count, bool everywhere = false);
    void forgetReads(const void* route);
    /// An asleep route keeps its tiles, and the polyline they were read for, but no query
    /// finds it. False when the route reads nothing; one asleep already keeps its polyline.
    bool sleep(const void* route, const std::vector<Point>& polyline);
    /// Wakes the route when it sleeps with this polyline; false otherwise (setReads wakes it).
    bool sleepsWith(const void* route, const Point* polyline, std::size_t count) const;
    bool wake(const void* route, const std::vector<Point>& polyline);
    /// Forgets every asleep route.
    void forgetAsleep();
    bool isReader(const void* route) const;
    /// Grows with every setReads; a route's own is the value its last setReads gave it.
    std::uint64_t readSerial() const { return m_readSerial; }
    std::uint64_t readSerialOf(const void* route) const;
    std::size_t readerCount() const { return m_readerIds.size(); }
    std::size_t asleepCount() const { return m_asleepCount; }
    /// Most routes that were awake at once so far.
    std::size_t mostAwake() const { return m_mostAwake; }

    /// Every route that read a tile touching the area (all routes for an area beyond the
    /// tiles' reach); each once, appended to out.
    void collectReaders(const Rect& area, std::vector<const void*>& out);
    /// The same over several areas; a route that read under more than one still comes once.
    void collectReaders(const std::vector<Rect>& areas, std::vector<const void*>& out);

    /// Text picture of the tiles over the area (workspace and boxes), at most MaxDumpTiles
    /// tiles a side.
    void dump(std::ostream& out, float width, float height) const;
    static constexpr int MaxDumpTiles = 160;

private:
    struct Box
    {
        Rect rect;
        const void* owner = nullptr;
        bool huge = false;
    };
    struct Reader
    {
        const void* owner = nullptr;
        // Its entries in the tiles carry this; a new registration of the slot counts it up.
        std::uint32_t epoch = 0;
        std::uint32_t mark = 0;
        std::uint64_t serial = 0;
        bool everywhere = false;
        bool asleep = false;
        // Tiles outside the dense array it reads: their entries go at once, so that a map
        // tile nobody reads any more can go too.
        std::vector<Key> sparse;
        std::vector<Point> asleepFor;
    };

    static bool isHuge(const Rect& rect);
    void collectReaders(const Rect* areas, std::size_t count, std::vector<const void*>& out);
    Tile* findTile(Key key);
    const Tile* findTile(Key key) const;
    Tile& tileAt(Key key);
    // Widens the dense part of the grid to take in the area when that keeps it bounded.
    void coverDensely(const Rect& rect);
    template <typename Visit>
    static void forEachTile(const Rect& rect, Visit visit);
    void placeBox(int id);
    void unplaceBox(int id);
    void dropTileIfEmpty(Key key);
    Tile* denseTile(Key key);
    bool isLive(const ReadEntry& entry) const
    {
        return m_readers[static_cast<std::size_t>(entry.reader)].epoch == entry.epoch;
    }
    void addReader(Key key, int id);
    // Takes the route's entry off a tile (a map tile left empty goes).
    void dropReader(Key key, int id);
    // Ends the slot's registration: its entries stop counting, the slot stays its own.
    void release(int id);

    // Tiles over the boxes' area live in a dense array, the rest in a map.
    std::vector<Tile> m_dense;
    int m_denseX = 0, m_denseY = 0, m_denseWidth = 0, m_denseHeight = 0;
    std::unordered_map<Key, Tile> m_tiles;
    // Guards the map, which threads computing routes look tiles up in, against a tile added
    // meanwhile (a route reading outside the dense array).
    mutable std::shared_mutex m_tilesLock;
    bool m_holdEmptyTiles = false;
    bool m_emptyTilesHeld = false;
    std::vector<Box> m_boxes;
    std::vector<int> m_freeBoxes;
    OwnerIds m_boxIds;
    std::vector<int> m_huge;
    std::vector<Reader> m_readers;
    std::vector<int> m_freeReaders;
    OwnerIds m_readerIds;
    std::vector<int> m_everywhere;
    std::uint32_t m_mark = 0;
    std::size_t m_asleepCount = 0;
    std::size_t m_mostAwake = 0;
    std::uint64_t m_readSerial = 0;
};

} // namespace libQuend
