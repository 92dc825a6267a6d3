// The model check of the generated models (bench/generatedmodel.h): the time of one
// ModelChecker::check over the whole model (the target is under 50 ms at 10,000 functions),
// and of the copy of the model that the window takes for a check on another thread.
//
//   check_bench [Google Benchmark options]

#include "bench/generatedmodel.h"

#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>
#include <libQuend/modelchecker.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Flows keep straight polylines from port to port: the check never looks at routes, and
// routing 15,000 flows would only slow the set-up.
std::unique_ptr<libQuend::FunctionalModel> buildModel(int functionCount)
{
    using namespace generatedmodel;
    auto model = std::make_unique<libQuend::FunctionalModel>(float(Columns) * StepX + 200,
                                                              float(functionCount / Columns + 2) * StepY, nullptr);
    model->beginBatch();
    std::vector<libQuend::Function*> functions;
    functions.reserve(std::size_t(functionCount));
    for (int i = 0; i < functionCount; ++i) {
        libQuend::Function* function = model->addFunction(libQuend::Point(boxX(i), boxY(i)));
        if (!function)
            return nullptr;
        function->setFunctionality(verb(i));
        functions.push_back(function);
    }
    const std::vector<Link> flows = links(functionCount);
    for (std::size_t n = 0; n < flows.size(); ++n) {
        const Link& link = flows[n];
        const libQuend::Point start(boxX(link.from) + BoxWidth, boxY(link.from) + BoxHeight / 2);
        const libQuend::Point end(boxX(link.to), boxY(link.to) + BoxHeight / 2);
        auto* flow = new libQuend::Flow(model.get(), libQuend::FlowType(flowKind(int(n))), functions[std::size_t(link.from)],
                                        functions[std::size_t(link.to)], {start, end});
        model->addFlow(flow);
        flow->setName(flowName(int(n)));
    }
    model->endBatch();
    return model;
}

void check(benchmark::State& state)
{
    const int functionCount = int(state.range(0));
    const auto model = buildModel(functionCount);
    if (!model) {
        state.SkipWithError("the generated model could not be built");
        return;
    }
    std::size_t findings = 0;
    for (auto _ : state) {
        const std::vector<libQuend::CheckFinding> found = libQuend::ModelChecker::check(*model);
        findings = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["functions"] = double(functionCount);
    state.counters["flows"] = double(model->getFlows().size());
    state.counters["findings"] = double(findings);
}

// What the window does on its own thread before each check: copying out what the check reads.
void copyForCheck(benchmark::State& state)
{
    const auto model = buildModel(int(state.range(0)));
    if (!model) {
        state.SkipWithError("the generated model could not be built");
        return;
    }
    for (auto _ : state) {
        const libQuend::CheckInput input = libQuend::CheckInput::of(*model);
        benchmark::DoNotOptimize(input.flows.data());
    }
}

} // namespace

BENCHMARK(check)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(copyForCheck)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
