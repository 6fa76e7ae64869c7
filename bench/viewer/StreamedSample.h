#pragma once
// The bundled sample streamed whole through the control, its texture included, as the
// widget would see it after DownloadEnd. For benchmarks that start from a loaded scene.

#include "control/VistrelCtrl.h"
#include "support/ScriptedHost.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vistrel::bench {

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct StreamedSample {
    testing::ScriptedHost host;
    CVistrelCtrl control{host};

    explicit StreamedSample(const std::string& scene) {
        control.setFilename(scene);
        host.Deliver(0, ReadWholeFile(scene));
        host.Finish(0);
        host.Pump();
        const std::string texture = std::filesystem::path(scene).parent_path() / "tiles.wlm";
        for (size_t i = 1; i < host.downloadCount(); ++i) {
            host.Deliver(i, ReadWholeFile(texture));
            host.Finish(i);
            host.Pump();
        }
    }
};

} // namespace vistrel::bench
