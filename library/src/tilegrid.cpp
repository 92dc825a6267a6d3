/*
 * Files boxes, and the routes that read the ground near them, under square tiles, so that a
 * changed area can be turned into the routes whose reads touched it. Boxes and routes get slot ids
 * that are reused, and the tile lists name them by id. Tiles near the boxes sit in one dense array
 * and the rest in a map; a look-up asks the array first, so a tile must never be in both. A
 * route's entry counts only while its epoch equals its slot's: releasing a slot raises the epoch,
 * and later walks sweep the lapsed entries out. Sleeping routes keep their entries but are not
 * reported.
 */
#include "tilegrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <string>

namespace libQuend {

namespace {

// Removes the first match by moving the last value into its place, so the order is not kept:
// taking 4 from {4, 7, 9} leaves {9, 7}. A value that is absent changes nothing.
void eraseValue(std::vector<int>& list, int value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

} // namespace

bool TileGrid::isHuge(const Rect& rect)
{
    // Widened to 64 bits before subtracting, so that tile indices far apart cannot overflow an
    // int.
    const std::int64_t columns = std::int64_t(tileOf(rect.right())) - tileOf(rect.left()) + 1;
    const std::int64_t rows = std::int64_t(tileOf(rect.bottom())) - tileOf(rect.top()) + 1;
    return columns * rows > MaxTilesPerBox;
}

// Both ends are inclusive, so a rect within a single tile still visits that tile. The work grows
// with the area; callers sort out huge rects first.
template <typename Visit>
void TileGrid::forEachTile(const Rect& rect, Visit visit)
{
    const int x0 = tileOf(rect.left()), x1 = tileOf(rect.right());
    const int y0 = tileOf(rect.top()), y1 = tileOf(rect.bottom());
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx)
            visit(keyOf(tx, ty));
}

namespace {

// Equal corner tiles mean that forEachTile would visit the same keys for both rects, so no tile
// list has to change.
bool sameTiles(const Rect& a, const Rect& b)
{
    return TileGrid::tileOf(a.left()) == TileGrid::tileOf(b.left()) && TileGrid::tileOf(a.right()) == TileGrid::tileOf(b.right())
        && TileGrid::tileOf(a.top()) == TileGrid::tileOf(b.top())
        && TileGrid::tileOf(a.bottom()) == TileGrid::tileOf(b.bottom());
}

int tileX(TileGrid::Key key)
{
    // The column is the upper half of the key, the row the lower. Each half is a 32-bit pattern,
    // so 0xFFFFFFFF comes back as tile -1.
    return static_cast<int>(static_cast<std::uint32_t>(key >> 32));
}

int tileY(TileGrid::Key key)
{
    return static_cast<int>(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
}

} // namespace

// The array is read without a lock, the map under a shared one. The lock ends with the look-up, so
// the returned pointer holds only until that tile is erased or coverDensely rebuilds the array.
const TileGrid::Tile* TileGrid::findTile(Key key) const
{
    const int cx = tileX(key) - m_denseX, cy = tileY(key) - m_denseY;
    if (cx >= 0 && cy >= 0 && cx < m_denseWidth && cy < m_denseHeight)
        return &m_dense[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_denseWidth) + static_cast<std::size_t>(cx)];
    std::shared_lock<std::shared_mutex> lock(m_tilesLock);
    auto it = m_tiles.find(key);
    return it == m_tiles.end() ? nullptr : &it->second;
}

TileGrid::Tile* TileGrid::findTile(Key key)
{
    return const_cast<Tile*>(static_cast<const TileGrid*>(this)->findTile(key));
}

TileGrid::Tile& TileGrid::tileAt(Key key)
{
    if (Tile* t = findTile(key))
        return *t;
    // findTile has let go of its shared lock by now, which matters because a shared_mutex cannot
    // be upgraded. If another thread added the tile in between, the subscript finds that one
    // instead of making a second.
    std::unique_lock<std::shared_mutex> lock(m_tilesLock);
    return m_tiles[key];
}

// During a hold, emptied map tiles stay and only a flag is set. Ending the hold sweeps the map
// once, and only if the flag was set, so a run of removals does not erase tiles that may soon be
// filled again.
void TileGrid::holdEmptyTiles(bool hold)
{
    m_holdEmptyTiles = hold;
    if (hold || !m_emptyTilesHeld)
        return;
    m_emptyTilesHeld = false;
    for (auto it = m_tiles.begin(); it != m_tiles.end();)
        it = it->second.boxes.empty() && it->second.readers.empty() ? m_tiles.erase(it) : std::next(it);
}

// Grows the dense array to take in the rect, or leaves it as it is when that would pass
// MaxDenseTiles. A rebuild moves every tile, so no Tile pointer may be kept across this call.
void TileGrid::coverDensely(const Rect& rect)
{
    const int x0 = tileOf(rect.left()), x1 = tileOf(rect.right());
    const int y0 = tileOf(rect.top()), y1 = tileOf(rect.bottom());
    if (m_denseWidth > 0 && x0 >= m_denseX && y0 >= m_denseY && x1 < m_denseX + m_denseWidth && y1 < m_denseY + m_denseHeight)
        return;
    // Each rebuild copies the whole array, so a side that must grow grows by half the
    // array's extent at least: boxes added along a row cost a bounded number of copies
    // each, not one copy every few boxes.
    constexpr int Spare = 16;
    // Fills in the new inclusive bounds for the given spare and returns how many tiles they hold.
    // With columns 0 to 40 held and a rect over columns 38 to 45, the spare is 20: the left side
    // stays at 0 and the right side goes to 45 + 20 = 65.
    const auto extent = [&](std::int64_t spareX, std::int64_t spareY, std::int64_t bounds[4]) {
        bounds[0] = std::int64_t(x0) - spareX, bounds[1] = std::int64_t(y0) - spareY;
        bounds[2] = std::int64_t(x1) + spareX, bounds[3] = std::int64_t(y1) + spareY;
        if (m_denseWidth > 0) {
            // Only a side the area reaches past moves.
            bounds[0] = x0 >= m_denseX ? m_denseX : bounds[0];
            bounds[1] = y0 >= m_denseY ? m_denseY : bounds[1];
            bounds[2] = x1 < m_denseX + m_denseWidth ? m_denseX + m_denseWidth - 1 : bounds[2];
            bounds[3] = y1 < m_denseY + m_denseHeight ? m_denseY + m_denseHeight - 1 : bounds[3];
        }
        return (bounds[2] - bounds[0] + 1) * (bounds[3] - bounds[1] + 1);
    };
    std::int64_t bounds[4];
    // With no array yet the spare is 16 each way, so a first box on one tile asks for 33 by 33
    // tiles.
    std::int64_t spareX = std::max<std::int64_t>(Spare, m_denseWidth / 2);
    std::int64_t spareY = std::max<std::int64_t>(Spare, m_denseHeight / 2);
    // Near the size limit the spare halves until it fits, so the last rebuilds stay few.
    while (extent(spareX, spareY, bounds) > MaxDenseTiles) {
        // Even the smallest spare does not fit: the array stays unchanged, and tiles outside it
        // are kept in the map.
        if (spareX == Spare && spareY == Spare)
            return;
        // The spare never falls below the minimum: 50 goes to 25, then to 16.
        spareX = std::max<std::int64_t>(Spare, spareX / 2);
        spareY = std::max<std::int64_t>(Spare, spareY / 2);
    }
    const std::int64_t nx0 = bounds[0], ny0 = bounds[1], nx1 = bounds[2], ny1 = bounds[3];
    std::vector<Tile> dense(static_cast<std::size_t>((nx1 - nx0 + 1) * (ny1 - ny0 + 1)));
    const int width = static_cast<int>(nx1 - nx0 + 1);
    // Takes absolute tile coordinates. The new bounds contain the old ones, so every old tile has
    // a slot here.
    const auto slot = [&](int tx, int ty) -> Tile& {
        return dense[static_cast<std::size_t>(ty - ny0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(tx - nx0)];
    };
    for (int cy = 0; cy < m_denseHeight; ++cy)
        for (int cx = 0; cx < m_denseWidth; ++cx)
            slot(m_denseX + cx, m_denseY + cy) = std::move(m_dense[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_denseWidth) + static_cast<std::size_t>(cx)]);
    // Map tiles that now fall inside the array have to move, since findTile would no longer reach
    // them in the map and their boxes and readers would be lost. Their keys may stay in a reader's
    // sparse list, as dropReader asks the array first.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        const int tx = tileX(it->first), ty = tileY(it->first);
        if (tx >= nx0 && tx <= nx1 && ty >= ny0 && ty <= ny1) {
            slot(tx, ty) = std::move(it->second);
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    m_dense.swap(dense);
    m_denseX = static_cast<int>(nx0);
    m_denseY = static_cast<int>(ny0);
    m_denseWidth = width;
    m_denseHeight = static_cast<int>(ny1 - ny0 + 1);
}

// The choice between the huge list and the tiles is stored in the box, so that unplaceBox undoes
// the same one.
void TileGrid::placeBox(int id)
{
    Box& box = m_boxes[static_cast<std::size_t>(id)];
    box.huge = isHuge(box.rect);
    if (box.huge) {
        m_huge.push_back(id);
        return;
    }
    // Comes before the tiles are filled, so that they land in the array where it can grow. Where
    // it cannot, tileAt falls back to the map.
    coverDensely(box.rect);
    forEachTile(box.rect, [&](Key key) { tileAt(key).boxes.push_back(id); });
}

// Finds the tiles through the stored rect, so it must run before that rect is overwritten.
void TileGrid::unplaceBox(int id)
{
    Box& box = m_boxes[static_cast<std::size_t>(id)];
    if (box.huge) {
        eraseValue(m_huge, id);
        return;
    }
    forEachTile(box.rect, [&](Key key) {
        if (Tile* t = findTile(key)) {
            eraseValue(t->boxes, id);
            dropTileIfEmpty(key);
        }
    });
}

// Only map tiles are dropped; the dense array keeps its slots.
void TileGrid::dropTileIfEmpty(Key key)
{
    // The flag is set without checking that the tile is empty or in the map; the sweep in
    // holdEmptyTiles tests each tile itself.
    if (m_holdEmptyTiles) {
        m_emptyTilesHeld = true;
        return;
    }
    // The key of a dense tile is not found here, because coverDensely takes such tiles out of the
    // map.
    auto it = m_tiles.find(key);
    if (it != m_tiles.end() && it->second.boxes.empty() && it->second.readers.empty())
        m_tiles.erase(it);
}

// Unlike findTile, gives null for a map tile, which tells addReader and dropReader where the tile
// lives.
TileGrid::Tile* TileGrid::denseTile(Key key)
{
    const int cx = tileX(key) - m_denseX, cy = tileY(key) - m_denseY;
    if (cx >= 0 && cy >= 0 && cx < m_denseWidth && cy < m_denseHeight)
        return &m_dense[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_denseWidth) + static_cast<std::size_t>(cx)];
    return nullptr;
}

void TileGrid::addReader(Key key, int id)
{
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    Tile* tile = denseTile(key);
    const bool sparse = !tile;
    if (sparse) {
        std::unique_lock<std::shared_mutex> lock(m_tilesLock);
        tile = &m_tiles[key];
    }
    std::vector<ReadEntry>& list = tile->readers;
    // A tile read twice by one computation: its entries come in one go, so the last is it.
    if (!list.empty() && list.back().reader == id && list.back().epoch == reader.epoch)
        return;
    // Only map tiles are remembered: release takes their entries out one by one, while those in
    // dense tiles lapse with the epoch.
    if (sparse)
        reader.sparse.push_back(key);
    // Lapsed entries are cleared only when the next push would reallocate. If any go, the list
    // keeps its capacity; otherwise it asks for 3 entries from 0, 7 from 3 and 13 from 7.
    if (list.size() == list.capacity()) {
        list.erase(std::remove_if(list.begin(), list.end(), [this](const ReadEntry& e) { return !isLive(e); }), list.end());
        // Grows by half, to sizes that fill the allocator's 16-byte steps after its 8-byte
        // header: tens of thousands of such lists live at once.
        if (list.size() == list.capacity())
            list.reserve((list.size() + list.size() / 2 + 2) / 2 * 2 + 1);
    }
    list.push_back(ReadEntry{id, reader.epoch});
}

void TileGrid::dropReader(Key key, int id)
{
    Tile* tile = denseTile(key);
    // Stays at the end for a dense tile, so the clean-up at the bottom passes it by and the array
    // keeps its slot.
    auto mapped = m_tiles.end();
    if (!tile) {
        mapped = m_tiles.find(key);
        if (mapped == m_tiles.end())
            return;
        tile = &mapped->second;
    }
    std::vector<ReadEntry>& list = tile->readers;
    const std::uint32_t epoch = m_readers[static_cast<std::size_t>(id)].epoch;
    // Matches on the current epoch too, so release has to call this before it raises the epoch.
    auto it = std::find_if(list.begin(), list.end(), [&](const ReadEntry& e) { return e.reader == id && e.epoch == epoch; });
    if (it != list.end())
        list.erase(it);
    if (mapped != m_tiles.end() && mapped->second.boxes.empty() && mapped->second.readers.empty()) {
        if (m_holdEmptyTiles)
            m_emptyTilesHeld = true;
        else
            m_tiles.erase(mapped);
    }
}

void TileGrid::setBox(const void* owner, const Rect& rect)
{
    int id = m_boxIds.find(owner);
    if (id >= 0) {
        Box& box = m_boxes[static_cast<std::size_t>(id)];
        // A box moved within the tiles it stands on (most moves of a few units) stays in their lists.
        if (!box.huge && !isHuge(rect) && sameTiles(box.rect, rect)) {
            box.rect = rect;
            return;
        }
        // The slot still holds the old rect here, which unplaceBox needs to find the lists the box
        // is in.
        unplaceBox(id);
    } else {
        if (m_freeBoxes.empty()) {
            id = static_cast<int>(m_boxes.size());
            m_boxes.emplace_back();
        } else {
            id = m_freeBoxes.back();
            m_freeBoxes.pop_back();
        }
        m_boxIds.insert(owner, id);
    }
    m_boxes[static_cast<std::size_t>(id)].rect = rect;
    m_boxes[static_cast<std::size_t>(id)].owner = owner;
    placeBox(id);
}

void TileGrid::removeBox(const void* owner)
{
    const int id = m_boxIds.find(owner);
    if (id < 0)
        return;
    unplaceBox(id);
    // Clears the owner as well, by which dump tells a free slot from a box.
    m_boxes[static_cast<std::size_t>(id)] = Box{};
    m_freeBoxes.push_back(id);
    m_boxIds.erase(owner);
}

// Empties the slot but leaves the route's id registered: setReads fills the same slot again, and
// forgetReads gives it up.
void TileGrid::release(int id)
{
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    if (reader.everywhere)
        eraseValue(m_everywhere, id);
    if (reader.asleep)
        --m_asleepCount;
    for (Key key : reader.sparse)
        dropReader(key, id);
    // Every entry of the slot in the dense tiles stops counting at once (the count comes
    // round only after four billion registrations of one slot).
    const std::uint32_t epoch = reader.epoch + 1;
    // The epoch is carried over the reset. Were it to start afresh, old entries in the dense tiles
    // could match it and count again.
    reader = Reader{};
    reader.epoch = epoch;
}

// Replaces whatever the route had registered before; nothing is merged with the earlier tiles.
void TileGrid::setReads(const void* route, const Key* tiles, std::size_t count, bool everywhere)
{
    int id = m_readerIds.find(route);
    if (id >= 0) {
        release(id);
    } else if (m_freeReaders.empty()) {
        id = static_cast<int>(m_readers.size());
        m_readers.emplace_back();
        m_readerIds.insert(route, id);
    } else {
        id = m_freeReaders.back();
        m_freeReaders.pop_back();
        m_readerIds.insert(route, id);
    }
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    reader.owner = route;
    // A new serial for each registration, so readSerialOf shows that a route was registered again
    // even with the same tiles.
    reader.serial = ++m_readSerial;
    reader.everywhere = everywhere;
    // The number awake can rise only here and in wake, so the peak is updated in these two places.
    m_mostAwake = std::max(m_mostAwake, m_readerIds.size() - m_asleepCount);
    // Such a route gets no tile entries; collectReaders reports it from m_everywhere for whatever
    // area is asked.
    if (everywhere) {
        m_everywhere.push_back(id);
        return;
    }
    for (const Key* key = tiles; key != tiles + count; ++key)
        addReader(*key, id);
}

// The route keeps its slot and tile entries, so waking it costs no new registration. A second call
// while it is asleep keeps the first polyline.
bool TileGrid::sleep(const void* route, const std::vector<Point>& polyline)
{
    const int id = m_readerIds.find(route);
    if (id < 0)
        return false;
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    if (!reader.asleep) {
        reader.asleep = true;
        reader.asleepFor = polyline;
        ++m_asleepCount;
    }
    return true;
}

bool TileGrid::sleepsWith(const void* route, const Point* polyline, std::size_t count) const
{
    const int id = m_readerIds.find(route);
    if (id < 0)
        return false;
    const Reader& reader = m_readers[static_cast<std::size_t>(id)];
    // The form of std::equal with both ends compares the lengths too, so a mere prefix does not
    // match.
    return reader.asleep && std::equal(reader.asleepFor.begin(), reader.asleepFor.end(), polyline, polyline + count);
}

// Succeeds only with the very polyline the route went to sleep with. Otherwise the route stays
// asleep with its reads untouched.
bool TileGrid::wake(const void* route, const std::vector<Point>& polyline)
{
    const int id = m_readerIds.find(route);
    if (id < 0)
        return false;
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    if (!reader.asleep || reader.asleepFor != polyline)
        return false;
    reader.asleep = false;
    reader.asleepFor.clear();
    --m_asleepCount;
    m_mostAwake = std::max(m_mostAwake, m_readerIds.size() - m_asleepCount);
    return true;
}

// Each route goes through release, which lowers m_asleepCount, so the count ends at zero.
void TileGrid::forgetAsleep()
{
    std::vector<const void*> asleep;
    for (const Reader& reader : m_readers) {
        if (reader.asleep)
            asleep.push_back(reader.owner);
    }
    for (const void* route : asleep)
        forgetReads(route);
}

std::uint64_t TileGrid::readSerialOf(const void* route) const
{
    const int id = m_readerIds.find(route);
    return id < 0 ? 0 : m_readers[static_cast<std::size_t>(id)].serial;
}

// A sleeping route is still registered, yet the answer for it is false.
bool TileGrid::isReader(const void* route) const
{
    const int id = m_readerIds.find(route);
    return id >= 0 && !m_readers[static_cast<std::size_t>(id)].asleep;
}

void TileGrid::forgetReads(const void* route)
{
    const int id = m_readerIds.find(route);
    if (id < 0)
        return;
    release(id);
    // The freed slot keeps its raised epoch, so the next route to use it does not inherit entries
    // left in dense tiles.
    m_freeReaders.push_back(id);
    m_readerIds.erase(route);
}

void TileGrid::collectReaders(const Rect& area, std::vector<const void*>& out)
{
    collectReaders(&area, 1, out);
}

void TileGrid::collectReaders(const std::vector<Rect>& areas, std::vector<const void*>& out)
{
    collectReaders(areas.data(), areas.size(), out);
}

// Appends to `out` without clearing it, and names a route at most once per call. Although it is a
// query, it changes the marks and the reader lists.
void TileGrid::collectReaders(const Rect* areas, std::size_t count, std::vector<const void*>& out)
{
    // Every route asleep (a whole model deleted): no tile need be walked.
    if (m_readerIds.size() == m_asleepCount || count == 0)
        return;
    const auto beyondTiles = [](const Rect& area) {
        // The sum is not finite if any one of the four values is not. Such an area cannot be
        // walked by tiles, so every route awake is reported instead.
        return isHuge(area) || !std::isfinite(area.x + area.y + area.width + area.height);
    };
    if (std::any_of(areas, areas + count, beyondTiles)) {
        // A slot with an owner is registered.
        for (const Reader& reader : m_readers) {
            if (reader.owner && !reader.asleep)
                out.push_back(reader.owner);
        }
        return;
    }
    // A new mark value per call saves clearing the marks each time. When the counter wraps to 0
    // they are all cleared once, so that no old mark can equal a new one.
    if (++m_mark == 0) {
        for (Reader& r : m_readers)
            r.mark = 0;
        m_mark = 1;
    }
    for (int id : m_everywhere) {
        if (!m_readers[static_cast<std::size_t>(id)].asleep)
            out.push_back(m_readers[static_cast<std::size_t>(id)].owner);
    }
    // One mark over all the areas: a route that read near many of them is met once.
    for (const Rect* area = areas; area != areas + count; ++area) {
        forEachTile(*area, [&](Key key) {
            // Looks the tile up without creating it, so asking about empty ground adds nothing to
            // the map.
            Tile* t = findTile(key);
            if (!t)
                return;
            // Entries that no longer count go on the way.
            auto kept = t->readers.begin();
            // Compacts the list in place: `kept` never passes the entry being read. Of live,
            // lapsed, live, the third moves to second place and one entry is cut from the tail.
            // Entries of sleeping or already met routes are kept, since they still count.
            for (const ReadEntry& entry : t->readers) {
                Reader& reader = m_readers[static_cast<std::size_t>(entry.reader)];
                if (reader.epoch != entry.epoch)
                    continue;
                *kept++ = entry;
                if (reader.mark == m_mark || reader.asleep)
                    continue;
                reader.mark = m_mark;
                out.push_back(reader.owner);
            }
            t->readers.erase(kept, t->readers.end());
        });
    }
}

// The range shown takes in the origin, the given size and every finite box. A negative or
// non-finite size counts as 0.
void TileGrid::dump(std::ostream& out, float width, float height) const
{
    float x0 = 0.0f, y0 = 0.0f;
    float x1 = std::isfinite(width) ? std::max(width, 0.0f) : 0.0f;
    float y1 = std::isfinite(height) ? std::max(height, 0.0f) : 0.0f;
    for (const Box& box : m_boxes) {
        const Rect& r = box.rect;
        // Free slots have no owner. One infinite coordinate would stretch the range for all the
        // others, so such boxes are left out of it.
        if (!box.owner || !std::isfinite(r.x + r.y + r.width + r.height))
            continue;
        x0 = std::min(x0, r.left()), y0 = std::min(y0, r.top());
        x1 = std::max(x1, r.right()), y1 = std::max(y1, r.bottom());
    }
    const int tx0 = tileOf(x0), ty0 = tileOf(y0);
    const int columns = tileOf(x1) - tx0 + 1, rows = tileOf(y1) - ty0 + 1;
    // Past the limit only the top left part is drawn, while the header line still gives the full
    // range.
    const int shownColumns = std::min(columns, MaxDumpTiles), shownRows = std::min(rows, MaxDumpTiles);
    out << "router tiles of " << TileSize << " units: columns " << tx0 << ".." << tx0 + columns - 1
        << ", rows " << ty0 << ".." << ty0 + rows - 1 << "; " << m_boxIds.size() << " boxes ("
        << m_huge.size() << " too big for tiles), " << m_readerIds.size() - asleepCount() << " routes\n";
    if (shownColumns < columns || shownRows < rows)
        out << "showing the first " << shownColumns << " columns and " << shownRows << " rows\n";
    out << "'#' box, '.' free and read by no route, '1'-'9' free and read by that many routes, "
           "'*' by ten or more\n";
    for (int r = 0; r < shownRows; ++r) {
        std::string line(static_cast<std::size_t>(shownColumns), '.');
        for (int c = 0; c < shownColumns; ++c) {
            const Tile* t = tile(tx0 + c, ty0 + r);
            if (!t)
                continue;
            char& ch = line[static_cast<std::size_t>(c)];
            // The list may still hold lapsed entries and sleeping routes, so its size would count
            // too many.
            const auto awake = std::count_if(t->readers.begin(), t->readers.end(), [this](const ReadEntry& e) {
                return isLive(e) && !m_readers[static_cast<std::size_t>(e.reader)].asleep;
            });
            // A box hides the count of its tile. The digit is reached only for 1 to 9 readers, so
            // it stays one character.
            if (!t->boxes.empty())
                ch = '#';
            else if (awake >= 10)
                ch = '*';
            else if (awake > 0)
                ch = static_cast<char>('0' + awake);
        }
        out << line << '\n';
    }
}

} // namespace libQuend
