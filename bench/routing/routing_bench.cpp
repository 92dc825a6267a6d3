// Routing benchmark: builds the generated scenes as library models, then measures the time to
// route every flow from nothing, to move one box (mean over the move stream), to add one flow
// (mean over the add stream), and the quality of the routes. Medians of three runs. Each size
// runs in a child process so that its peak resident memory is its own.
//
// Each size is followed by its targets: every measure beside the anchor figure it must match
// (another router measured on the same scenes with the same metric code) and met / MISSED.
//
// Usage: routing_bench [sizes...]          e.g. routing_bench 50 1000 (default: 50 200 1000 2000 5000)
//        routing_bench --png FILE [size]   draws the routes of one size (default 50) into FILE

#include "routepicture.h"
#include "routequality.h"
#include "routingscene.h"

#include <libQuend/flow.h>
#include <libQuend/function.h>
#include <libQuend/functionalmodel.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace routingbench;
// The machine may be shared: time the thread's own CPU work, which equals wall time on an
// idle machine for this single-threaded code but is not inflated by other processes.
struct Clock
{
    using time_point = double;
    // Returns seconds of CPU time used by the calling thread. Only the difference between two
    // readings on the same thread has a meaning.
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
};

namespace {

// The reference checksums in Sizes hold for this seed only.
constexpr std::uint64_t Seed = 1;
constexpr int Runs = 3;
// Must stay even: runOnce makes the moves in pairs, away and home, and divides the total time by
// this number.
constexpr int MoveSteps = 400;
constexpr int AddTrials = 200;
// The library keeps boxes at non-negative coordinates when moving them, so the whole scene is
// shifted by this much; no measure depends on the shift.
constexpr float Shift = 100.0f;

struct Size
{
    int boxes;
    int connectors;
    // Expected Scene::checksum of the generated scene; 0 means there is no reference and
    // checkGenerator skips the size.
    std::uint64_t checksum;
};

const Size Sizes[] = {
    {50, 75, 0xbabbb5f32d6e67e2ull},
    {200, 300, 0x066885220a371fa4ull},
    {1000, 1500, 0x7d09e3e01cd5f23aull},
    {2000, 3000, 0x7522d84af55e94b0ull},
    {5000, 7500, 0}, // no reference checksum
};

// A target: the measure must be at most `limit` (or below it when `strict`).
struct Target
{
    // Must be spelled exactly like a name in the list runSize hands to printTargets, since a
    // target without a partner there prints nothing.
    const char* measure;
    double limit;
    bool strict;
    // Only printed; the verdict comes from limit and strict alone.
    const char* anchor; // the anchor figure as published, or what the limit stands for
};

struct SizeTargets
{
    // Selects the size these targets belong to, by comparison with Size::boxes. A size without an
    // entry prints no target table.
    int boxes;
    std::vector<Target> targets;
};

// Anchors: the other router's figures on these scenes; "today" is this router before the
// channel spreading (overlapLen may not grow).
const SizeTargets Targets[] = {
    {1000,
     {{"initial ms", 100, true, "13-15 s"},
      {"move ms", 1, true, "12-16 s"},
      {"length", 859641, false, "859,641"},
      {"length/lowerBound", 1.012, false, "1.012"},
      {"bends/flow", 3.18, false, "3.183"},
      {"crossings", 17938, false, "17,938"},
      {"overlapLen", 118.2, false, "3,465 (today 118.2)"},
      {"onBoxSide", 0, false, "0"},
      {"boxHits", 0, false, "0"},
      {"nearParallel", 50, false, "50"},
      {"detours", 0, false, "0"}}},
    {2000,
     {{"initial ms", 250, true, "55-63 s"},
      {"move ms", 2, true, "~60 s"},
      {"length", 2483104, false, "2,483,104"},
      {"length/lowerBound", 1.009, false, "1.009"},
      {"bends/flow", 3.18, false, "3.165"},
      {"crossings", 69167, false, "69,167"},
      {"overlapLen", 774.7, false, "98,011 (today 774.7)"},
      {"onBoxSide", 0, false, "0"},
      {"boxHits", 0, false, "0"},
      {"detours", 0, false, "-"}}},
    {5000, {{"move ms", 6, true, "-"}, {"RSS MB", 40, true, "-"}}},
};

double seconds(double a, double b)
{
    return b - a;
}

// Works on a copy, so the caller's order is kept. The list must not be empty; three values give
// the middle one, and an even count would give the upper of the two in the middle.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What one run yields. Times are in seconds, with move and add already averaged over their
// streams; runSize takes medians across runs and converts to milliseconds.
struct RunResult
{
    double initial = 0;
    double move = 0;
    double add = 0;
    double routesPerMove = 0;
    std::uint64_t initialRoutes = 0;
    std::vector<std::vector<RoutePoint>> routes;
    std::vector<Ports> ports;
};

// Builds a fresh model, so no run inherits routes from an earlier one, then times three phases in
// a fixed order: adding all flows, moving boxes, adding single flows. The routes and ports are
// copied out after the first phase, so the quality figures describe the untouched scene.
RunResult runOnce(const Scene& scene)
{
    RunResult result;
    // 120 and 80 are the column and row pitch used by makeScene, plus the shift on both sides. For
    // 1000 boxes, with 45 columns and 23 rows, this gives 5600 by 2040.
    libQuend::FunctionalModel model(120.0f * scene.columns + 2 * Shift, 80.0f * scene.rows + 2 * Shift, nullptr);
    std::vector<libQuend::Function*> functions;
    for (const Box& b : scene.boxes) {
        // Only the corner is passed on, while areasOf measures with the scene's own width and
        // height, so the model's boxes must have that same size for the box figures to hold.
        libQuend::Function* f = model.addFunction(libQuend::Point(b.x + Shift, b.y + Shift));
        if (!f) {
            std::fprintf(stderr, "box refused at %d, %d\n", b.x, b.y);
            std::exit(1);
        }
        functions.push_back(f);
    }
    std::vector<libQuend::Flow*> flows;
    // The boxes are already placed when the clock starts, so the initial time covers the addFlow
    // calls alone.
    const auto t0 = Clock::now();
    for (const auto& c : scene.connectors)
        flows.push_back(model.addFlow(libQuend::Energy, functions[static_cast<std::size_t>(c.first)],
                                      functions[static_cast<std::size_t>(c.second)]));
    const auto t1 = Clock::now();
    result.initial = seconds(t0, t1);
    result.initialRoutes = model.getRouteCount();
    // Taken before the move stream starts, since moving boxes can change the routes.
    for (const libQuend::Flow* flow : flows) {
        std::vector<RoutePoint> route;
        for (const libQuend::Point& p : flow->getPoints())
            route.push_back(RoutePoint{p.getX(), p.getY()});
        result.routes.push_back(std::move(route));
        const libQuend::Point from = flow->getPreviousPoint(), to = flow->getNextPoint();
        result.ports.push_back(Ports{{from.getX(), from.getY()}, {to.getX(), to.getY()}});
    }

    // The move and add streams have generators of their own, so changing the length of one does
    // not alter the draws of the other.
    SplitMix64 mv(Seed ^ 0x6D6F7665ull);
    // Neighbouring boxes are at least 120 - 80 - 16 = 24 apart across and 80 - 40 - 12 = 28 down,
    // after jitter, so a step of 20 does not make them overlap. The smallest coordinate, -8 + 100
    // - 20 = 72, stays positive.
    const int delta[4][2] = {{20, 0}, {-20, 0}, {0, 20}, {0, -20}};
    double moveTime = 0;
    const std::uint64_t routesBefore = model.getRouteCount();
    for (int p = 0; p < MoveSteps / 2; ++p) {
        libQuend::Function* f = functions[mv.below(static_cast<std::uint64_t>(scene.boxCount))];
        const int d = static_cast<int>(mv.below(4));
        const libQuend::Point home = f->getPosition();
        const libQuend::Point away = home + libQuend::Point(static_cast<float>(delta[d][0]), static_cast<float>(delta[d][1]));
        // Each box goes back before the next one is drawn, so every pair of moves starts with all
        // boxes at their generated places. Both moves count as steps.
        for (const libQuend::Point& target : {away, home}) {
            const auto a = Clock::now();
            const bool moved = model.moveFunction(f, target);
            moveTime += seconds(a, Clock::now());
            // A refused move would leave the remaining steps measuring something else, so the
            // process ends with a failure status, which main passes on when this runs in a child.
            if (!moved) {
                std::fprintf(stderr, "move refused\n");
                std::exit(1);
            }
        }
    }
    result.move = moveTime / MoveSteps;
    // The count was read after the initial flows were in, so their routes are not included in this
    // mean.
    result.routesPerMove = static_cast<double>(model.getRouteCount() - routesBefore) / MoveSteps;

    SplitMix64 ad(Seed ^ 0x00616464ull);
    double addTime = 0;
    for (int i = 0; i < AddTrials; ++i) {
        // Drawn outside the timed part, with the same mix of near and far partners as the scene's
        // own connectors.
        const auto pair = scene.drawPair(ad);
        const auto a = Clock::now();
        libQuend::Flow* flow = model.addFlow(libQuend::Energy, functions[static_cast<std::size_t>(pair.first)],
                                             functions[static_cast<std::size_t>(pair.second)]);
        addTime += seconds(a, Clock::now());
        // Removing the flow, outside the timed part, gives each trial the same number of existing
        // flows; otherwise the last adds would meet 199 more than the first.
        model.removeFlow(flow);
    }
    result.add = addTime / AddTrials;
    return result;
}

// Applies the same shift as runOnce. Without it, the boxes would not line up with the routes when
// measured or drawn.
std::vector<BoxArea> areasOf(const Scene& scene)
{
    std::vector<BoxArea> boxes;
    for (const Box& b : scene.boxes)
        boxes.push_back(BoxArea{b.x + Shift, b.y + Shift, static_cast<double>(b.w), static_cast<double>(b.h)});
    return boxes;
}

// Prints one row per target of this size, finding the measured value by name. A missed target is
// only reported and does not change the exit status.
void printTargets(const Size& size, const std::vector<std::pair<const char*, double>>& values)
{
    for (const SizeTargets& t : Targets) {
        if (t.boxes != size.boxes)
            continue;
        std::printf("  %-18s %14s %22s  %s\n", "target", "ours", "anchor", "");
        for (const Target& target : t.targets) {
            for (const auto& v : values) {
                if (std::strcmp(v.first, target.measure) != 0)
                    continue;
                // The unrounded value is compared: 3.183 bends per flow misses a limit of 3.18. A
                // strict target is also missed when the value equals the limit.
                const bool met = target.strict ? v.second < target.limit : v.second <= target.limit;
                std::printf("  %-18s %14.3f %22s  %s %s %g\n", target.measure, v.second, target.anchor,
                            met ? "met   " : "MISSED", target.strict ? "<" : "<=", target.limit);
            }
        }
    }
}

// Runs in the child process. It repeats runOnce on one scene, takes the times as medians over the
// runs, and measures quality once, on the routes of the first run.
void runSize(const Size& size)
{
    const Scene scene = makeScene(size.boxes, size.connectors, Seed);
    std::vector<double> initial, move, add;
    RunResult first;
    bool sameRoutes = true;
    for (int run = 0; run < Runs; ++run) {
        RunResult r = runOnce(scene);
        initial.push_back(r.initial);
        move.push_back(r.move);
        add.push_back(r.add);
        // The first result becomes the reference for later runs. Its times must be stored before
        // the move, and it is not compared with itself.
        if (run == 0)
            first = std::move(r);
        else
            for (std::size_t i = 0; i < r.routes.size(); ++i)
                for (std::size_t j = 0; j < r.routes[i].size(); ++j)
                    if (r.routes[i].size() != first.routes[i].size() || r.routes[i][j].x != first.routes[i][j].x
                        || r.routes[i][j].y != first.routes[i][j].y)
                        sameRoutes = false;
    }
    const Quality q = measure(first.routes, first.ports, areasOf(scene));
    // Read after all runs and the measuring, so the peak covers everything this process did and
    // not just one model.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so this is in megabytes.
    const double rss = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The order and widths of these columns must follow the heading that main prints.
    std::printf("%5d/%-5d %9.1f %8.3f %8.3f %7.1f %10.0f %8" PRId64 " %7" PRId64 " %6.2f %5" PRId64 " %5" PRId64 " %5" PRId64
                " %8" PRId64 " %6" PRId64 " %8.1f %6.1f %6" PRIu64 " %s\n",
                size.boxes, size.connectors, median(initial) * 1e3, median(move) * 1e3, median(add) * 1e3, rss, q.length,
                q.segments, q.bends, static_cast<double>(q.bends) / size.connectors, q.nonOrtho, q.boxHits,
                q.routesThroughBoxes, q.crossings, q.overlapPairs, q.overlapLen, first.routesPerMove, first.initialRoutes,
                sameRoutes ? "yes" : "NO");
    std::printf("  lowerBound %.0f, length/lowerBound %.4f, endpointMismatch %" PRId64 ", onBoxSide %" PRId64
                ", nearParallel %" PRId64 " (length %.1f), detours %" PRId64 "\n",
                q.lowerBound, q.length / q.lowerBound, q.endpointMismatch, q.onBoxSide, q.nearParallel, q.nearParallelLen,
                q.detours);
    // These names are the keys that the entries of Targets refer to, and the units must match
    // their limits: times in milliseconds, memory in megabytes.
    printTargets(size, {{"initial ms", median(initial) * 1e3},
                        {"move ms", median(move) * 1e3},
                        {"length", q.length},
                        {"length/lowerBound", q.length / q.lowerBound},
                        {"bends/flow", static_cast<double>(q.bends) / size.connectors},
                        {"crossings", static_cast<double>(q.crossings)},
                        {"overlapLen", q.overlapLen},
                        {"onBoxSide", static_cast<double>(q.onBoxSide)},
                        {"boxHits", static_cast<double>(q.boxHits)},
                        {"nearParallel", static_cast<double>(q.nearParallel)},
                        {"detours", static_cast<double>(q.detours)},
                        {"RSS MB", rss}});
    std::fflush(stdout);
}

// Checks the generator twice: its first outputs for seed 0 against known values, then whole scenes
// against their checksums. The second part also covers how the draws are turned into boxes and
// connectors.
bool checkGenerator()
{
    SplitMix64 rng(0);
    const std::uint64_t expected[3] = {0xe220a8397b1dcdafull, 0x6e789e6aa1b965f4ull, 0x06c45d188009454full};
    bool ok = true;
    for (std::uint64_t e : expected)
        ok = ok && rng.next() == e;
    for (const Size& size : Sizes) {
        if (size.checksum == 0)
            continue;
        const std::uint64_t sum = makeScene(size.boxes, size.connectors, Seed).checksum();
        std::printf("scene %d/%d checksum %016" PRIx64 " %s\n", size.boxes, size.connectors, sum,
                    sum == size.checksum ? "ok" : "MISMATCH");
        // The loop goes on after a mismatch, so each size with a reference gets its line.
        ok = ok && sum == size.checksum;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before either mode, because figures or pictures from a different scene could not be
    // compared with the anchors.
    if (!checkGenerator()) {
        std::fprintf(stderr, "the scene generator does not reproduce the reference checksums\n");
        return 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--png") == 0) {
        // Only the box counts listed in Sizes can be drawn, since the connector count comes from
        // the same entry.
        const int boxes = argc >= 4 ? std::atoi(argv[3]) : 50;
        for (const Size& size : Sizes) {
            if (size.boxes != boxes)
                continue;
            const Scene scene = makeScene(size.boxes, size.connectors, Seed);
            if (!writePicture(argv[2], areasOf(scene), runOnce(scene).routes, 3)) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
        std::fprintf(stderr, "no scene with %d boxes\n", boxes);
        return 1;
    }
    // Acts as a filter: sizes run in the order of Sizes, once each, however they are given. With
    // no arguments, all of them run.
    std::vector<int> wanted;
    for (int i = 1; i < argc; ++i)
        wanted.push_back(std::atoi(argv[i]));
    std::printf("moves: %d steps, adds: %d trials, times are thread CPU time, medians of %d runs; initial = adding every flow "
                "to the placed boxes, each routed as it comes (routes = routes computed on the way)\n",
                MoveSteps, AddTrials, Runs);
    std::printf("%-11s %9s %8s %8s %7s %10s %8s %7s %6s %5s %5s %5s %8s %6s %8s %6s %6s %s\n", "size", "init ms",
                "move ms", "add ms", "RSS MB", "length", "segments", "bends", "b/flow", "nonO", "hits", "thru",
                "crossing", "ovPair", "ovLen", "r/move", "routes", "same");
    for (const Size& size : Sizes) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), size.boxes) == wanted.end())
            continue;
        // Text still buffered at the fork would be copied into the child and printed a second time
        // when the child exits.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            runSize(size);
            // Without this exit the child would carry on with the loop and fork children for the
            // remaining sizes.
            std::exit(0);
        }
        int status = 0;
        // Waiting here keeps the sizes from running side by side, so their output stays in order.
        waitpid(child, &status, 0);
        // A child killed by a signal counts as a failure too, and the remaining sizes are then not
        // run.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
