// Writes the small sample scene `./run.sh` streams until the converter makes the bundled
// one: a textured icosphere and two octahedra, each as a coarse base mesh plus the
// vertex splits that refine it back to the full mesh, with a camera and a light.
//
// usage: write_sample_scene OUT.3dp

#include "support/Scene3dpBuilder.h"
#include "support/SplitFixture.h"

#include <algorithm>
#include <cstdio>

using namespace vistrel::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_sample_scene OUT.3dp\n");
        return 1;
    }
    const KnownSplitMesh sphere = KnownIcosphere();
    KnownSplitMesh pair = KnownTwoGroups();
    File3dpScene scene = SmallFile3dpScene();
    scene.boundsMin = {-2, -2, -2};
    scene.boundsMax = {2, 2, 2};
    scene.objects = {sphere.base, pair.base};
    scene.objects[0].name = "sphere";
    scene.objects[1].name = "octahedra";
    const int32_t materialsNeeded = std::max(MaterialsNeeded(sphere), MaterialsNeeded(pair));
    while (static_cast<int32_t>(scene.materials.size()) < materialsNeeded) scene.materials.push_back(File3dpMaterial{});
    scene.splits = sphere.splits;
    for (FixtureSplit split : pair.splits) {
        split.objectIndex = 1;
        scene.splits.push_back(split);
    }
    scene.totalSplits = static_cast<int32_t>(scene.splits.size());

    const std::vector<uint8_t> bytes = Build3dpFile(scene);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
