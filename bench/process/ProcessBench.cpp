// Whole processes against whole processes, the figures a user of the commands feels:
//  - converting a mesh to a 10,000-face base (`vistrel convert`) beside a program that
//    reads the same PLY and simplifies it with meshoptimizer, at 100k, 300k and 1M faces;
//  - streaming the converted scene to full resolution (`vistrel info`) beside a program
//    importing the full mesh's PLY with Assimp, at the same sizes, and at 1M faces with
//    each pinned to one core;
//  - painting the 1M-face scene to an 800 x 600 picture (`vistrel render`) beside
//    `f3d --output` of the PLY;
//  - start-up: `vistrel info` of an 8k-face scene beside the Assimp program on its PLY.
// Each line gives min / median / max time and peak memory of interleaved runs, and the
// ratios of the medians. With VISTREL_BASELINE naming another build's vistrel binary,
// start-up, streaming, conversion and painting also take turns with that build, for
// before / after figures.
#include "GeneratedMesh.h"
#include "WholeProcess.h"

#include "scene/Scene.h"
#include "scene/ViewPlacement.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vistrel::bench {
namespace {

constexpr int kRounds = 5;
constexpr int kStartUpRounds = 11; // a start-up run is short, and the machine's noise is not
constexpr int kBaseFaces = 10000;

struct GridSize {
    const char* label;
    int cellsU, cellsV; // 2 faces a cell
};
constexpr GridSize kSizes[] = {{"100k", 316, 158}, {"300k", 548, 274}, {"1M", 1000, 500}};
constexpr GridSize kStartUpSize = {"8k", 64, 64};

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("vistrel_process_bench." + std::to_string(getpid()) + "." + name)).string();
}
std::string PlyOf(const GridSize& size) { return TempPath(std::string(size.label) + ".ply"); }
std::string SceneOf(const GridSize& size) { return TempPath(std::string(size.label) + ".3dp"); }

// The PLY of every size, and its conversion, made once before any run is timed.
bool WriteInputs() {
    std::vector<GridSize> all(std::begin(kSizes), std::end(kSizes));
    all.push_back(kStartUpSize);
    for (const GridSize& size : all) {
        Scene scene;
        ViewState viewState;
        BuildWavyGrid(scene, viewState, size.cellsU, size.cellsV);
        if (!WritePly(scene, PlyOf(size))) return false;
        if (RunProcess({VISTREL_PROGRAM, "convert", PlyOf(size), SceneOf(size), "--base-faces",
                        std::to_string(std::min(kBaseFaces, size.cellsU * size.cellsV))})
                .seconds < 0)
            return false;
    }
    return true;
}

void Report(benchmark::State& state, const std::string& what, std::vector<Side>& sides, int oneCore = -1,
            int rounds = kRounds) {
    for (auto _ : state) {
        if (!RunInterleaved(sides, rounds, oneCore)) {
            state.SkipWithError("a run failed");
            return;
        }
        std::vector<double> ours;
        for (const ProcessRun& run : sides.front().runs) ours.push_back(run.seconds);
        state.SetIterationTime(SpreadOf(ours).median);
    }
    PrintComparison(what, sides);
    std::fflush(stdout);
}

// The other build's command as one more side, when VISTREL_BASELINE names its binary.
void AddBaseline(std::vector<Side>& sides, std::vector<std::string> arguments) {
    const char* baseline = std::getenv("VISTREL_BASELINE");
    if (baseline == nullptr || *baseline == 0) return;
    const std::string name = "baseline vistrel " + arguments.front();
    arguments.insert(arguments.begin(), baseline);
    sides.push_back({name, std::move(arguments), {}});
}

void BM_Convert(benchmark::State& state) {
    const GridSize& size = kSizes[state.range(0)];
    const std::string base = std::to_string(kBaseFaces);
    std::vector<Side> sides = {
        {"vistrel convert", {VISTREL_PROGRAM, "convert", PlyOf(size), TempPath("out.3dp"), "--base-faces", base}, {}},
        {"meshoptimizer program", {MESHOPT_PEER, PlyOf(size), base}, {}},
    };
    AddBaseline(sides, {"convert", PlyOf(size), TempPath("baseline.3dp"), "--base-faces", base});
    Report(state, std::string("convert ") + size.label + " faces to a " + base + "-face base", sides);
}

void BM_StreamToFullResolution(benchmark::State& state) {
    const GridSize& size = kSizes[state.range(0)];
    const int oneCore = static_cast<int>(state.range(1));
    std::vector<Side> sides = {
        {"vistrel info", {VISTREL_PROGRAM, "info", SceneOf(size)}, {}},
        {"Assimp import program", {ASSIMP_PEER, PlyOf(size)}, {}},
    };
    AddBaseline(sides, {"info", SceneOf(size)});
    Report(state,
           std::string("stream ") + size.label + " faces to full resolution" +
               (oneCore >= 0 ? ", both pinned to core " + std::to_string(oneCore) : ""),
           sides, oneCore);
}

void BM_StartUp(benchmark::State& state) {
    std::vector<Side> sides = {
        {"vistrel info", {VISTREL_PROGRAM, "info", SceneOf(kStartUpSize)}, {}},
        {"Assimp import program", {ASSIMP_PEER, PlyOf(kStartUpSize)}, {}},
    };
    AddBaseline(sides, {"info", SceneOf(kStartUpSize)});
    Report(state, "start-up: an 8k-face file", sides, -1, kStartUpRounds);
}

void BM_Render(benchmark::State& state) {
    const GridSize& size = kSizes[2];
    std::vector<Side> sides = {
        {"vistrel render", {VISTREL_PROGRAM, "render", SceneOf(size), "-o", TempPath("vistrel.png")}, {}},
        {"f3d --output", {"f3d", "--output=" + TempPath("f3d.png"), "--resolution=800,600", PlyOf(size)}, {}},
    };
    AddBaseline(sides, {"render", SceneOf(size), "-o", TempPath("baseline.png")});
    Report(state, "paint 1M faces to an 800x600 picture", sides);
}

// f3d needs an X display even to render to a file. Without one, a private Xvfb is
// started for the run (outside every timed region) and stopped at the end.
class PrivateDisplay {
public:
    PrivateDisplay() {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != 0) return;
        if (!HaveProgram("Xvfb")) return;
        const std::string name = ":" + std::to_string(90 + getpid() % 100);
        std::vector<std::string> argv = {"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, args.data(), environ) != 0) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~PrivateDisplay() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

void RemoveInputs() {
    std::vector<GridSize> all(std::begin(kSizes), std::end(kSizes));
    all.push_back(kStartUpSize);
    for (const GridSize& size : all) {
        std::filesystem::remove(PlyOf(size));
        std::filesystem::remove(SceneOf(size));
    }
    for (const char* name : {"out.3dp", "baseline.3dp", "vistrel.png", "f3d.png", "baseline.png"}) std::filesystem::remove(TempPath(name));
}

} // namespace
} // namespace vistrel::bench

int main(int argc, char** argv) {
    using namespace vistrel::bench;
    benchmark::Initialize(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!WriteInputs()) {
        std::fprintf(stderr, "cannot write or convert the input meshes\n");
        RemoveInputs();
        return 1;
    }
    const int lastCore = static_cast<int>(std::thread::hardware_concurrency()) - 1;
    benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (int size = 0; size < 3; ++size)
        benchmark::RegisterBenchmark("BM_StreamToFullResolution", BM_StreamToFullResolution)
            ->Args({size, -1})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StreamToFullResolution", BM_StreamToFullResolution)
        ->Args({2, lastCore})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (int size = 0; size < 3; ++size)
        benchmark::RegisterBenchmark("BM_Convert", BM_Convert)->Arg(size)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    std::unique_ptr<PrivateDisplay> display;
    if (HaveProgram("f3d")) {
        display = std::make_unique<PrivateDisplay>();
        benchmark::RegisterBenchmark("BM_Render", BM_Render)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    } else {
        std::printf("f3d not installed: no render comparison (apt-get install f3d)\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveInputs();
    return 0;
}
