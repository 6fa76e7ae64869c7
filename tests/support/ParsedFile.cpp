/*
 * Runs ParseBaseScene over a file's bytes in memory and gathers its results in a ParseOutcome.
 */
#include "support/ParsedFile.h"

#include "format3dp/ChunkReader.h"
#include "format3dp/MemoryStream.h"

#include <span>

namespace vistrel::testing {

ParseOutcome ParseFile(const std::vector<uint8_t>& file) {
    ParseOutcome outcome;
    MemoryStream stream(std::span<const uint8_t>(file.data(), file.size()));
    stream.Seek(6, StreamOrigin::Begin);
    CChunkReader reader(stream);
    outcome.ok = ParseBaseScene(reader, *outcome.scene, outcome.flags, outcome.error);
    // Position and depth are recorded after a refusal too, showing where parsing stopped.
    outcome.endPosition = stream.GetPosition();
    outcome.depth = reader.depth;
    return outcome;
}

} // namespace vistrel::testing
