// Frame time (the Time column, ms per frame) at 800 x 600 for a 1,000,000-face mesh in each drawing mode: render, wait
// for GL, and copy the rows out top-down as a widget paint does. Beside it, whole
// process against whole process: this program reading the mesh from a PLY file and
// painting one shaded frame to an image file, and f3d (when installed) doing the same.
//
//   viewer_bench                         the benchmarks and the f3d ratio
//   viewer_bench --render-once IN OUT    one shaded frame of IN (PLY) written to OUT (PPM)
#include "GeneratedMesh.h"

#include "viewer/DisplaySettings.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vistrel::bench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCellsU = 1000; // 1000 x 500 cells x 2 = 1,000,000 faces
constexpr int kCellsV = 500;

struct FrameScene {
    Scene scene;
    ViewState viewState;
};

FrameScene& SharedScene() {
    static FrameScene* shared = [] {
        auto* built = new FrameScene;
        BuildWavyGrid(built->scene, built->viewState, kCellsU, kCellsV);
        return built;
    }();
    return *shared;
}

bool PaintOnce(OffscreenSurface& surface, const Scene& scene, const ViewState& viewState,
               const DisplaySettings& settings, std::vector<uint8_t>& rows) {
    if (!surface.MakeCurrent(kWidth, kHeight)) return false;
    RenderScene(scene, viewState, settings, surface.aspect());
    surface.Finish();
    surface.CopyRowsTopDown(rows.data(), static_cast<size_t>(kWidth) * OffscreenSurface::kBytesPerPixel);
    return true;
}

void BM_Frame(benchmark::State& state) {
    FrameScene& frame = SharedScene();
    DisplaySettings settings;
    settings.polymode = static_cast<int32_t>(state.range(0));
    OffscreenSurface surface;
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * OffscreenSurface::kBytesPerPixel);
    for (auto _ : state) {
        if (!PaintOnce(surface, frame.scene, frame.viewState, settings, rows)) {
            state.SkipWithError(surface.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    static const char* const kModeNames[] = {"points", "wireframe", "shaded", "textured"};
    state.SetLabel(kModeNames[state.range(0)]);
    state.counters["faces"] = static_cast<double>(frame.scene.objects.front()->faceSlots());
}
BENCHMARK(BM_Frame)->DenseRange(kPolyPoints, kPolyTextured)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- whole process against whole process ---------------------------------------

std::string PlyPath() { return (std::filesystem::temp_directory_path() / "vistrel_bench_1M.ply").string(); }
std::string OutputPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Runs a program to its end; returns its exit status (-1 when it could not start).
int Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, double>& WholeProcessSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void TimeProcess(benchmark::State& state, const std::string& name, const std::vector<std::string>& argv) {
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = Run(argv);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError((name + " failed").c_str());
            return;
        }
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    WholeProcessSeconds()[name] = total / static_cast<double>(state.iterations());
}

void BM_WholeProcessVistrel(benchmark::State& state) {
    TimeProcess(state, "vistrel", {"/proc/self/exe", "--render-once", PlyPath(), OutputPath("vistrel_bench.ppm")});
}

void BM_WholeProcessF3d(benchmark::State& state) {
    TimeProcess(state, "f3d",
                {"f3d", "--output=" + OutputPath("f3d_bench.png"), "--resolution=800,600", "--quiet",
                 // the same camera as ours, so both fill the same pixels
                 "--camera-position=0,-4.2,0.6", "--camera-focal-point=0,0,0", "--camera-view-up=0,0,1",
                 "--camera-view-angle=45", PlyPath()});
}

bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// f3d needs an X display even to render to a file. Without one, a private Xvfb is
// started for the run (outside the timed region) and stopped at the end.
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

int RenderOnce(const std::string& input, const std::string& output) {
    Scene scene;
    ViewState viewState;
    if (!ReadPly(input, scene, viewState)) {
        std::fprintf(stderr, "%s: not a PLY file this bench wrote\n", input.c_str());
        return 1;
    }
    DisplaySettings settings;
    settings.polymode = kPolyShaded;
    OffscreenSurface surface;
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * OffscreenSurface::kBytesPerPixel);
    if (!PaintOnce(surface, scene, viewState, settings, rows)) {
        std::fprintf(stderr, "%s\n", surface.error().c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (size_t pixel = 0; pixel < rows.size(); pixel += 4) out.write(reinterpret_cast<const char*>(&rows[pixel]), 3);
    return out ? 0 : 1;
}

} // namespace
} // namespace vistrel::bench

int main(int argc, char** argv) {
    using namespace vistrel::bench;
    if (argc == 4 && std::string(argv[1]) == "--render-once") return RenderOnce(argv[2], argv[3]);

    benchmark::Initialize(&argc, argv);
    if (!WritePly(SharedScene().scene, PlyPath())) {
        std::fprintf(stderr, "cannot write %s\n", PlyPath().c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_WholeProcessVistrel", BM_WholeProcessVistrel)
        ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    std::unique_ptr<PrivateDisplay> display;
    const bool haveF3d = HaveProgram("f3d");
    if (haveF3d) {
        display = std::make_unique<PrivateDisplay>();
        benchmark::RegisterBenchmark("BM_WholeProcessF3d", BM_WholeProcessF3d)
            ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& seconds = WholeProcessSeconds();
    if (seconds.count("vistrel") != 0 && seconds.count("f3d") != 0) {
        std::printf("whole process, 1,000,000 faces to an 800x600 image: vistrel %.0f ms, f3d %.0f ms, "
                    "f3d / vistrel = %.2f\n",
                    seconds.at("vistrel") * 1e3, seconds.at("f3d") * 1e3, seconds.at("f3d") / seconds.at("vistrel"));
    } else if (!haveF3d) {
        std::printf("f3d not installed: no peer figure (apt-get install f3d)\n");
    }
    std::remove(PlyPath().c_str());
    return 0;
}
