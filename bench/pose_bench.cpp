// Speed of pose changes: nanoseconds per change of a pose with no
// coupling, with one, and at the head of a chain of ten; per flush of N
// poses whose changes waited for a context; and per step of playing a
// history or an inverse spline forward through 10³ and 10⁵ samples (the
// cursor and the search bracket are reused, so a step costs the same).
//
//     pose_bench [--benchmark_...] [--small]   (Google Benchmark's options)
//
// Prints Google Benchmark's table, then the same times as a Markdown table.
// --small: each measure for a hundredth of a second, to check that it runs.

#include "engine/model/ObjectHistory.h"
#include "objects/ObjectTypes.h"
#include "engine/pose/InverseCubicSpline.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/PosableStateUser.h"
#include "engine/pose/RelationshipManager.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

bool contextValid = true;
bool probe() { return contextValid; }

// The user an object pose has: it hears every change.
class Listener : public PosableStateUser {
public:
    Listener() : PosableStateUser(nullptr) {}
    ~Listener() override { setPosable(nullptr); }
    void PoseChanged(PosableStateBase*, long) override { ++heard; }
    long heard = 0;
};

struct Posed {
    Posed() : pose(&user, "", OrientationInfo::YawPitchRoll) {}
    Listener user;
    ObjectPoseState pose;
};

// A pose moved once per iteration, with `followers` poses coupled behind it
// in a chain (each follows the one before it, keeping its offset).
void PoseChange(benchmark::State& state)
{
    RelationshipManager::contextProbe = probe;
    contextValid = true;
    const int followers = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Posed>> poses;
    for (int i = 0; i <= followers; ++i) poses.push_back(std::make_unique<Posed>());
    std::vector<std::unique_ptr<PosableStateLock>> locks;
    for (int i = 0; i < followers; ++i)
        locks.push_back(std::make_unique<PosableStateLock>(nullptr, &poses[i]->pose, &poses[i + 1]->pose, 0x2002a00));
    double x = 0;
    for (auto _ : state) {
        x += 1;
        poses[0]->pose.setPosition(x, 0, 0, PoseMask::CurrentPosition);
    }
    benchmark::DoNotOptimize(poses.back()->pose.getPosition(PoseMask::CurrentPosition));
    state.SetItemsProcessed(state.iterations());
    state.counters["coupled poses"] = followers;
}
BENCHMARK(PoseChange)->Arg(0)->Arg(1)->Arg(10);

// N poses, each followed by one other, change while no context can be
// made current; the flush then delivers every waiting change.
void FlushDeferred(benchmark::State& state)
{
    RelationshipManager::contextProbe = probe;
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Posed>> leaders, followers;
    std::vector<std::unique_ptr<PosableStateLock>> locks;
    for (int i = 0; i < n; ++i) {
        leaders.push_back(std::make_unique<Posed>());
        followers.push_back(std::make_unique<Posed>());
        locks.push_back(std::make_unique<PosableStateLock>(nullptr, &leaders[i]->pose, &followers[i]->pose, 0x2001500));
    }
    double x = 0;
    for (auto _ : state) {
        state.PauseTiming();
        contextValid = false;
        x += 1;
        for (auto& p : leaders) p->pose.setPosition(x, 0, 0, PoseMask::CurrentPosition);
        contextValid = true;
        state.ResumeTiming();
        RelationshipManager::instance()->flush();
    }
    benchmark::DoNotOptimize(followers.back()->pose.getPosition(PoseMask::CurrentPosition));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FlushDeferred)->Arg(10)->Arg(100)->Arg(1000);

// One step of replaying a history forward through its samples.
void HistoryForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ObjectHistory history(nullptr);
    OrientationInfo o;
    for (int i = 0; i < n; ++i) history.insert(i * 10.0, i, 2.0 * i, 0, o, 1.0f);
    double t = 0;
    const double end = (n - 1) * 10.0;
    kyrx::Point<double> position;
    double scale = 0;
    for (auto _ : state) {
        t += 3.7;
        if (t >= end) t = 0;
        benchmark::DoNotOptimize(history.getPositionOrientation(t, position, o, scale));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HistoryForward)->Arg(1000)->Arg(10000)->Arg(100000);

// One step of finding the index of a time that moves forward.
void InverseSplineForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> times(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) times[i] = static_cast<float>(i) * 1.5f;
    InverseCubicSpline spline(times.data(), n);
    float out = 0, t = 0;
    const float end = times.back();
    for (auto _ : state) {
        t += 0.7f;
        if (t >= end) t = 0;
        benchmark::DoNotOptimize(spline.interpolateAt(t, out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InverseSplineForward)->Arg(1000)->Arg(100000);

// Google Benchmark's console table, and at the end the same runs as a
// Markdown table: each measure, its argument and its time per iteration.
class MarkdownTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        rows.insert(rows.end(), runs.begin(), runs.end());
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nload average %s\n\n", bench::loadAverages().c_str());
        std::printf("| measure | argument (coupled poses, waiting poses, samples) | time per iteration (one change, "
                    "one flush, one step) |\n|---|---|---|\n");
        for (const Run& run : rows) {
            if (run.error_occurred) {
                std::printf("| %s | %s | failed: %s |\n", run.run_name.function_name.c_str(), run.run_name.args.c_str(),
                            run.error_message.c_str());
                bench::sideFailed(run.benchmark_name() + " failed: " + run.error_message);
                continue;
            }
            // Three figures, or the whole units above a hundred.
            const double t = run.GetAdjustedRealTime();
            std::printf(t < 100 ? "| %s | %s | %.3g %s |\n" : "| %s | %s | %.0f %s |\n",
                        run.run_name.function_name.c_str(), run.run_name.args.c_str(), t,
                        benchmark::GetTimeUnitString(run.time_unit));
        }
        std::fflush(stdout);
    }

private:
    std::vector<Run> rows;
};

} // namespace

int main(int argc, char** argv)
{
    // A history's time line draws as a line object made through the
    // registry, so the object types go in first, as at the program's start.
    installObjectTypes();
    std::vector<char*> args(argv, argv + argc + 1);
    char quick[] = "--benchmark_min_time=0.01";
    if (bench::smallSize(argc, argv)) {
        args.assign(argv, argv + argc);
        args.push_back(quick);
        args.push_back(nullptr);
        ++argc;
    }
    benchmark::Initialize(&argc, args.data());
    if (benchmark::ReportUnrecognizedArguments(argc, args.data())) {
        std::fprintf(stderr, "pose_bench takes Google Benchmark's options (--help lists them) and --small\n");
        return 2;
    }
    MarkdownTable table;
    if (benchmark::RunSpecifiedBenchmarks(&table) == 0) bench::sideFailed("no benchmark ran");
    benchmark::Shutdown();
    return bench::exitStatus();
}
