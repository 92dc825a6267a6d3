#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace libQuend {
class FunctionalModel;
}

/// Counts of one model's elements, taken at one moment.
struct ModelStatistics
{
    struct FunctionRow
    {
        std::string name;
        std::size_t inputs = 0;
        std::size_t outputs = 0;
    };

    std::size_t functions = 0;
    std::size_t unconnectedFunctions = 0;
    std::size_t flows = 0;
    std::size_t energyFlows = 0;
    std::size_t materialFlows = 0;
    std::size_t signalFlows = 0;
    std::size_t untypedFlows = 0;
    /// Flows that come from outside the system (no function at their start).
    std::size_t systemInputs = 0;
    /// Flows that leave the system (no function at their end).
    std::size_t systemOutputs = 0;
    std::size_t textBoxes = 0;
    float width = 0;
    float height = 0;
    /// Every function in model order.
    std::vector<FunctionRow> functionRows;
    /// How often each function name is used, most used first, then by name.
    std::vector<std::pair<std::string, std::size_t>> functionNames;

    /// All zero for a null model.
    static ModelStatistics of(const libQuend::FunctionalModel* model);

    /// The lines the statistics window lists, without the event log.
    std::vector<std::string> summaryLines() const;
    /// A complete HTML page (UTF-8) describing the model.
    std::string htmlReport() const;
};

/// The HTML page as a data: URL a web view loads without touching the disk.
std::string htmlDataUrl(const std::string& html);
/// Text made safe for HTML element content and attribute values.
std::string escapeHtml(const std::string& text);
