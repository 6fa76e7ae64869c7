#pragma once
// A control on the scripted host with one scene file to stream, and the known mesh the
// file was built from.

#include "control/VistrelCtrl.h"
#include "support/MeshChecks.h"
#include "support/Scene3dpBuilder.h"
#include "support/ScriptedHost.h"
#include "support/SplitFixture.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace vistrel::testing {

// A scene file holding one known mesh as its base and every split of it.
inline File3dpScene SceneOfKnownMesh(const KnownSplitMesh& known) {
    File3dpScene scene;
    for (int32_t i = 0; i < MaterialsNeeded(known); ++i) {
        File3dpMaterial material;
        material.name = "material " + std::to_string(i);
        scene.materials.push_back(material);
    }
    scene.objects.push_back(known.base);
    scene.splits = known.splits;
    scene.totalSplits = static_cast<int32_t>(known.splits.size());
    return scene;
}

struct StreamFixture : ::testing::Test {
    ScriptedHost host;
    CVistrelCtrl control{host};

    void Open(const std::string& name = "scenes/model.3dp") { control.setFilename(name); }
    size_t CurrentDownload() const { return host.downloadCount() - 1; }
    void Deliver(std::span<const uint8_t> bytes) { host.Deliver(CurrentDownload(), bytes); }
    void DeliverInPieces(std::span<const uint8_t> bytes, std::vector<size_t> sizes) {
        host.DeliverInPieces(CurrentDownload(), bytes, std::move(sizes));
    }
    void FinishAndPump() {
        host.Finish(CurrentDownload());
        host.Pump();
    }
    const CModelPathProperty& download() const { return *control.modelDownload(); }
    MeshObject& object(size_t index) { return *control.scene().objects.at(index); }

    int32_t AppliedSplits() const {
        int32_t applied = 0;
        for (const auto& object : control.scene().objects)
            for (const SplitGroup& group : object->groups) applied += group.appliedIndex + 1;
        return applied;
    }
};

} // namespace vistrel::testing
