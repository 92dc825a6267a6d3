#include "tilegrid.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace libQuend {

namespace {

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
    const std::int64_t columns = std::int64_t(tileOf(rect.right())) - tileOf(rect.left()) + 1;
    const std::int64_t rows = std::int64_t(tileOf(rect.bottom())) - tileOf(rect.top()) + 1;
    return columns * rows > MaxTilesPerBox;
}

template <typename Visit>
void TileGrid::forEachTile(const Rect& rect, Visit visit)
{
    const int x0 = tileOf(rect.left()), x1 = tileOf(rect.right());
    const int y0 = tileOf(rect.top()), y1 = tileOf(rect.bottom());
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx)
            visit(keyOf(tx, ty));
}

const TileGrid::Tile* TileGrid::tile(int tx, int ty) const
{
    auto it = m_tiles.find(keyOf(tx, ty));
    return it == m_tiles.end() ? nullptr : &it->second;
}

void TileGrid::placeBox(int id)
{
    Box& box = m_boxes[static_cast<std::size_t>(id)];
    box.huge = isHuge(box.rect);
    if (box.huge) {
        m_huge.push_back(id);
        return;
    }
    forEachTile(box.rect, [&](Key key) { m_tiles[key].boxes.push_back(id); });
}

void TileGrid::unplaceBox(int id)
{
    Box& box = m_boxes[static_cast<std::size_t>(id)];
    if (box.huge) {
        eraseValue(m_huge, id);
        return;
    }
    forEachTile(box.rect, [&](Key key) {
        auto it = m_tiles.find(key);
        if (it == m_tiles.end())
            return;
        eraseValue(it->second.boxes, id);
        dropTileIfEmpty(key);
    });
}

void TileGrid::dropTileIfEmpty(Key key)
{
    auto it = m_tiles.find(key);
    if (it != m_tiles.end() && it->second.boxes.empty() && it->second.readers.empty())
        m_tiles.erase(it);
}

void TileGrid::setBox(const void* owner, const Rect& rect)
{
    auto found = m_boxIds.find(owner);
    int id;
    if (found != m_boxIds.end()) {
        id = found->second;
        unplaceBox(id);
    } else {
        if (m_freeBoxes.empty()) {
            id = static_cast<int>(m_boxes.size());
            m_boxes.emplace_back();
        } else {
            id = m_freeBoxes.back();
            m_freeBoxes.pop_back();
        }
        m_boxIds.emplace(owner, id);
    }
    m_boxes[static_cast<std::size_t>(id)].rect = rect;
    m_boxes[static_cast<std::size_t>(id)].owner = owner;
    placeBox(id);
}

void TileGrid::removeBox(const void* owner)
{
    auto found = m_boxIds.find(owner);
    if (found == m_boxIds.end())
        return;
    const int id = found->second;
    unplaceBox(id);
    m_boxes[static_cast<std::size_t>(id)] = Box{};
    m_freeBoxes.push_back(id);
    m_boxIds.erase(found);
}

void TileGrid::setReads(const void* route, std::vector<Key> tiles, bool everywhere)
{
    std::sort(tiles.begin(), tiles.end());
    tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
    forgetReads(route);
    int id;
    if (m_freeReaders.empty()) {
        id = static_cast<int>(m_readers.size());
        m_readers.emplace_back();
    } else {
        id = m_freeReaders.back();
        m_freeReaders.pop_back();
    }
    m_readerIds.emplace(route, id);
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    reader.owner = route;
    reader.everywhere = everywhere;
    if (everywhere) {
        m_everywhere.push_back(id);
        return;
    }
    for (Key key : tiles)
        m_tiles[key].readers.push_back(id);
    reader.tiles = std::move(tiles);
}

void TileGrid::forgetReads(const void* route)
{
    auto found = m_readerIds.find(route);
    if (found == m_readerIds.end())
        return;
    const int id = found->second;
    Reader& reader = m_readers[static_cast<std::size_t>(id)];
    if (reader.everywhere)
        eraseValue(m_everywhere, id);
    for (Key key : reader.tiles) {
        auto it = m_tiles.find(key);
        if (it == m_tiles.end())
            continue;
        eraseValue(it->second.readers, id);
        dropTileIfEmpty(key);
    }
    reader = Reader{};
    m_freeReaders.push_back(id);
    m_readerIds.erase(found);
}

void TileGrid::collectReaders(const Rect& area, std::vector<const void*>& out)
{
    if (isHuge(area) || !std::isfinite(area.x + area.y + area.width + area.height)) {
        for (const auto& entry : m_readerIds)
            out.push_back(entry.first);
        return;
    }
    if (++m_mark == 0) {
        for (Reader& r : m_readers)
            r.mark = 0;
        m_mark = 1;
    }
    for (int id : m_everywhere)
        out.push_back(m_readers[static_cast<std::size_t>(id)].owner);
    forEachTile(area, [&](Key key) {
        auto it = m_tiles.find(key);
        if (it == m_tiles.end())
            return;
        for (int id : it->second.readers) {
            Reader& reader = m_readers[static_cast<std::size_t>(id)];
            if (reader.mark == m_mark)
                continue;
            reader.mark = m_mark;
            out.push_back(reader.owner);
        }
    });
}

void TileGrid::dump(std::ostream& out, float width, float height) const
{
    float x0 = 0.0f, y0 = 0.0f;
    float x1 = std::isfinite(width) ? std::max(width, 0.0f) : 0.0f;
    float y1 = std::isfinite(height) ? std::max(height, 0.0f) : 0.0f;
    for (const auto& entry : m_boxIds) {
        const Rect& r = m_boxes[static_cast<std::size_t>(entry.second)].rect;
        if (!std::isfinite(r.x + r.y + r.width + r.height))
            continue;
        x0 = std::min(x0, r.left()), y0 = std::min(y0, r.top());
        x1 = std::max(x1, r.right()), y1 = std::max(y1, r.bottom());
    }
    const int tx0 = tileOf(x0), ty0 = tileOf(y0);
    const int columns = tileOf(x1) - tx0 + 1, rows = tileOf(y1) - ty0 + 1;
    const int shownColumns = std::min(columns, MaxDumpTiles), shownRows = std::min(rows, MaxDumpTiles);
    out << "router tiles of " << TileSize << " units: columns " << tx0 << ".." << tx0 + columns - 1
        << ", rows " << ty0 << ".." << ty0 + rows - 1 << "; " << m_boxIds.size() << " boxes ("
        << m_huge.size() << " too big for tiles), " << m_readerIds.size() << " routes\n";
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
            if (!t->boxes.empty())
                ch = '#';
            else if (t->readers.size() >= 10)
                ch = '*';
            else if (!t->readers.empty())
                ch = static_cast<char>('0' + t->readers.size());
        }
        out << line << '\n';
    }
}

} // namespace libQuend
