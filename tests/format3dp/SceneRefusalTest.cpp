/*
 * Breaks the small scene in one way per case and checks that the parser refuses it with the right
 * offset, record and wording. A case may change the description before it is encoded, patch the
 * bytes afterwards, or both; expected positions are looked up in the layout that the builder fills
 * while encoding. One parameterized test takes the rows of Cases() through these steps. A last
 * test checks that the refusal's record holds an object's name unaltered.
 */
#include "ParsedSceneChecks.h"
#include "support/DiagnosticWords.h"
#include "support/Scene3dpBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vistrel {
namespace {

using namespace vistrel::testing;
using Bytes = std::vector<uint8_t>;

// One malformed variant of the small scene: how it is made, and where and how the
// refusal must name the fault.
struct RefusalCase {
    const char* name;
    // Changes made here go through the builder, which lays out the file and its offsets to suit
    // them.
    std::function<void(File3dpScene&)> describe;              // before building
    // For values that contradict the rest of the file, such as a count that disagrees with the
    // records after it.
    std::function<void(Bytes&, const File3dpLayout&)> patch;  // after building
    // A function, because the position is known only once the builder has filled the layout.
    std::function<uint64_t(const File3dpLayout&)> offset;
    DiagnosticRecord record;
    std::string what; // a part of the message, in English
};

// Keep and NoPatch fill the step a case does not need; an empty std::function would throw when
// called.
void Keep(File3dpScene&) {}
void NoPatch(Bytes&, const File3dpLayout&) {}
// The lambda captures the pointer, not the text, so name has to outlive the table. The string
// literals passed below do.
auto At(const char* name, uint64_t plus = 0) {
    return [=](const File3dpLayout& l) { return l.at(name) + plus; };
}
// Overwrites 4 bytes in place, so the file keeps its length and the other offsets stay true. In a
// sub-chunk, a plus of 2 reaches the length field and 6 the first field after the header.
auto Set32(const char* name, uint64_t plus, int32_t value) {
    return [=](Bytes& b, const File3dpLayout& l) { PatchI32(b, l.at(name) + plus, value); };
}
auto Set16(const char* name, uint64_t plus, uint16_t value) {
    return [=](Bytes& b, const File3dpLayout& l) { PatchU16(b, l.at(name) + plus, value); };
}

// Narrow face entry: tag, then per corner k the vertex at 1 + 4k and the reference at
// 3 + 4k, then group at 13 and material at 15.
constexpr uint64_t Corner(int k) { return 1 + 4 * k; }
// A reference is the neighbour's face slot plus one, with 0 for none. Two face slots allow 0 to 2,
// so a 3 is out of range; once an empty third slot is added, the same 3 names slot 2.
constexpr uint64_t Reference(int k) { return 3 + 4 * k; }
constexpr uint64_t kGroupField = 13;
constexpr uint64_t kMaterialField = 15;

// For records that have no name to show, such as a camera whose name is itself the fault.
DiagnosticRecord Unnamed(RecordKind kind, int64_t index = 0) { return RecordOf(kind, index); }
DiagnosticRecord Named(RecordKind kind, int64_t index, const char* name, ItemKind item = ItemKind::None,
                       int64_t itemIndex = 0) {
    return DiagnosticRecord{kind, index, true, name, item, itemIndex};
}
// Faults in the scene chunk's own header, its length included, are reported against this default
// record. kSceneChunk takes over when the fault lies in the sub-chunks' headers.
const DiagnosticRecord kHeader{};
const DiagnosticRecord kSceneChunk = Unnamed(RecordKind::SceneChunk);
const DiagnosticRecord kFace1 = Named(RecordKind::Object, 0, "square", ItemKind::FaceSlot, 1);
const DiagnosticRecord kFace0 = Named(RecordKind::Object, 0, "square", ItemKind::FaceSlot, 0);
const DiagnosticRecord kSquare = Named(RecordKind::Object, 0, "square");

// The expected offset is where the bad value is stored: a count that is too large is reported at
// the count, a wrong corner at that corner. Where bytes are missing, it is where the value that
// does not fit would begin.
std::vector<RefusalCase> Cases() {
    // In chunks, {} after a type is an empty optional and keeps the builder's contents, while
    // Bytes{...} replaces them. Some rows fix the order of the checks: a scene length of 5 is also
    // below 57, but the 6-byte test must answer first. Counts are tested against the smallest
    // possible record, so two cameras at 29 bytes each need 58.
    return {
        {"SceneHeaderCutShort", Keep, [](Bytes& b, const File3dpLayout&) { b.resize(9); },
         [](const File3dpLayout&) { return 6u; }, kHeader, "header needs 6 bytes but only 3"},
        {"SceneLengthBelow57", Keep, Set32("scene.length", 0, 56), At("scene.length"), kHeader, "below 57"},
        {"SceneLengthBelow6", Keep, Set32("scene.length", 0, 5), At("scene.length"), kHeader, "below the 6 header bytes"},
        {"SceneChunkPastTheData", Keep,
         [](Bytes& b, const File3dpLayout& l) { b.resize(6 + l.sceneChunkLength - 1); }, At("scene.length"), kHeader,
         "runs past the end"},
        {"SubChunkLengthBelow6", Keep, Set32("chunk 2", 2, 5), At("chunk 2", 2), kSceneChunk, "has length 5"},
        {"SubChunkPastItsParent", Keep,
         [](Bytes& b, const File3dpLayout& l) { PatchI32(b, l.at("chunk 5") + 2, static_cast<int32_t>(b.size())); },
         At("chunk 5", 2), kSceneChunk, "runs past the end of its parent"},
        {"LeftoverBytesAfterTheSubChunks", [](File3dpScene& s) { s.sceneTail = {1, 2, 3}; }, NoPatch,
         [](const File3dpLayout& l) { return 6 + l.sceneChunkLength - 3 + 2; }, kSceneChunk,
         "runs past the end of its parent"},
        {"SecondMaterialsChunk",
         [](File3dpScene& s) { s.chunks = {{2, {}}, {3, {}}, {4, {}}, {5, {}}, {4, {}}}; }, NoPatch, At("chunk 4#2"),
         kSceneChunk, "a second sub-chunk of type 4"},
        {"SecondObjectsChunkEvenIfEmpty",
         [](File3dpScene& s) { s.chunks = {{4, {}}, {5, {}}, {5, Bytes{0, 0, 0, 0}}}; }, NoPatch, At("chunk 5#2"),
         kSceneChunk, "a second sub-chunk of type 5"},
        {"NameWithoutZeroWithin256", [](File3dpScene& s) { s.cameras[0].name = std::string(256, 'c'); }, NoPatch,
         At("camera 0"), Unnamed(RecordKind::Camera, 0), "no zero byte within 256 bytes"},
        {"NameRunningToTheChunkEnd",
         [](File3dpScene& s) {
             // A count of 1, low byte first. The 29 bytes added next are just enough for that
             // count to be accepted, so the search for the name's end is what fails, at 6 header
             // bytes + 4 count bytes = 10. One byte less and the count itself would be refused, at
             // 6.
             Bytes contents = {1, 0, 0, 0};
             contents.resize(4 + 29, 'a'); // as many bytes as a camera needs, none of them zero
             s.chunks = {{2, contents}};
         }, NoPatch, At("chunk 2", 10),
         Unnamed(RecordKind::Camera, 0), "runs to the end of its chunk"},
        {"MapFileNameWithoutZero",
         [](File3dpScene& s) { std::memset(s.materials[0].maps[0].fileName, 'm', 256); }, NoPatch,
         At("material 0 map 0"), Named(RecordKind::Material, 0, "paint", ItemKind::MapSlot, 0),
         "no zero byte within 256"},
        {"NegativeCameraCount", Keep, Set32("chunk 2", 6, -1), At("chunk 2", 6), Unnamed(RecordKind::CamerasChunk),
         "cameraCount -1 is negative"},
        {"CameraCountBeyondTheChunk", Keep, Set32("chunk 2", 6, 2), At("chunk 2", 6), Unnamed(RecordKind::CamerasChunk),
         "cameraCount 2 needs at least 58 bytes"},
        {"HugeLightCount", Keep, Set32("chunk 3", 6, 0x7FFFFFFF), At("chunk 3", 6), Unnamed(RecordKind::LightsChunk),
         "lightCount 2147483647 needs"},
        {"HugeMaterialCount", Keep, Set32("chunk 4", 6, 0x7FFFFFFF), At("chunk 4", 6), Unnamed(RecordKind::MaterialsChunk),
         "materialCount 2147483647 needs"},
        {"NegativeObjectCount", Keep, Set32("chunk 5", 6, -5), At("chunk 5", 6), Unnamed(RecordKind::ObjectsChunk), "is negative"},
        {"HugeVertexSlots", Keep, Set32("object 0 vertexSlots", 0, 0x7FFFFFFF), At("object 0 vertexSlots"), kSquare,
         "vertexSlots 2147483647 needs"},
        {"NegativeFaceSlots", Keep, Set32("object 0 faceSlots", 0, -2), At("object 0 faceSlots"), kSquare,
         "faceSlots -2 is negative"},
        {"HugeGroupCount", Keep, Set32("object 0 groupCount", 0, 0x10000000), At("object 0 groupCount"), kSquare,
         "groupCount 268435456 needs"},
        {"VertexIndexOutside", Keep, Set16("object 0 face 1", Corner(2), 99), At("object 0 face 1", Corner(2)), kFace1,
         "corner 2 vertex index 99 is outside the 4 vertex slots"},
        {"VertexIndexNamesAnEmptySlot", [](File3dpScene& s) { s.objects[0].vertices.push_back(std::nullopt); },
         Set16("object 0 face 1", Corner(0), 4), At("object 0 face 1", Corner(0)), kFace1,
         "names vertex slot 4, which is empty"},
        {"CornerUsedTwice", Keep, Set16("object 0 face 0", Corner(1), 0), At("object 0 face 0", Corner(1)), kFace0,
         "uses vertex slot 0 in two corners"},
        {"NeighbourBeyondFaceSlots", Keep, Set16("object 0 face 0", Reference(0), 3),
         At("object 0 face 0", Reference(0)), kFace0, "neighbour 0 reference 3 is outside 0..2"},
        {"NeighbourNamesAnEmptySlot", [](File3dpScene& s) { s.objects[0].faces.push_back(std::nullopt); },
         Set16("object 0 face 0", Reference(0), 3), At("object 0 face 0", Reference(0)), kFace0,
         "names face slot 2, which is empty"},
        {"NeighbourNotNamedBack", Keep, Set16("object 0 face 0", Reference(0), 2),
         At("object 0 face 0", Reference(0)), kFace0, "does not name this face back across the same edge"},
        {"ActiveVerticesMismatch", Keep, Set32("object 0 activeVertices", 0, 3), At("object 0 activeVertices"),
         kSquare, "activeVertices 3 does not match the 4 present"},
        {"ActiveFacesMismatch", Keep, Set32("object 0 activeFaces", 0, 5), At("object 0 activeFaces"), kSquare,
         "activeFaces 5 does not match the 2 present"},
        {"MaterialOutOfRange", Keep, Set16("object 0 face 1", kMaterialField, 1),
         At("object 0 face 1", kMaterialField), kFace1, "material 1 is outside 0..0"},
        {"MaterialOutOfRangeWithMaterialsAfterObjects", [](File3dpScene& s) { s.chunks = {{5, {}}, {4, {}}}; },
         Set16("object 0 face 1", kMaterialField, 3), At("object 0 face 1", kMaterialField), kFace1,
         "material 3 is outside 0..0"},
        {"FacesWithoutAMaterialsChunk", [](File3dpScene& s) { s.materials.clear(); }, NoPatch,
         At("object 0 face 0", kMaterialField), kFace0, "no materials chunk"},
        {"FacesWithAnEmptyMaterialsChunk", [](File3dpScene& s) { s.chunks = {{4, Bytes{0, 0, 0, 0}}, {5, {}}}; },
         NoPatch, At("object 0 face 0", kMaterialField), kFace0, "the scene has 0 materials"},
        {"GroupOutOfRange", Keep, Set16("object 0 face 1", kGroupField, 1), At("object 0 face 1", kGroupField), kFace1,
         "group 1 is outside the 1 groups"},
        {"NegativeSplitCount", Keep, Set32("object 0 group 0", 4, -1), At("object 0 group 0", 4),
         Named(RecordKind::Object, 0, "square", ItemKind::Group, 0), "splitCount -1 is negative"},
        {"SplitTotalOverflow",
         [](File3dpScene& s) {
             // The largest signed 32-bit value is still accepted by itself. Adding the next
             // group's 1 no longer fits, so the refusal names group 1.
             s.objects[0].groups[0].splitCount = 0x7FFFFFFF;
             s.objects[0].groups.push_back(FixtureGroup{0, 1, -1, {}, 0, 0});
         },
         NoPatch, At("object 0 group 1", 4), Named(RecordKind::Object, 0, "square", ItemKind::Group, 1), "overflow"},
        {"GroupFaceCountAboveTheSlots", Keep, Set32("object 0 group 0", 20, 3), At("object 0 group 0", 20),
         Named(RecordKind::Object, 0, "square", ItemKind::Group, 0), "faceCount 3 is outside 0..2"},
        // The objects chunk ends just after vertex 1's tag (vertex 0 is 21 bytes).
        {"VertexCutShortByTheChunk", Keep, Set32("chunk 5", 2, 6 + 4 + 7 + 4 + 4 + 4 + 21 + 1),
         At("object 0 vertex 1", 1), Named(RecordKind::Object, 0, "square", ItemKind::VertexSlot, 1),
         "position needs 4 bytes but its chunk has 0 left"},
        // The objects chunk ends 5 bytes into face 1's entry, after a vertex table longer
        // than one 64 KiB read (its empty slots also make the faces wide).
        {"FaceCutShortByTheChunk",
         [](File3dpScene& s) {
             // The scene's 4 vertices of 21 bytes and 70000 one-byte empty slots make a table of
             // 70084 bytes, above 65536. The 70004 slots are also more than the narrow form
             // allows.
             for (int extra = 0; extra < 70000; ++extra) s.objects[0].vertices.emplace_back();
         },
         [](Bytes& b, const File3dpLayout& l) {
             // A chunk's length counts from its own header, hence the subtraction. Face 1 keeps
             // its tag and 5 of the 28 bytes that follow. The rest is still in the file, so it is
             // the chunk's limit, not the end of the data, that must stop the reader.
             PatchI32(b, l.at("chunk 5") + 2, static_cast<int32_t>(l.at("object 0 face 1") + 1 + 5 - l.at("chunk 5")));
         },
         At("object 0 face 1", 1), kFace1, "Face needs 28 bytes but its chunk has 5 left"},
    };
}

class MalformedScene : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MalformedScene, IsRefusedNamingTheOffsetAndRecord) {
    const RefusalCase& c = GetParam();
    // Each case starts from a fresh valid scene, so its own change is the only fault the parser
    // can meet.
    File3dpScene description = SmallFile3dpScene();
    c.describe(description);
    File3dpLayout layout;
    Bytes file = Build3dpFile(description, &layout);
    // The offsets were taken before this step and stay true after it, because the patches
    // overwrite in place or cut bytes off the end.
    c.patch(file, layout);
    const ParseOutcome parsed = ParseFile(file);
    ASSERT_FALSE(parsed.ok);
    // Offset and record must match exactly, but the message only has to contain the given part, so
    // its other words may change without breaking the table.
    EXPECT_EQ(parsed.error.offset, c.offset(layout)) << parsed.error.ToString();
    EXPECT_EQ(parsed.error.record, c.record) << parsed.error.ToString();
    EXPECT_NE(EnglishProblem(parsed.error).find(c.what), std::string::npos) << EnglishProblem(parsed.error);
}

INSTANTIATE_TEST_SUITE_P(SceneParser, MalformedScene, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The record keeps the name as the file has it; the wording escapes it.
TEST(MalformedSceneRecord, KeepsTheNameFromTheFile) {
    File3dpScene description = SmallFile3dpScene();
    // The hex escape ends at the bracket, which is not a hex digit, so the name really holds a
    // control character, followed later by a quote.
    description.objects[0].name = "a\x1b[2J\"b";
    File3dpLayout layout;
    Bytes file = Build3dpFile(description, &layout);
    // The fault has to come after the name has been read, or the record would have no name to
    // keep. The object has 2 faces, so 9 is refused.
    PatchI32(file, layout.at("object 0 activeFaces"), 9);
    const ParseOutcome parsed = ParseFile(file);
    ASSERT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error.code, DiagnosticCode::ActiveFacesMismatch);
    // Compares the record itself, not the printed message, whose escaped name would differ from
    // these bytes.
    EXPECT_EQ(parsed.error.record, Named(RecordKind::Object, 0, "a\x1b[2J\"b"));
}

} // namespace
} // namespace vistrel
