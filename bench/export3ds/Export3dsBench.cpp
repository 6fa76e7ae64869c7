// Saving a 1,000,000-face scene as 3DS.
//  - Whole processes: `vistrel export scene.3dp out.3ds` (read the progressive file,
//    stream it to full resolution, write the 3DS file) beside `assimp export scene.ply
//    out.3ds` (read the same final mesh from binary PLY, write its 3DS file), as a ratio.
//  - The writers alone, in-process: the control's save3DS of the streamed scene beside
//    Assimp's 3DS exporter on the imported mesh.

#include "StreamedScene.h"

#include "control/VistrelCtrl.h"
#include "support/ScriptedHost.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vistrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The files both sides read, written once per process into a folder of its own.
struct Inputs {
    // Set before any step that can return early, so main can delete the folder even when ok is
    // false.
    fs::path folder;
    fs::path scene3dp;
    fs::path ply;
    // Taken from the control after streaming, so it counts the faces of the mesh that goes into
    // the PLY.
    int64_t faces = 0;
    // Stays false unless the streamed scene holds exactly one object and its PLY was written; both
    // benchmarks skip with an error in that case.
    bool ok = false;
};

// Streams the scene through a control to full resolution, as `vistrel export` does.
void StreamWhole(CVistrelCtrl& control, testing::ScriptedHost& host, const std::vector<uint8_t>& file) {
    // The order matters: the file is named first, then its bytes and their end are delivered under
    // the same id 0, and Pump runs last. Callers read or save the scene only after this returns.
    control.setFilename("million.3dp");
    host.Deliver(0, file);
    host.Finish(0);
    host.Pump();
}

// The lambda initialises a function-local static, so the folder, the 3DP file and the PLY are made
// on the first call and shared by later ones. The PLY is written from the streamed control, which
// gives both exporters the same final mesh.
const Inputs& MillionFaceInputs() {
    static const Inputs inputs = [] {
        Inputs made;
        made.folder = fs::temp_directory_path() / ("vistrel_export3ds_bench." + std::to_string(getpid()));
        fs::create_directories(made.folder);
        made.scene3dp = made.folder / "million.3dp";
        made.ply = made.folder / "million.ply";
        const StreamedScene& scene = MillionFaceScene();
        std::ofstream(made.scene3dp, std::ios::binary)
            .write(reinterpret_cast<const char*>(scene.file.data()), static_cast<std::streamsize>(scene.file.size()));
        testing::ScriptedHost host;
        CVistrelCtrl control(host);
        StreamWhole(control, host, scene.file);
        if (control.scene().objectCount() != 1) return made;
        made.faces = control.scene().objects.front()->activeFaces;
        made.ok = WriteBinaryPly(*control.scene().objects.front(), made.ply.string());
        return made;
    }();
    return inputs;
}

// Wall time of a shell command with its output discarded; negative when it failed.
double RunSeconds(const std::string& command) {
    // The time includes starting the shell and the program, equally for both sides. Any non-zero
    // status becomes -1, so callers test for a negative value before using the result.
    const auto start = Clock::now();
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    const double seconds = Seconds(start, Clock::now());
    return status == 0 ? seconds : -1.0;
}

// The shell's own lookup decides this through its exit status, without starting assimp.
bool AssimpCommandInstalled() { return std::system("command -v assimp > /dev/null 2>&1") == 0; }

void BM_ExportCommandBesideAssimpCommand(benchmark::State& state) {
    const Inputs& inputs = MillionFaceInputs();
    if (!inputs.ok) {
        state.SkipWithError("the scene could not be prepared");
        return;
    }
    const fs::path ours = inputs.folder / "vistrel.3ds";
    const fs::path theirs = inputs.folder / "assimp.3ds";
    const bool peer = AssimpCommandInstalled();
    for (auto _ : state) {
        // Deleting the previous output, outside the timed call, makes each run create its file
        // afresh and the size printed below belong to this run.
        fs::remove(ours);
        const double vistrel = RunSeconds(std::string(VISTREL_COMMAND) + " export " + inputs.scene3dp.string() + " " +
                                          ours.string());
        if (vistrel < 0) {
            state.SkipWithError("vistrel export failed");
            return;
        }
        // Only vistrel's time becomes the benchmark's reported time. The assimp time appears just
        // in the printed line and the counters, so a missing or failing assimp still leaves a
        // valid iteration.
        state.SetIterationTime(vistrel);
        std::printf("vistrel export of %lld faces, 3DP to 3DS, whole process: %.3f s (%.1f MB written)\n",
                    static_cast<long long>(inputs.faces), vistrel, fs::file_size(ours) / 1e6);
        state.counters["vistrel_s"] = vistrel;
        if (!peer) {
            std::printf("assimp export: not installed (assimp-utils)\n");
            continue;
        }
        fs::remove(theirs);
        const double assimp = RunSeconds("assimp export " + inputs.ply.string() + " " + theirs.string());
        if (assimp < 0) {
            std::printf("assimp export failed\n");
            continue;
        }
        std::printf("assimp export of the same mesh, PLY to 3DS, whole process: %.3f s (%.1f MB written); "
                    "vistrel / assimp = %.2f\n",
                    assimp, fs::file_size(theirs) / 1e6, vistrel / assimp);
        state.counters["assimp_s"] = assimp;
        // Below 1 means vistrel was faster: 1.5 s against 3.0 s gives 0.50. Counters are
        // overwritten on each pass, so the report shows the last iteration while the printed lines
        // show all three.
        state.counters["vs_assimp"] = vistrel / assimp;
    }
}
// Manual time is needed because the loop body also runs assimp and deletes files, which would
// otherwise be counted.
BENCHMARK(BM_ExportCommandBesideAssimpCommand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WritersAloneInProcess(benchmark::State& state) {
    const Inputs& inputs = MillionFaceInputs();
    if (!inputs.ok) {
        state.SkipWithError("the scene could not be prepared");
        return;
    }
    testing::ScriptedHost host;
    CVistrelCtrl control(host);
    std::vector<uint8_t> file(MillionFaceScene().file);
    // Streaming and the Assimp import both finish before the loop, so the timed regions cover only
    // the writers.
    StreamWhole(control, host, file);
    Assimp::Importer importer;
    // Flag 0 asks for no post-processing. The importer owns the returned scene, so it must stay
    // alive through the loop; a null result only drops the Assimp half of each iteration.
    const aiScene* imported = importer.ReadFile(inputs.ply.string(), 0);
    Assimp::Exporter exporter;
    const fs::path ours = inputs.folder / "inprocess-vistrel.3ds";
    const fs::path theirs = inputs.folder / "inprocess-assimp.3ds";
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool saved = control.save3DS(ours.string());
        const double vistrel = Seconds(start, Clock::now());
        if (!saved) {
            state.SkipWithError("save3DS failed");
            return;
        }
        state.SetIterationTime(vistrel);
        // For example, 1,000,000 faces in 0.5 s prints 2.0 M faces/s.
        std::printf("save3DS of %lld faces: %.3f s, %.1f M faces/s\n", static_cast<long long>(inputs.faces), vistrel,
                    inputs.faces / vistrel / 1e6);
        state.counters["vistrel_s"] = vistrel;
        if (imported == nullptr) continue;
        const auto peerStart = Clock::now();
        const bool exported = exporter.Export(imported, "3ds", theirs.string()) == AI_SUCCESS;
        const double assimp = Seconds(peerStart, Clock::now());
        if (!exported) {
            std::printf("assimp's 3DS exporter failed: %s\n", exporter.GetErrorString());
            continue;
        }
        std::printf("assimp's 3DS exporter on the imported mesh: %.3f s; vistrel / assimp = %.2f\n", assimp,
                    vistrel / assimp);
        state.counters["assimp_s"] = assimp;
        state.counters["vs_assimp"] = vistrel / assimp;
    }
}
BENCHMARK(BM_WritersAloneInProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vistrel::bench

// A hand-written main replaces BENCHMARK_MAIN so that the shared folder, with the inputs and every
// 3DS output, can be removed once the benchmarks are done.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const vistrel::bench::Inputs& inputs = vistrel::bench::MillionFaceInputs();
    // Passing an error code keeps a failed removal from throwing, and the exit status stays 0.
    std::error_code ignored;
    std::filesystem::remove_all(inputs.folder, ignored);
    return 0;
}
