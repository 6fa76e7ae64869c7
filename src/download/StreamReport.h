#pragma once
// What went wrong with a download, as a kind and its details, so the control can say it
// in the user's language. Byte offsets and record numbers are file positions.

#include "image/WlmFormat.h"
#include "scene/Diagnostic.h"
#include "scene/MapNames.h"

#include <optional>
#include <string>
#include <vector>

namespace vistrel {

enum class StreamProblem {
    NotA3dpFile,           // (no details)
    SceneLengthTooSmall,   // scene chunk length
    MalformedScene,        // (none; the parser's Diagnostic is the cause)
    SplitObjectOutOfRange, // byte offset, record number, object index, object count
    SplitCountTooLarge,    // byte offset, record number, moved-face count
    SplitRefused,          // (none; the refinement's Diagnostic, placed at the record, is the cause)
    DownloadFailed,        // the transfer's own error text
    EndedInHeader,         // bytes received
    EndedInBaseScene,      // bytes received, bytes needed
    EndedInRecord,         // record number, byte offset, bytes of it received
    UnsafeMapName,         // material, map slot, map name; then why, worded from mapNameCause
    TextureHeaderRefused,  // texture path, byte offset; then why, worded from wlmCause
    TextureLevelRefused,   // texture path, byte offset, level; then why, worded from wlmCause
    TextureDownloadFailed, // texture path, the transfer's own error text
    BaseSceneOutOfMemory,  // (no details)
    SplitOutOfMemory,      // byte offset, record number
    BaseSceneTooLarge,     // bytes the base scene needs, the most a download may keep
    DownloadOutOfMemory,   // bytes received
    EndedBeforeLastSplit,  // records received, records announced
};

struct StreamReport {
    StreamProblem problem;
    std::vector<std::string> details;
    // For a refused texture: what the WLM decoder said, worded by the control as the
    // last detail.
    std::optional<WlmError> wlmCause = std::nullopt;
    // For a refused map name: which rule it broke, worded by the control as the last detail.
    MapNameProblem mapNameCause = MapNameProblem::None;
    // For a malformed scene or a refused split record: what was wrong and where, worded
    // by the control as the last detail ("at byte N (record): what").
    std::optional<Diagnostic> fileCause = std::nullopt;
};

} // namespace vistrel
