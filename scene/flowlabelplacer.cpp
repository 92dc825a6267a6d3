#include "scene/flowlabelplacer.h"

#include "scene/flow.h"
#include "scene/flowpreview.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QGraphicsTextItem>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// A description larger than this still counts as this large when deciding which neighbours a
// change reaches: a very long one would otherwise make every change reach the whole model.
constexpr qreal LargestCountedLabel = 300;

bool segmentCrosses(const QLineF& segment, const QRectF& rect)
{
    if (std::max(segment.x1(), segment.x2()) < rect.left() || std::min(segment.x1(), segment.x2()) > rect.right()
        || std::max(segment.y1(), segment.y2()) < rect.top() || std::min(segment.y1(), segment.y2()) > rect.bottom())
        return false;
    if (rect.contains(segment.p1()) || rect.contains(segment.p2()))
        return true;
    const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        if (segment.intersects(QLineF(corners[i], corners[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

// Segment indices, longest first; equal lengths keep their order along the flow.
std::vector<int> segmentsByLength(const QPolygonF& line)
{
    std::vector<int> order;
    for (int i = 0; i + 1 < line.size(); ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return QLineF(line.at(a), line.at(a + 1)).length() > QLineF(line.at(b), line.at(b + 1)).length();
    });
    return order;
}

// Where the flow's description could ever be put: its route widened by the farthest spot.
// It depends on the route and the text only, never on where the description stands now, so an
// edit and its undo reach the same neighbours.
QRectF reachOf(const Flow* flow)
{
    const QGraphicsTextItem* text = flow->getTextItem();
    qreal extent = 0;
    if (text && text->isVisible()) {
        const QSizeF size = text->boundingRect().size();
        extent = std::min(std::max(size.width(), size.height()), LargestCountedLabel);
    }
    const qreal margin = FlowLabelPlacer::MaximumReach + FlowLabelPlacer::Gap + extent;
    return flow->sceneLineBounds().adjusted(-margin, -margin, margin, margin);
}

// Many areas bucketed by cells of the plane, so that telling whether a rectangle meets one of
// them looks only at the areas in the cells it covers.
class AreaGrid
{
public:
    explicit AreaGrid(const std::vector<QRectF>& areas)
        : m_areas(areas)
    {
        for (int i = 0; i < int(areas.size()); ++i) {
            const QRectF& area = areas[std::size_t(i)];
            if (cellsOf(area) > MaxCellsPerArea) {
                m_wide.push_back(i);
                continue;
            }
            forEachCell(area, [&](quint64 key) { m_cells[key].push_back(i); });
        }
    }

    bool meets(const QRectF& rect) const
    {
        const auto meetsArea = [&](int i) { return m_areas[std::size_t(i)].intersects(rect); };
        if (std::any_of(m_wide.begin(), m_wide.end(), meetsArea))
            return true;
        if (cellsOf(rect) > MaxCellsPerArea)
            return std::any_of(m_areas.begin(), m_areas.end(), [&](const QRectF& area) { return area.intersects(rect); });
        bool met = false;
        forEachCell(rect, [&](quint64 key) {
            if (met)
                return;
            const auto cell = m_cells.find(key);
            met = cell != m_cells.end() && std::any_of(cell->second.begin(), cell->second.end(), meetsArea);
        });
        return met;
    }

private:
    static constexpr qreal CellSize = 512;
    static constexpr qint64 MaxCellsPerArea = 64;

    static int cellOf(qreal v)
    {
        return v == v ? int(std::floor(std::clamp(v, qreal(-1e9), qreal(1e9)) / CellSize)) : 0;
    }
    static qint64 cellsOf(const QRectF& r)
    {
        return (qint64(cellOf(r.right())) - cellOf(r.left()) + 1) * (qint64(cellOf(r.bottom())) - cellOf(r.top()) + 1);
    }
    template <typename Visit>
    static void forEachCell(const QRectF& r, Visit visit)
    {
        for (int y = cellOf(r.top()); y <= cellOf(r.bottom()); ++y)
            for (int x = cellOf(r.left()); x <= cellOf(r.right()); ++x)
                visit((quint64(quint32(x)) << 32) | quint32(y));
    }

    const std::vector<QRectF>& m_areas;
    std::unordered_map<quint64, std::vector<int>> m_cells;
    std::vector<int> m_wide;
};

} // namespace

FlowLabelPlacer::FlowLabelPlacer(FunctionalModel* model)
    : m_model(model)
{
}

bool FlowLabelPlacer::isNoted(const Flow* flow) const
{
    return flow->m_labelSlot < m_flows.size() && m_flows[flow->m_labelSlot] == flow;
}

bool FlowLabelPlacer::isNoted(const Function* function) const
{
    return function->m_labelSlot < m_functions.size() && m_functions[function->m_labelSlot] == function;
}

void FlowLabelPlacer::noteFlow(Flow* flow)
{
    // The first note before a placement knows where the flow and its description were.
    if (!flow || m_all || isNoted(flow) || flow->getModel() != m_model || dynamic_cast<const FlowPreview*>(flow))
        return;
    flow->m_labelSlot = m_flows.size();
    m_flows.push_back(flow);
    if (flow->scene() == m_model)
        m_areas.push_back(reachOf(flow));
}

void FlowLabelPlacer::noteFunction(Function* function)
{
    if (!function || m_all || isNoted(function) || function->getModel() != m_model)
        return;
    function->m_labelSlot = m_functions.size();
    m_functions.push_back(function);
    if (function->m_labelBox)
        m_areas.push_back(*function->m_labelBox);
}

void FlowLabelPlacer::forget(const Flow* flow)
{
    if (isNoted(flow))
        m_flows[flow->m_labelSlot] = nullptr;
}

void FlowLabelPlacer::forget(const Function* function)
{
    if (isNoted(function))
        m_functions[function->m_labelSlot] = nullptr;
}

void FlowLabelPlacer::noteArea(const QRectF& area)
{
    if (!m_all && area.isValid())
        m_areas.push_back(area);
}

void FlowLabelPlacer::noteAll()
{
    m_all = true;
    m_flows.clear();
    m_areas.clear();
    m_functions.clear();
}

bool FlowLabelPlacer::hasPending() const
{
    return m_all || !m_flows.empty() || !m_areas.empty() || !m_functions.empty();
}

bool FlowLabelPlacer::isPlaceable(const Flow* flow) const
{
    return flow->scene() == m_model && !m_model->isDetached(flow) && !dynamic_cast<const FlowPreview*>(flow);
}

void FlowLabelPlacer::collectNear(const std::vector<QRectF>& areas, std::vector<Flow*>& flows) const
{
    // Only a flow whose description is shown has anything to place; in a model that shows none
    // there is nothing to look for.
    if (areas.empty() || m_model->countFlowsShowingText() == 0)
        return;
    // Most models show few, so the set of the flows in hand is made only when one of those
    // comes up.
    std::unordered_set<Flow*> taken;
    bool takenKnown = false;
    const auto isTaken = [&](Flow* flow) {
        if (!std::exchange(takenKnown, true))
            taken.insert(flows.begin(), flows.end());
        return taken.count(flow) > 0;
    };
    // The few areas of one small edit mostly lie together (a box where it was and where it is,
    // the flows at it): one look at the index over all of them finds each flow once, where a
    // look per area would find the same flows again and again. A few areas spread over the
    // model are looked at one by one, so that each look stays near its area; many areas (a
    // large deletion) would have the index find and sort the same flows again and again, and
    // one pass over the flows, each held against the areas near it, costs less.
    if (areas.size() > 32) {
        std::optional<AreaGrid> grid;
        // Straight over the model's own list: a copy of it costs as much as the pass.
        for (libQuend::Flow* element : m_model->getFlows()) {
            if (!element->getDisplayText())
                continue;
            auto* flow = dynamic_cast<Flow*>(element);
            if (!flow || isTaken(flow) || !isPlaceable(flow))
                continue;
            if (!grid)
                grid.emplace(areas);
            if (grid->meets(reachOf(flow))) {
                taken.insert(flow);
                flows.push_back(flow);
            }
        }
        return;
    }
    QRectF around;
    qreal covered = 0;
    for (const QRectF& area : areas) {
        around |= area;
        covered += area.width() * area.height();
    }
    const bool together = around.width() * around.height() <= 4 * covered;
    const std::vector<QRectF> looks = together ? std::vector<QRectF>{around} : areas;
    // Flows already held against every area of the look.
    std::unordered_set<const Flow*> seen;
    // A flow's item covers its route, so the index finds every flow whose reach meets the area.
    const qreal margin = MaximumReach + Gap + LargestCountedLabel;
    for (const QRectF& look : looks) {
        const QRectF wide = look.adjusted(-margin, -margin, margin, margin);
        for (QGraphicsItem* item : m_model->items(wide, Qt::IntersectsItemBoundingRect)) {
            auto* flow = dynamic_cast<Flow*>(item);
            // A flow whose description is hidden has nothing to place.
            if (!flow || !flow->getDisplayText() || isTaken(flow) || (together && !seen.insert(flow).second)
                || !isPlaceable(flow))
                continue;
            const QRectF reach = reachOf(flow);
            const auto meets = [&reach](const QRectF& area) { return reach.intersects(area); };
            if (together ? std::any_of(areas.begin(), areas.end(), meets) : reach.intersects(look)) {
                taken.insert(flow);
                flows.push_back(flow);
            }
        }
    }
}

void FlowLabelPlacer::placePending()
{
    if (!hasPending() || m_model->currentBatch() != 0)
        return;
    std::vector<Flow*> flows;
    if (m_all) {
        for (Flow* flow : m_model->flowItems()) {
            flow->refreshDescription();
            if (isPlaceable(flow))
                flows.push_back(flow);
            m_model->reportProgress();
        }
        for (Function* function : m_model->functionItems())
            function->m_labelBox = function->sceneBoundingRect();
    } else {
        // By index: a flow noted while these refresh joins them.
        for (std::size_t i = 0; i < m_flows.size(); ++i) {
            Flow* flow = m_flows[i];
            if (!flow)
                continue;
            flow->refreshDescription();
            if (isPlaceable(flow))
                flows.push_back(flow);
        }
        std::vector<QRectF> boxes;
        for (Function* function : m_functions) {
            // One deleted since left its place among the areas when it was noted.
            if (!function || (!function->isRegistered() && !m_model->isDetached(function)))
                continue;
            const QRectF box = function->sceneBoundingRect();
            boxes.push_back(box);
            function->m_labelBox = box;
        }
        // Every flow noted already (a model just read, an undo of deleting everything, the
        // last flow gone): nothing is left to find near the areas.
        if (flows.size() != m_model->getFlows().size()) {
            std::vector<QRectF> areas = std::move(m_areas);
            for (const Flow* flow : flows)
                areas.push_back(reachOf(flow));
            areas.insert(areas.end(), boxes.begin(), boxes.end());
            const std::size_t noted = flows.size();
            collectNear(areas, flows);
            for (std::size_t i = noted; i < flows.size(); ++i)
                flows[i]->refreshDescription();
        }
    }
    m_all = false;
    m_flows.clear();
    m_areas.clear();
    m_functions.clear();

    std::vector<Flow*> toPlace;
    for (Flow* flow : flows) {
        const QGraphicsTextItem* text = flow->getTextItem();
        if (!text || !text->isVisible() || text->toPlainText().isEmpty() || flow->hasStoredTextPosition())
            flow->placeText();
        else
            toPlace.push_back(flow);
        m_model->reportProgress();
    }
    std::sort(toPlace.begin(), toPlace.end(),
              [](const Flow* a, const Flow* b) { return a->labelOrder() < b->labelOrder(); });
    m_moving.clear();
    for (const Flow* flow : toPlace)
        m_moving.insert(flow->getTextItem());
    for (Flow* flow : toPlace) {
        QGraphicsTextItem* text = flow->getTextItem();
        m_moving.erase(text);
        flow->showTextAt(findSpot(flow, text->boundingRect().size()));
        m_model->reportProgress();
    }
    m_moving.clear();
}

QPointF FlowLabelPlacer::findSpot(const Flow* flow, const QSizeF& size) const
{
    const QPolygonF line = flow->sceneLine();
    if (line.size() < 2)
        return line.isEmpty() ? QPointF() : line.first();
    const std::vector<int> segments = segmentsByLength(line);
    const QPointF middle = (line.at(segments.front()) + line.at(segments.front() + 1)) / 2;
    const qreal margin = MaximumReach + Gap + std::max(size.width(), size.height());
    Obstacles obstacles = obstaclesNear(line.boundingRect().adjusted(-margin, -margin, margin, margin), flow);
    // The flow's own line is not crossed either, where there is room.
    for (int i = 0; i + 1 < line.size(); ++i)
        obstacles.lines.emplace_back(line.at(i), line.at(i + 1));

    QPointF best = middle - QPointF(size.width() / 2, size.height() / 2);
    int bestCost = 3;
    // Nearer the middle of a longer segment and nearer the line reads better: tried first.
    const qreal alongSteps[] = {0.5, 0.35, 0.65, 0.2, 0.8, 0.05, 0.95};
    const qreal reaches[] = {0, 5, 10, 20, 30, 40, 50, 60, 75, 90, 105, 120, 135, MaximumReach};
    for (qreal reach : reaches) {
        for (int index : segments) {
            const QLineF segment(line.at(index), line.at(index + 1));
            if (segment.length() < 1)
                continue;
            const bool horizontal = std::abs(segment.dx()) >= std::abs(segment.dy());
            for (qreal t : alongSteps) {
                const QPointF at = segment.pointAt(t);
                QRectF spots[2];
                if (horizontal) {
                    spots[0] = QRectF(QPointF(at.x() - size.width() / 2, at.y() - Gap - reach - size.height()), size);
                    spots[1] = QRectF(QPointF(at.x() - size.width() / 2, at.y() + Gap + reach), size);
                } else {
                    spots[0] = QRectF(QPointF(at.x() + Gap + reach, at.y() - size.height() / 2), size);
                    spots[1] = QRectF(QPointF(at.x() - Gap - reach - size.width(), at.y() - size.height() / 2), size);
                }
                for (const QRectF& spot : spots) {
                    const int c = cost(spot, obstacles);
                    if (c == 0 || (c == 1 && reach > SearchDistance))
                        return spot.topLeft();
                    if (c < bestCost) {
                        bestCost = c;
                        best = spot.topLeft();
                    }
                }
            }
        }
    }
    return best;
}

FlowLabelPlacer::Obstacles FlowLabelPlacer::obstaclesNear(const QRectF& area, const Flow* flow) const
{
    Obstacles found;
    found.workspace = m_model->sceneRect();
    for (const QGraphicsItem* item : m_model->items(area, Qt::IntersectsItemBoundingRect)) {
        if (!item->isVisible() || m_moving.count(item) || item->parentItem() == flow || item == flow)
            continue;
        if (auto* function = dynamic_cast<const Function*>(item)) {
            if (function->isRegistered())
                found.covers.push_back(function->sceneBoundingRect());
        } else if (dynamic_cast<const TextBox*>(item)) {
            found.covers.push_back(item->sceneBoundingRect());
        } else if (auto* other = dynamic_cast<const Flow*>(item)) {
            if (!dynamic_cast<const FlowPreview*>(other)) {
                const QPolygonF line = other->sceneLine();
                for (int i = 0; i + 1 < line.size(); ++i)
                    found.lines.emplace_back(line.at(i), line.at(i + 1));
            }
        } else if (dynamic_cast<const Flow*>(item->parentItem())) {
            found.covers.push_back(item->sceneBoundingRect());
        }
    }
    return found;
}

int FlowLabelPlacer::cost(const QRectF& spot, const Obstacles& obstacles)
{
    // Past the workspace a description would widen the picture (and the workspace, once its
    // flow moves) for nothing.
    if (!obstacles.workspace.contains(spot))
        return 2;
    for (const QRectF& cover : obstacles.covers)
        if (cover.intersects(spot))
            return 2;
    // A line along the spot's edge does not cross it.
    const QRectF inside = spot.adjusted(1, 1, -1, -1);
    for (const QLineF& line : obstacles.lines)
        if (segmentCrosses(line, inside))
            return 1;
    return 0;
}
