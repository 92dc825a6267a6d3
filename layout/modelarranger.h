#pragma once

#include "layout/modelgeometry.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class FunctionalModel;

/// Arranges functions in columns from left to right along their flows (LayeredLayout),
/// keeps each text box where it stands relative to its nearest function, moves placed flow
/// labels with their function and puts free flow ends just outside their function.
///
/// Three steps so that the long one can leave the GUI thread: the constructor copies what it
/// needs from the model (GUI thread), compute() works on that copy only (any thread, once),
/// and the caller applies after() — or before(), to take it back — to the model.
///
/// The result depends neither on the order in which functions were made nor on where they
/// stand (apart from where a selection's block goes): functions are fed to the layout in an
/// order built from their content and their neighbours' content. Arranging an arranged model
/// changes nothing.
class ModelArranger
{
public:
    /// Where free flow ends are put, beyond their function's edge, when no label needs more.
    static constexpr float FreeEndLength = 40;
    /// Distance of the arrangement from the workspace's top-left corner.
    static constexpr float Margin = 40;

    /// Arranges `scope`; an empty scope means every function, placed at the workspace's
    /// corner. A partial scope keeps its block's top-left corner and is moved down where it
    /// would overlap the other functions.
    ModelArranger(const FunctionalModel& model, const QList<libQuend::Function*>& scope);

    int functionCount() const { return int(m_scope.size()); }
    /// Runs the layout on the copy. False when cancelled or when the layout failed; after()
    /// is then empty.
    bool compute(const std::atomic<bool>* cancelled = nullptr);

    const ModelGeometry& before() const { return m_before; }
    const ModelGeometry& after() const { return m_after; }

    /// Arranges on the calling thread and applies the result at once. False when the layout
    /// failed (the model is then unchanged).
    static bool arrangeNow(FunctionalModel* model, const QList<libQuend::Function*>& scope);

private:
    struct FunctionData
    {
        libQuend::Function* function = nullptr;
        QRectF box;
        std::string functionality;
        std::vector<int> inputs;
        std::vector<int> outputs;
        bool inScope = false;
    };
    struct FlowData
    {
        libQuend::Flow* flow = nullptr;
        int from = -1; // function index, -1 for a free end
        int to = -1;
        QPointF startPortOffset; // port minus its function's corner
        QPointF endPortOffset;
        float labelWidth = 0; // 0 when no label is shown at the flow's middle
        float placedLabelWidth = 0; // of a shown label the user placed
        bool hasPlacedText = false;
        QPointF freeStart; // where a free end stands now
        QPointF freeEnd;
        QPointF textPosition;
        std::uint64_t key = 0;
    };
    struct TextBoxData
    {
        TextBox* box = nullptr;
        QPointF position;
    };

    std::vector<std::uint64_t> contentKeys() const;
    // Flows from the nearest scope function fed by no other scope function; INT_MAX where no
    // such function leads.
    std::vector<int> depths() const;
    std::vector<float> freeLengths() const;

    std::vector<FunctionData> m_functions;
    std::vector<FlowData> m_flows;
    std::vector<TextBoxData> m_textBoxes;
    std::vector<int> m_scope; // function indexes
    bool m_wholeModel = true;
    ModelGeometry m_before;
    ModelGeometry m_after;
};
