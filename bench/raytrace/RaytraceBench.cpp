// The raytracer's speed beside its peers, on the bundled sample and on a 1,000,000-face
// scene:
// - ray queries: FindFirstHit on one thread against Embree 3's rtcIntersect1 on the same
//   triangles and the same primary rays (and how often the two name the same face);
// - the octree build against Embree's scene commit;
// - whole renders against POV-Ray 3.7 on the same scene exported as mesh2, at the same
//   size and ray depth, with comparable antialiasing, on one thread and on all.
// The figures and their ratios are printed at the end.

#include "PovExport.h"
#include "GeneratedMesh.h"

#include "StreamedSample.h"
#include "control/VistrelCtrl.h"
#include "raytrace/LiteralSearch.h"
#include "raytrace/Octree.h"
#include "raytrace/RayQueries.h"
#include "raytrace/RenderImage.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

Scene& SampleScene() {
    // Both statics live until the program ends, so the benchmarks share one scene and the
    // preparation runs once, outside their timed loops.
    static bench::StreamedSample sample(VISTREL_SAMPLE_SCENE);
    static bool prepared = false;
    if (!prepared) sample.control.PrepareRaytrace();
    prepared = true;
    return sample.control.scene();
}

// 708 x 707 cells of a waving height field, two faces a cell: 1,001,112 faces.
Scene& MillionScene() {
    // The scene is static so that the reference returned stays valid; the grid is built on the
    // first call only.
    static Scene scene;
    static bool built = false;
    if (!built) {
        ViewState viewState;
        bench::BuildWavyGrid(scene, viewState, 708, 707);
        built = true;
    }
    return scene;
}

// The benchmarks' first argument chooses the scene: 0 is the sample, anything else the large grid.
// kSceneNames must keep the same order, since labels and the final table index it with the same
// number.
Scene& SceneNamed(int which) { return which == 0 ? SampleScene() : MillionScene(); }
const char* kSceneNames[] = {"sample", "1M faces"};

const COctree& TreeOf(Scene& scene) {
    // Builds only when the scene has no tree yet, with the same arguments as BM_OctreeBuild. That
    // benchmark and BM_RenderImage reset scene.octree, so a benchmark should ask here for the tree
    // rather than keep a reference from an earlier one.
    if (OctreeOf(scene) == nullptr) BuildOctree(scene, 5, 11);
    return *OctreeOf(scene);
}

constexpr int kRayWidth = 640, kRayHeight = 480;

std::vector<Vec3> PrimaryRays(const Scene& scene) {
    // One direction per pixel, 307,200 in all, row by row. Adding 0.5 aims at the pixel's centre.
    // Only directions are stored; the origin of each is scene.view.eye.
    std::vector<Vec3> rays;
    rays.reserve(kRayWidth * kRayHeight);
    for (int y = 0; y < kRayHeight; ++y)
        for (int x = 0; x < kRayWidth; ++x) rays.push_back(PrimaryRayDirection(scene.view, kRayWidth, kRayHeight, x + 0.5, y + 0.5));
    return rays;
}

// Figures gathered by the benchmarks, printed side by side at the end.
std::map<std::string, double> figures;

// Embree 3 over the same triangles, in the octree's face order, so face ids compare.
struct EmbreeScene {
    // Keeps Embree's own build work on one thread.
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = nullptr;
    double commitSeconds = 0;

    // Copies the octree's triangles into Embree's buffers and commits them. Each face gets three
    // vertices of its own, even where neighbours share corners, so primitive number f is the
    // tree's face f and Intersect can return primID without a lookup table.
    explicit EmbreeScene(const COctree& tree) {
        const auto start = std::chrono::steady_clock::now();
        scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const size_t faces = static_cast<size_t>(tree.faceCount());
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                     RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * faces));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                       RTC_FORMAT_UINT3, 3 * sizeof(unsigned), faces));
        for (size_t f = 0; f < faces; ++f)
            for (int k = 0; k < 3; ++k) {
                // Corner 1 of face 2 fills vertices[21] to vertices[23], as 9 * 2 + 3 * 1 = 21,
                // and indices[7] holds 7.
                const Vec3 p = tree.face(static_cast<int32_t>(f)).face->vertices[k]->position;
                vertices[9 * f + 3 * k] = p.x;
                vertices[9 * f + 3 * k + 1] = p.y;
                vertices[9 * f + 3 * k + 2] = p.z;
                indices[3 * f + k] = static_cast<unsigned>(3 * f + k);
            }
        // The order matters: the buffers must be filled before the geometry is committed, and the
        // geometry attached before the scene is committed.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        // The scene holds its own reference once the geometry is attached, so dropping this one
        // leaves the scene as its owner.
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
        commitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    // The face hit, or -1.
    int Intersect(Vec3 origin, Vec3 direction, RTCIntersectContext& context) const {
        // RTCRayHit starts uninitialised, and Embree shortens tfar when it finds a hit, so every
        // ray gets a freshly filled structure.
        RTCRayHit hit;
        hit.ray.org_x = origin.x, hit.ray.org_y = origin.y, hit.ray.org_z = origin.z;
        hit.ray.dir_x = direction.x, hit.ray.dir_y = direction.y, hit.ray.dir_z = direction.z;
        hit.ray.tnear = 0.01f; // as our queries ignore hits this near
        hit.ray.tfar = 1e30f;
        // All bits set, so no geometry mask can filter the ray out.
        hit.ray.mask = ~0u;
        hit.ray.flags = 0;
        hit.ray.time = 0;
        // Embree writes geomID only on a hit. Without this line a miss could not be told from a
        // hit, and primID would be read without having been set.
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &hit);
        return hit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : static_cast<int>(hit.hit.primID);
    }
};

// The share of the rays on which FindFirstHit gives the literal traversal's face,
// distance and point, to the bit.
double LiteralShare(const COctree& tree, Vec3 origin, const std::vector<Vec3>& rays) {
    int64_t same = 0;
    for (const Vec3& direction : rays) {
        Vec3 fastHit, literalHit;
        float fastDistance = 0, literalDistance = 0;
        const int32_t fast = FindFirstHit(tree, origin, direction, BackFaces::Visible, fastHit, fastDistance);
        // The literal search runs only if the ray meets the root box, for which BoxExitDistance
        // returns something other than -1; otherwise the answer stays kNoFace.
        int32_t literal = kNoFace;
        if (BoxExitDistance(tree.rootMin(), tree.rootMax(), origin, direction) != -1.0f)
            literal = testing::LiteralSearch(tree, tree.root(), origin, direction, literalHit, literalDistance);
        // If both find no face, the ray counts as agreeing and the distances and points are not
        // looked at. For a hit, comparing the distances' bits is stricter than ==, as 0 and -0
        // then differ.
        same += fast == literal && (fast == kNoFace || (std::bit_cast<uint32_t>(fastDistance) ==
                                                            std::bit_cast<uint32_t>(literalDistance) &&
                                                        fastHit == literalHit));
    }
    return static_cast<double>(same) / static_cast<double>(rays.size());
}

void BM_FindFirstHit(benchmark::State& state) {
    Scene& scene = SceneNamed(static_cast<int>(state.range(0)));
    const COctree& tree = TreeOf(scene);
    // The tree and the rays are made before the loop, so the loop times queries only.
    const std::vector<Vec3> rays = PrimaryRays(scene);
    int64_t hits = 0;
    for (auto _ : state) {
        // Reset on every pass, so the counter shows the hits of one pass, not a sum that grows
        // with the iteration count. Adding up the results also keeps the queries from being
        // optimised away.
        hits = 0;
        for (const Vec3& direction : rays) {
            Vec3 point;
            float distance;
            hits += FindFirstHit(tree, scene.view.eye, direction, BackFaces::Visible, point, distance) != kNoFace;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
    state.counters["hits"] = static_cast<double>(hits);
    // The library multiplies this by the iterations and divides by the time: 307,200 rays in 0.1 s
    // per pass give 3.072 million rays/s. The final table finds the figure under this counter's
    // name.
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
    // Worked out after the timed loop, so the slow comparison costs the measurement nothing.
    state.counters["literal"] = LiteralShare(tree, scene.view.eye, rays);
    state.SetLabel(kSceneNames[state.range(0)]);
}

void BM_EmbreeIntersect1(benchmark::State& state) {
    Scene& scene = SceneNamed(static_cast<int>(state.range(0)));
    const COctree& tree = TreeOf(scene);
    // Built from the octree's faces before the loop, so neither the copy nor the commit is part of
    // the query time.
    const EmbreeScene embree(tree);
    const std::vector<Vec3> rays = PrimaryRays(scene);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Vec3& direction : rays) hits += embree.Intersect(scene.view.eye, direction, context) >= 0;
    }
    // How often Embree and our queries name the same face (they differ on shared edges,
    // and where Embree's watertight test and our crossing test disagree).
    int64_t same = 0;
    // A second, untimed pass over the same rays. Rays that miss in both count as the same only as
    // long as kNoFace equals the -1 Intersect returns.
    for (const Vec3& direction : rays) {
        Vec3 point;
        float distance;
        same += FindFirstHit(tree, scene.view.eye, direction, BackFaces::Visible, point, distance) ==
                embree.Intersect(scene.view.eye, direction, context);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(rays.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["same face"] = static_cast<double>(same) / static_cast<double>(rays.size());
    state.SetLabel(kSceneNames[state.range(0)]);
}

// What a ray costs that misses the scene's box: the primary rays turned round, away from
// the scene (the eye lies outside its box), so every one is turned down at the root.
void BM_FindFirstHitMiss(benchmark::State& state) {
    Scene& scene = SceneNamed(static_cast<int>(state.range(0)));
    const COctree& tree = TreeOf(scene);
    std::vector<Vec3> rays = PrimaryRays(scene);
    for (Vec3& direction : rays) direction = direction * -1.0f;
    // Not reset between passes, unlike in BM_FindFirstHit: a single hit in any pass means the rays
    // do not measure a miss, and the benchmark ends with an error.
    int64_t hits = 0;
    for (auto _ : state)
        for (const Vec3& direction : rays) {
            Vec3 point;
            float distance;
            hits += FindFirstHit(tree, scene.view.eye, direction, BackFaces::Visible, point, distance) != kNoFace;
        }
    if (hits != 0) state.SkipWithError("a turned-round ray hit the scene: the eye is inside its box");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
    // The rate comes out in rays per nanosecond and kInvert turns it into nanoseconds per ray:
    // 307,200 rays in 3.072 ms are 0.1 rays per ns, so 10 ns each.
    state.counters["ns/ray"] = benchmark::Counter(static_cast<double>(rays.size()) * 1e-9,
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(kSceneNames[state.range(0)]);
}

void BM_EmbreeIntersect1Miss(benchmark::State& state) {
    Scene& scene = SceneNamed(static_cast<int>(state.range(0)));
    const COctree& tree = TreeOf(scene);
    const EmbreeScene embree(tree);
    std::vector<Vec3> rays = PrimaryRays(scene);
    for (Vec3& direction : rays) direction = direction * -1.0f;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    int64_t hits = 0;
    for (auto _ : state)
        for (const Vec3& direction : rays) hits += embree.Intersect(scene.view.eye, direction, context) >= 0;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
    // Unlike BM_FindFirstHitMiss, this one shows its hits as a counter summed over all passes
    // instead of ending with an error.
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["ns/ray"] = benchmark::Counter(static_cast<double>(rays.size()) * 1e-9,
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(kSceneNames[state.range(0)]);
}

void BM_OctreeBuild(benchmark::State& state) {
    Scene& scene = MillionScene();
    for (auto _ : state) {
        // Makes every pass build from nothing. Freeing the previous tree falls inside the timed
        // loop. The last tree stays in the scene, where the counters below and later calls of
        // TreeOf find it.
        scene.octree.reset();
        BuildOctree(scene, 5, 11);
    }
    state.counters["faces"] = OctreeOf(scene)->faceCount();
    state.counters["nodes"] = OctreeOf(scene)->innerNodeCount() + OctreeOf(scene)->leafCount();
    state.counters["MB"] = static_cast<double>(OctreeOf(scene)->memoryBytes()) / 1e6;
}

void BM_EmbreeCommit(benchmark::State& state) {
    // The tree only supplies the triangles here. Fetching it before the loop keeps a possible
    // octree build out of Embree's time.
    const COctree& tree = TreeOf(MillionScene());
    for (auto _ : state) {
        // Made and destroyed in each pass, so the time covers creating the device, copying the
        // triangles, both commits and the release.
        const EmbreeScene embree(tree);
        benchmark::DoNotOptimize(embree.scene);
    }
}

constexpr int kRenderWidth = 1024, kRenderHeight = 768, kRenderDepth = 3;

// hardware_concurrency may return 0 when the count is unknown; the result is then 1.
int AllThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void BM_RenderImage(benchmark::State& state) {
    Scene& scene = SceneNamed(static_cast<int>(state.range(0)));
    RenderSettings settings;
    settings.width = kRenderWidth;
    settings.height = kRenderHeight;
    settings.maxRayDepth = kRenderDepth;
    settings.antialiasDepth = 1; // 3 x 3 rays on edge pixels
    settings.antialiasFactor = 32;
    // The second argument chooses the threads: 0 means one, 1 means all. BM_PovRay reads it the
    // same way, so equal argument pairs can be compared.
    settings.threads = state.range(1) == 0 ? 1 : AllThreads();
    RenderReporter quiet;
    for (auto _ : state) {
        scene.octree.reset(); // the octree build is part of a first render, as POV-Ray's is
        const RenderResult result = RenderImage(scene, scene.view, settings, quiet);
        benchmark::DoNotOptimize(result.image.pixels.data());
    }
    state.counters["threads"] = settings.threads;
    state.SetLabel(kSceneNames[state.range(0)]);
}

// The sum of the "(N seconds)" POV-Ray's log gives for its parse, bounding and trace.
double PovRayOwnSeconds(const std::string& logPath) {
    std::ifstream log(logPath);
    double total = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.find("Parse Time:") == std::string::npos && line.find("Bounding Time:") == std::string::npos &&
            line.find("Trace Time:") == std::string::npos)
            continue;
        // The figure wanted follows the last parenthesis, and atof stops at the first character
        // that is not part of a number: "(2.345 seconds)" adds 2.345. A line without a parenthesis
        // adds nothing, and a log that cannot be opened gives 0.
        const size_t open = line.rfind('(');
        if (open != std::string::npos) total += std::atof(line.c_str() + open + 1);
    }
    return total;
}

void BM_PovRay(benchmark::State& state) {
    Scene& scene = SceneNamed(static_cast<int>(state.range(0)));
    const int threads = state.range(1) == 0 ? 1 : AllThreads();
    const std::string folder = (std::filesystem::temp_directory_path() / "vistrel-povray-bench").string();
    // The folder has to exist before WritePovScene opens files in it.
    std::filesystem::create_directories(folder);
    bench::PovOptions options;
    options.width = kRenderWidth;
    options.height = kRenderHeight;
    options.maxRayDepth = kRenderDepth;
    options.headlight = scene.headlight != 0;
    // The export is done once, before the timed loop. The scene names its textures without a
    // folder, so the command below changes into this folder first, which is also where its log
    // ends up.
    const std::string path = bench::WritePovScene(scene, scene.view, options, folder);
    // Adaptive antialiasing of the pixels whose colour differs from their neighbours' by
    // more than 0.125 (32 of 255), with 3 x 3 rays: as ours at depth 1, factor 32.
    const std::string command = "cd " + folder + " && povray -D -V +I" + path + " +O" + folder + "/povray.png +W" +
                                std::to_string(kRenderWidth) + " +H" + std::to_string(kRenderHeight) +
                                " +A0.125 +AM1 +R3 +Q9 +WT" + std::to_string(threads) + " > povray.log 2>&1";
    double ownSeconds = 0;
    for (auto _ : state) {
        // The command ends with a redirection that replaces the log, so after a success the log
        // holds the times of this run alone.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("povray failed; see " + folder + "/povray.log").c_str());
            return;
        }
        // Summed over the passes and averaged below: 3 s and 5 s over two iterations are shown as
        // 4000 ms.
        ownSeconds += PovRayOwnSeconds(folder + "/povray.log");
    }
    state.counters["threads"] = threads;
    // The parse, bounding and trace times POV-Ray reports itself, without its start-up.
    state.counters["own ms"] = 1000.0 * ownSeconds / static_cast<double>(state.iterations());
    state.SetLabel(kSceneNames[state.range(0)]);
}

// The library builds each run's name from these settings, such as
// BM_FindFirstHit/0/min_time:1.000, and RatioReporter::Finalize looks figures up by that exact
// text. Changing a range, MinTime, Iterations or UseRealTime here means changing the keys there
// too, or the table shows 0.
BENCHMARK(BM_FindFirstHit)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EmbreeIntersect1)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FindFirstHitMiss)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_EmbreeIntersect1Miss)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EmbreeCommit)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each of the two scenes is paired with each of the two thread settings, four runs in all. Real
// time is needed because the CPU time of the calling thread leaves out worker threads and, for
// BM_PovRay, the child process.
BENCHMARK(BM_RenderImage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PovRay)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A figure's key from a printf format (string concatenation trips a false warning of GCC 12).
template <class... Args>
std::string Key(const char* format, Args... args) {
    char text[128];
    // A key longer than 127 characters would be cut off and then match no figure.
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Collects each run's real time per iteration and its rays/s, then prints the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the usual table; the figures are only collected on the side.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            // The time is per iteration and in the unit set at registration. The " ms" in the key
            // holds because every benchmark above is registered with kMillisecond.
            figures[name + " ms"] = run.GetAdjustedRealTime();
            // Counters have already been turned into their final rates here, so the value is
            // stored as it is. Each counter is optional, as a benchmark sets only those that suit
            // it.
            const auto rate = run.counters.find("rays/s");
            if (rate != run.counters.end()) figures[name + " rays/s"] = rate->second;
            const auto literal = run.counters.find("literal");
            if (literal != run.counters.end()) figures[name + " literal"] = literal->second;
            const auto perRay = run.counters.find("ns/ray");
            if (perRay != run.counters.end()) figures[name + " ns/ray"] = perRay->second;
            const auto own = run.counters.find("own ms");
            if (own != run.counters.end()) figures[name + " own ms"] = own->second;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [](const std::string& ours, const std::string& peer) {
            const auto a = figures.find(ours), b = figures.find(peer);
            // Gives 0 instead of dividing when a figure is absent or the peer's is 0, for instance
            // when a filter left that benchmark out. Reading figures with [] below likewise yields
            // 0 for an absent key.
            return a == figures.end() || b == figures.end() || b->second == 0 ? 0.0 : a->second / b->second;
        };
        std::printf("\nRay queries, one thread, primary rays of %d x %d:\n", kRayWidth, kRayHeight);
        for (int s = 0; s < 2; ++s) {
            // For scene 0 this completes the key "BM_FindFirstHit/0/min_time:1.000 rays/s".
            const std::string suffix = Key("/%d/min_time:1.000", s);
            // Here the ratio is between speeds, so larger is better for FindFirstHit: 2 against 4
            // Mrays/s prints 0.50. The literal share is a fraction and is multiplied by 100 for
            // the percentage.
            std::printf("  %-9s FindFirstHit %6.2f Mrays/s, Embree rtcIntersect1 %6.2f Mrays/s: %.2f x Embree (goal 0.25);"
                        " the literal traversal's answer on %.4f%% of the rays\n",
                        kSceneNames[s], figures["BM_FindFirstHit" + suffix + " rays/s"] / 1e6,
                        figures["BM_EmbreeIntersect1" + suffix + " rays/s"] / 1e6,
                        ratio("BM_FindFirstHit" + suffix + " rays/s", "BM_EmbreeIntersect1" + suffix + " rays/s"),
                        100.0 * figures["BM_FindFirstHit" + suffix + " literal"]);
        }
        for (int s = 0; s < 2; ++s) {
            // These two benchmarks run with a MinTime of 0.5, hence the other suffix, which
            // already includes the counter's name.
            const std::string suffix = Key("/%d/min_time:0.500 ns/ray", s);
            std::printf("  %-9s a ray that misses the scene's box: FindFirstHit %.1f ns, Embree rtcIntersect1 %.1f ns\n",
                        kSceneNames[s], figures["BM_FindFirstHitMiss" + suffix], figures["BM_EmbreeIntersect1Miss" + suffix]);
        }
        // Both builds use only the large scene and take no argument, so their keys have no scene
        // number.
        std::printf("Octree build on 1M faces: %.0f ms (goal < 1000), Embree scene commit %.0f ms\n",
                    figures["BM_OctreeBuild/iterations:3 ms"], figures["BM_EmbreeCommit/iterations:3 ms"]);
        std::printf("Whole renders, %d x %d, depth %d, edge antialiasing 3 x 3:\n", kRenderWidth, kRenderHeight, kRenderDepth);
        for (int s = 0; s < 2; ++s)
            for (int t = 0; t < 2; ++t) {
                // Scene first, then thread setting, in the order of the arguments given to
                // ArgsProduct.
                const std::string suffix = Key("/%d/%d/iterations:2/real_time", s, t);
                const std::string ours = "BM_RenderImage" + suffix + " ms", pov = "BM_PovRay" + suffix + " ms",
                                  povOwn = "BM_PovRay" + suffix + " own ms";
                // These ratios are between times, so smaller is better for the renderer here: 500
                // ms against 1000 ms prints 0.50. The first counts POV-Ray's whole process with
                // its start-up, the second only the times from its log.
                std::printf("  %-9s %-11s ours %7.0f ms; POV-Ray %7.0f ms as a process (%.2f x), %7.0f ms by its own "
                            "parse + trace times (%.2f x); goal 0.5 x\n",
                            kSceneNames[s], t == 0 ? "one thread" : "all threads", figures[ours], figures[pov],
                            ratio(ours, pov), figures[povOwn], ratio(ours, povOwn));
            }
    }
};

} // namespace
} // namespace vistrel

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so it has to run before the benchmarks do.
    benchmark::Initialize(&argc, argv);
    vistrel::RatioReporter reporter;
    // Calls ReportRuns as results come in and Finalize at the end, so the summary is printed
    // before this returns.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
