// Streaming a 1,000,000-face progressive scene to full resolution.
//  - Through the control on the scripted host in 64 KiB pieces: splits applied per
//    second and the total time, beside Assimp importing the final mesh from a binary
//    PLY, the two taking turns over five rounds (ratio of the medians); on one core
//    (every thread of the process pinned there) and on the viewer's threads; also for
//    the torus converted from a file that lists its vertices and triangles in random
//    order, and on memory warmed first. The whole `vistrel info` command beside an
//    Assimp program is in process_bench.
//  - Over loopback HTTP through the Qt host's download, painting 800 x 600 frames as a
//    widget would: time from the first byte to the first painted frame of the base scene
//    and to the fully refined frame.

#include "LoopbackHttpServer.h"
#include "StreamedScene.h"

#include "control/VistrelCtrl.h"
#include "qt/QtHost.h"
#include "refine/NormalRefresh.h"
#include "refine/ParallelSplits.h"
#include "support/ScriptedHost.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vistrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPieceBytes = 64 * 1024;
constexpr int kFrameWidth = 800, kFrameHeight = 600;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Minor page faults of the process so far: each one is a page touched for the first time.
// Fresh memory is costly on a virtual machine whose host reclaims idle pages, so the
// runs print how much each side touched.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// CPU time of this thread, less disturbed than wall time by other work on the machine.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// The machine's CPU time so far, all of it and the part the hypervisor gave to other
// machines (steal), from /proc/stat. On a shared host the figures swing with the steal,
// so the runs print it beside them.
struct CpuTicks {
    uint64_t all = 0;
    uint64_t steal = 0;
};

CpuTicks MachineTicks() {
    CpuTicks ticks;
    std::ifstream stat("/proc/stat");
    std::string cpu;
    uint64_t field = 0;
    if (!(stat >> cpu) || cpu != "cpu") return ticks;
    for (int k = 0; k < 8 && stat >> field; ++k) { // user nice system idle iowait irq softirq steal
        ticks.all += field;
        if (k == 7) ticks.steal = field;
    }
    return ticks;
}

double StealPercent(const CpuTicks& from, const CpuTicks& to) {
    const uint64_t all = to.all - from.all;
    return all == 0 ? 0.0 : 100.0 * static_cast<double>(to.steal - from.steal) / static_cast<double>(all);
}

// Whether a run first warms the memory it is about to take (WarmFreshMemory).
enum class FreshMemory { AsTheHostLeftIt, Warmed };

// Touches 512 MiB in huge pages and gives them back. On a virtual machine whose host takes
// back the memory its guest leaves idle, a fresh page then costs a fraction of what it
// does otherwise (measured here: a huge page 0.43 us per 4 KiB against 6 to 10 us), for
// the stream and Assimp alike: the figures of a machine whose memory is its own.
void WarmFreshMemory() {
    constexpr size_t kBytes = size_t{512} << 20;
    void* const mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    madvise(mapped, kBytes, MADV_HUGEPAGE);
    volatile char* const bytes = static_cast<char*>(mapped);
    for (size_t at = 0; at < kBytes; at += 4096) bytes[at] = 1;
    munmap(mapped, kBytes);
}

int64_t AppliedSplits(const Scene& scene) {
    int64_t applied = 0;
    for (const auto& object : scene.objects)
        for (const SplitGroup& group : object->groups) applied += group.appliedIndex + 1;
    return applied;
}

void PrintScene(const StreamedScene& scene) {
    static std::set<const StreamedScene*> printed;
    if (!printed.insert(&scene).second) return;
    std::printf("scene: %lld faces, base %lld faces, %lld splits, %.1f MB, converted and written in %.2f s\n",
                static_cast<long long>(scene.fullFaces), static_cast<long long>(scene.baseFaces),
                static_cast<long long>(scene.splits), scene.file.size() / 1e6, scene.convertSeconds);
}

double FaultedMegabytes(long faults) { return static_cast<double>(faults) * 4096.0 / 1e6; }

struct ImportRun {
    double seconds = -1; // < 0: the import failed
    double touchedMB = 0;
};

// Assimp's plain import (no post-processing) of a binary PLY.
ImportRun AssimpImport(const std::string& path, int64_t expectedFaces) {
    Assimp::Importer importer;
    const long faults = MinorFaults();
    const auto start = Clock::now();
    const aiScene* imported = importer.ReadFile(path, 0);
    ImportRun run{Seconds(start, Clock::now()), FaultedMegabytes(MinorFaults() - faults)};
    if (imported == nullptr || imported->mNumMeshes != 1 || imported->mMeshes[0]->mNumFaces != expectedFaces) run.seconds = -1;
    return run;
}

// Pins every thread of this process, and every thread they start meanwhile, to one core,
// and gives them back the cores they had: a run "on one thread" must not have helpers on
// other cores (the normal refresh keeps a pool of its own).
class OneCore {
public:
    explicit OneCore(bool pin) {
        if (!pin || sched_getaffinity(0, sizeof original_, &original_) != 0) return;
        int core = -1;
        for (int k = CPU_SETSIZE - 1; k >= 0 && core < 0; --k)
            if (CPU_ISSET(k, &original_)) core = k;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        pinned_ = SetForEveryThread(one);
    }
    ~OneCore() {
        if (pinned_) SetForEveryThread(original_);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    static bool SetForEveryThread(const cpu_set_t& cores) {
        bool any = false;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
            any = sched_setaffinity(tid, sizeof cores, &cores) == 0 || any;
        }
        return any;
    }

    cpu_set_t original_{};
    bool pinned_ = false;
};

struct StreamRun {
    bool ok = false;
    std::string error;
    double total = 0, baseRead = 0, cpu = 0, refresh = 0, touchedMB = 0, steal = 0;
    int64_t applied = 0;
};

// One stream of `file` through the control, to full resolution with fresh normals; the
// final mesh is written to `ply` when that is not empty. The control and its scene are
// gone when this returns, so the import that follows starts from the same heap.
StreamRun StreamOnce(const StreamedScene& file, const std::string& ply) {
    const std::span<const uint8_t> bytes(file.file);
    StreamRun run;
    testing::ScriptedHost host;
    CVistrelCtrl control(host);
    control.setFilename("million.3dp");
    host.Pump();

    const long faultsStart = MinorFaults();
    const CpuTicks ticksStart = MachineTicks();
    const double cpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    Clock::time_point baseRead{};
    for (size_t offset = 0; offset < bytes.size(); offset += kPieceBytes) {
        host.Deliver(0, bytes.subspan(offset, std::min(kPieceBytes, bytes.size() - offset)));
        if (baseRead == Clock::time_point{} && control.scene().objectCount() > 0) baseRead = Clock::now();
    }
    host.Finish(0);
    host.Pump();
    // The normals the splits left for the next frame, as the first paint would refresh them.
    const auto refreshStart = Clock::now();
    RefreshStaleNormals(control.scene());
    const auto end = Clock::now();
    run.cpu = ThreadCpuSeconds() - cpuStart;
    run.steal = StealPercent(ticksStart, MachineTicks());
    run.touchedMB = FaultedMegabytes(MinorFaults() - faultsStart);
    run.applied = AppliedSplits(control.scene());
    if (run.applied != file.splits || !host.errors.empty()) {
        run.error = host.errors.empty() ? "not every split was applied" : host.errors.front();
        return run;
    }
    run.total = Seconds(start, end);
    // The piece that completes the base scene also applies the records after it, so the
    // refining time starts when that piece was handed over, not when it returned.
    run.baseRead = Seconds(start, baseRead);
    run.refresh = Seconds(refreshStart, end);
    if (!ply.empty() && !WriteBinaryPly(*control.scene().objects.front(), ply)) {
        run.error = "cannot write the PLY";
        return run;
    }
    run.ok = true;
    return run;
}

constexpr int kRounds = 5;

std::string Spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.3f / %.3f / %.3f s", values.front(), values[values.size() / 2], values.back());
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Streams `file` with state.range(0) threads for the splits (0: as many as the viewer
// takes; 1: the whole process, helpers included, on one core) and Assimp's import of the
// final mesh, taking turns over five rounds with the same memory state for both (both
// after a warm-up when `memory` asks for one), and prints both beside each other.
void StreamToFullResolution(benchmark::State& state, const StreamedScene& file,
                            FreshMemory memory = FreshMemory::AsTheHostLeftIt) {
    PrintScene(file);
    const unsigned wanted = static_cast<unsigned>(state.range(0));
    SetDefaultSplitThreads(wanted);
    const unsigned threads = DefaultSplitThreads();
    // Named by the process, so that two benchmarks run at once do not import each other's file.
    const std::string ply = (std::filesystem::temp_directory_path() /
                             ("vistrel_streaming_bench." + std::to_string(getpid()) + ".ply"))
                                .string();
    for (auto _ : state) {
        std::vector<double> streams, imports, refining;
        for (int round = 0; round < kRounds; ++round) {
            const OneCore pinned(wanted == 1);
            auto stream = [&] {
                if (memory == FreshMemory::Warmed) WarmFreshMemory();
                const StreamRun run = StreamOnce(file, round == 0 ? ply : std::string());
                if (run.ok) {
                    streams.push_back(run.total);
                    refining.push_back(run.total - run.baseRead);
                    std::printf("  round %d: stream %.3f s (base read after %.3f s, normals %.3f s, CPU of its own "
                                "thread %.3f s, %.0f MB fresh memory, steal %.1f %%)\n",
                                round, run.total, run.baseRead, run.refresh, run.cpu, run.touchedMB, run.steal);
                }
                return run;
            };
            auto import = [&] {
                if (memory == FreshMemory::Warmed) WarmFreshMemory();
                const ImportRun run = AssimpImport(ply, file.fullFaces);
                if (run.seconds > 0) imports.push_back(run.seconds);
                return run.seconds > 0;
            };
            // Round 0 streams first, as it writes the PLY; then the order alternates.
            const bool importFirst = round % 2 == 1;
            if (importFirst && !import()) break;
            const StreamRun run = stream();
            if (!run.ok) {
                state.SkipWithError(run.error.c_str());
                std::filesystem::remove(ply);
                SetDefaultSplitThreads(0);
                return;
            }
            if (!importFirst && !import()) break;
        }
        std::filesystem::remove(ply);
        if (imports.size() != streams.size()) {
            state.SkipWithError("the Assimp import failed");
            break;
        }
        const double stream = Median(streams), assimp = Median(imports);
        std::printf("stream in 64 KiB pieces, splits on %s: %s (min / median / max), %.2f M splits/s overall, "
                    "%.2f M splits/s while refining\n",
                    wanted == 1 ? "1 thread, the process pinned to one core" : (std::to_string(threads) + " threads").c_str(),
                    Spread(streams).c_str(), file.splits / stream / 1e6, file.splits / Median(refining) / 1e6);
        std::printf("assimp plain import of the final mesh from binary PLY, interleaved: %s; stream / assimp = %.2f "
                    "(medians)\n",
                    Spread(imports).c_str(), stream / assimp);
        state.SetIterationTime(stream);
        state.counters["total_s"] = stream;
        state.counters["assimp_s"] = assimp;
        state.counters["vs_assimp"] = stream / assimp;
    }
    SetDefaultSplitThreads(0);
}

// Argument: the threads the splits are applied on, 0 for as many as the viewer takes
// (12 shows what more threads than that would do).
void BM_StreamToFullResolution(benchmark::State& state) { StreamToFullResolution(state, MillionFaceScene()); }
BENCHMARK(BM_StreamToFullResolution)->Arg(1)->Arg(0)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same, with the memory warmed first (WarmFreshMemory): how the two compare on a
// machine whose memory the host does not take back.
void BM_StreamToFullResolutionOnWarmMemory(benchmark::State& state) {
    StreamToFullResolution(state, MillionFaceScene(), FreshMemory::Warmed);
}
BENCHMARK(BM_StreamToFullResolutionOnWarmMemory)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same torus converted from a file that lists its vertices and triangles in random
// order: the converter's slot order, not the file's, decides how the stream uses memory.
void BM_StreamShuffledInputToFullResolution(benchmark::State& state) {
    StreamToFullResolution(state, MillionFaceScene(InputOrder::Shuffled));
}
BENCHMARK(BM_StreamShuffledInputToFullResolution)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Paints once per event-loop turn after an invalidation, as a widget's update() does, and
// notes when the base scene and the fully refined scene were first on screen.
class FramePainter {
public:
    explicit FramePainter(CVistrelCtrl& control) : control_(control) {}

    void Invalidated() {
        if (baseRead == Clock::time_point{} && control_.scene().objectCount() > 0) baseRead = Clock::now();
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { Paint(); }, Qt::QueuedConnection);
    }

    bool failed = false;
    int frames = 0;
    double paintSeconds = 0;
    Clock::time_point baseRead{}; // the first invalidation with the base scene in place
    Clock::time_point basePainted{}, fullPainted{};

private:
    void Paint() {
        pending_ = false;
        const Scene& scene = control_.scene();
        const bool hasBase = scene.objectCount() > 0;
        const bool full = hasBase && scene.totalSplits > 0 && AppliedSplits(scene) == scene.totalSplits;
        const auto start = Clock::now();
        if (!control_.OnDraw(kFrameWidth, kFrameHeight)) failed = true;
        const auto end = Clock::now();
        ++frames;
        paintSeconds += Seconds(start, end);
        if (hasBase && basePainted == Clock::time_point{}) basePainted = end;
        if (full && fullPainted == Clock::time_point{}) fullPainted = end;
    }

    CVistrelCtrl& control_;
    bool pending_ = false;
};

void BM_FirstFramesOverHttp(benchmark::State& state) {
    const StreamedScene& file = MillionFaceScene();
    PrintScene(file);
    std::vector<double> toBaseRuns;
    for (auto _ : state) {
        LoopbackHttpServer server(QByteArray(reinterpret_cast<const char*>(file.file.data()),
                                             static_cast<qsizetype>(file.file.size())));
        if (!server.Start()) {
            state.SkipWithError("the loopback server cannot listen");
            return;
        }
        QtHost host;
        CVistrelCtrl control(host);
        FramePainter painter(control);
        QObject::connect(&host, &QtHost::invalidated, [&painter] { painter.Invalidated(); });
        std::string error;
        QObject::connect(&host, &QtHost::errorReported, [&error](const QString& text) { error = text.toStdString(); });

        const auto requested = Clock::now();
        control.setFilename(server.Url().toStdString());
        QElapsedTimer limit;
        limit.start();
        while ((painter.fullPainted == Clock::time_point{} || control.downloadsRunning()) && error.empty() &&
               !painter.failed && limit.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (painter.failed || !error.empty() || painter.fullPainted == Clock::time_point{}) {
            state.SkipWithError(painter.failed ? "OnDraw failed" : !error.empty() ? error.c_str() : "never fully refined");
            return;
        }
        const auto firstByte = server.firstBodyByteSent();
        const double toBase = Seconds(firstByte, painter.basePainted);
        const double toFull = Seconds(firstByte, painter.fullPainted);
        state.SetIterationTime(toFull);
        std::printf("loopback HTTP, %d x %d frames: first byte -> base scene painted %.1f ms, -> fully refined "
                    "frame painted %.1f ms (request -> first byte %.1f ms, first byte -> base scene read %.1f ms); "
                    "%d frames painted, %.1f ms each on average, %.0f%% of the time painting\n",
                    kFrameWidth, kFrameHeight, toBase * 1e3, toFull * 1e3, Seconds(requested, firstByte) * 1e3,
                    Seconds(firstByte, painter.baseRead) * 1e3,
                    painter.frames, painter.paintSeconds / painter.frames * 1e3, 100 * painter.paintSeconds / toFull);
        toBaseRuns.push_back(toBase);
        state.counters["first_frame_ms"] = toBase * 1e3;
        state.counters["full_frame_ms"] = toFull * 1e3;
        state.counters["frames"] = painter.frames;
    }
    if (!toBaseRuns.empty())
        std::printf("first byte -> base scene painted over %zu runs: %s\n", toBaseRuns.size(), Spread(toBaseRuns).c_str());
}
BENCHMARK(BM_FirstFramesOverHttp)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vistrel::bench

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv); // the Qt host's downloads and posted messages need it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
