// Built scenes through the 3DP writer and back: written, parsed as a viewer parses
// them, every split record received as the stream delivers it, the meshes must be the
// input again. Also `vistrel convert` from the command line.

#include "ProceduralMeshes.h"
#include "ProgressiveChecks.h"
#include "app/ConvertCommand.h"
#include "app/ExportCommand.h"
#include "app/RenderCommand.h"
#include "authoring/SceneAssembly.h"
#include "format3dp/MemoryStream.h"
#include "support/ParsedFile.h"
#include "refine/Refinement.h"
#include "control/VistrelCtrl.h"
#include "support/MeshChecks.h"
#include "support/ScriptedHost.h"

#include "format3dp/SceneWriter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;

// Copies with memcpy, so the offset need not be aligned for T. Nothing is swapped, so the value
// comes out right on a little-endian machine, and nothing is checked: the caller makes sure that
// sizeof(T) bytes remain at the offset.
template <typename T>
T ReadLittle(const std::vector<uint8_t>& bytes, size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Parses a whole 3DP file and feeds every split record to ReceiveSplit, as a finished
// download does. Returns "" or the first fault.
// The base scene of a whole 3DP file; `end` receives the offset after it.
std::string ReadBaseScene(const std::vector<uint8_t>& file, Scene& scene, size_t& end) {
    ParseOutcome parsed = ParseFile(file);
    // On a fault neither scene nor end has been touched.
    if (!parsed.ok) return parsed.error.ToString();
    scene = std::move(*parsed.scene);
    end = static_cast<size_t>(parsed.endPosition);
    return "";
}

// Refines the scene in place, record by record in file order, starting where ReadBaseScene
// stopped. When a fault ends it early, the scene keeps the records applied so far, so callers
// compare meshes only after an empty result.
std::string StreamWholeFile(const std::vector<uint8_t>& file, Scene& scene) {
    size_t at = 0;
    if (std::string error = ReadBaseScene(file, scene, at); !error.empty()) return error;
    // The size test stands first so that the type is read only when the whole 10-byte chunk head
    // is there.
    if (at + 10 > file.size() || ReadLittle<uint16_t>(file, at) != 6) return "no split-stream chunk";
    at += 10; // type, length, announced total
    int records = 0;
    // The chunk's own length and total are skipped, so the end of the file ends the loop. A whole
    // stream lands exactly on it; anything left over is read as another record.
    while (at < file.size()) {
        // A record head is 10 bytes: object index at 0, group index at 4, moved count at 8.
        if (at + 10 > file.size()) return "cut record head";
        const int32_t objectIndex = ReadLittle<int32_t>(file, at);
        const int32_t groupIndex = ReadLittle<int32_t>(file, at + 4);
        const uint16_t moved = ReadLittle<uint16_t>(file, at + 8);
        // The object has to be found before the payload can be measured, because its size depends
        // on the object.
        const MeshObject* object = scene.objectAt(objectIndex);
        if (object == nullptr) return "record " + std::to_string(records) + " names no object";
        // The record does not state its payload size; it follows from the object and the moved
        // count. A writer and a reader that disagree here lose step for every later record, as
        // there is no marker to find the next one by.
        const int64_t payload = SplitPayloadSize(*object, moved);
        if (at + 10 + payload > file.size()) return "cut record payload";
        Diagnostic refusal;
        // A refusal is returned with the record's number, counted from 0, so a failing test shows
        // how far the stream got.
        if (!ReceiveSplit(scene, objectIndex, groupIndex, moved,
                          std::span<const uint8_t>(file.data() + at + 10, static_cast<size_t>(payload)), &refusal))
            return "record " + std::to_string(records) + ": " + refusal.ToString();
        at += 10 + static_cast<size_t>(payload);
        ++records;
    }
    return "";
}

// The input with its vertices and triangles moved to the slots the assembly gave them.
ImportedMesh Renumbered(const ImportedMesh& input, const SlotRenumbering& to) {
    // Starts as a copy so that sizes, name and material carry over. The loops read from input and
    // write to moved, since moving in place would overwrite entries not yet read. With vertexSlot
    // {2, 0, 1}, position 0 goes to slot 2 and the triangle (0, 1, 2) becomes (2, 0, 1).
    ImportedMesh moved = input;
    for (size_t v = 0; v < input.positions.size(); ++v) {
        const size_t slot = static_cast<size_t>(to.vertexSlot[v]);
        moved.positions[slot] = input.positions[v];
        if (input.hasTexCoords()) moved.texCoords[slot] = input.texCoords[v];
    }
    // Triangles change twice: the face moves to its new slot, and each corner is rewritten to its
    // vertex's new slot. The corner order stays, and with it the winding.
    for (size_t f = 0; f < input.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k)
            moved.triangles[static_cast<size_t>(to.faceSlot[f])][k] = to.vertexSlot[static_cast<size_t>(input.triangles[f][k])];
    return moved;
}

// Slots 0 .. count - 1 present, the rest empty, as a base numbered first reads.
template <class T>
bool PresentSlotsArePrefix(const SlotArray<T>& array, int32_t count) {
    // A slot must be filled exactly when its index is below count: with a count of 3, slots 0 to 2
    // are filled and slot 3 onward is null. Both a hole in the prefix and a stray entry after it
    // fail.
    for (size_t slot = 0; slot < array.size(); ++slot)
        if ((array[slot] != nullptr) != (static_cast<int32_t>(slot) < count)) return false;
    return true;
}

// One written buffer is checked three ways: streamed whole and compared with the input, parsed as
// far as the base alone, and delivered in pieces through the control, which must end in the same
// state as the first way.
TEST(ConvertRoundTrip, WrittenParsedAndStreamedGivesTheInputBack) {
    ImportedScene imported;
    // By the count used in the conversion test below, a 182 by 182 sphere has 182 * 182 * 2 - 2 *
    // 182 = 65884 triangles, more than 16 bits can number.
    imported.meshes = {SphereMesh(20, 30, true), TorusMesh(24, 12, false), SpheresMesh(3, 8, 10),
                       SphereMesh(182, 182, false)}; // the last one has wide slots
    imported.meshes[1].material = 1;
    imported.materials.resize(2);
    imported.materials[0].name = "first";
    imported.materials[1].name = "second";
    Scene scene;
    AssemblyReport report;
    AuthoringReport problem;
    ASSERT_TRUE(AssembleScene(imported, BaseSize{0, 0.05}, nullptr, scene, report, problem))
        << ::testing::PrintToString(problem.details);
    std::string error;
    std::vector<std::vector<int>> depths;
    // Taken from the assembled scene before writing, in the order of imported.meshes, because the
    // comparison below pairs depths[i] with mesh i.
    for (const auto& object : scene.objects) depths.push_back(SplitHistoryDepth(*object));

    MemoryStream out;
    ASSERT_TRUE(WriteScene3dp(scene, SceneFileFlags{1, 0, 0}, out, error)) << error;
    Scene streamed;
    ASSERT_EQ(StreamWholeFile(out.bytes(), streamed), "");
    // Objects come back in reverse order: the writer writes objectList, last first.
    ASSERT_EQ(streamed.objectCount(), static_cast<int32_t>(imported.meshes.size()));
    for (size_t i = 0; i < imported.meshes.size(); ++i) {
        // With four meshes, mesh 0 comes back as object 3 and mesh 3 as object 0. The count
        // asserted above keeps the index in range.
        const MeshObject& object = *streamed.objects[imported.meshes.size() - 1 - i];
        EXPECT_EQ(object.name, imported.meshes[i].name);
        // Checked after the last split, so damage that a record did to the mesh's structure shows
        // here, apart from the comparison with the input.
        EXPECT_EQ(CheckMeshInvariants(object), "") << object.name;
    }
    EXPECT_EQ(streamed.materialCount(), 2);

    // The input comes back in the slots the assembly chose, and the base has the lowest.
    ASSERT_EQ(report.renumberings.size(), imported.meshes.size());
    for (size_t i = 0; i < imported.meshes.size(); ++i) {
        const MeshObject& object = *streamed.objects[imported.meshes.size() - 1 - i];
        // The streamed mesh keeps the assembly's numbering, so the input is renumbered to match
        // before the two are compared.
        EXPECT_EQ(CompareWithInput(object, Renumbered(imported.meshes[i], report.renumberings[i]), depths[i]), "") << object.name;
    }
    // Parsed afresh, because the streamed scene has already been refined and no longer shows which
    // slots the base filled.
    Scene base;
    size_t baseEnd = 0;
    ASSERT_EQ(ReadBaseScene(out.bytes(), base, baseEnd), "");
    for (const auto& object : base.objects) {
        EXPECT_TRUE(PresentSlotsArePrefix(object->vertices, object->activeVertices)) << object->name;
        EXPECT_TRUE(PresentSlotsArePrefix(object->faces, object->activeFaces)) << object->name;
        // Fewer active faces than slots proves that the base was reduced and the stream had
        // something to add; otherwise the round trip would pass without testing any split.
        EXPECT_LT(object->activeFaces, object->faceSlots()) << object->name;
    }

    // Through the control in 64 KiB pieces, as a download arrives: the same meshes, and
    // the cache lets go of the records it has applied.
    ScriptedHost host;
    // The control is given the host, so the host is declared first and destroyed last.
    CVistrelCtrl control(host);
    control.setFilename("converted.3dp");
    host.Pump();
    const std::span<const uint8_t> file(out.bytes());
    // The last piece is usually shorter; std::min keeps the subspan inside the file. For 150000
    // bytes the pieces are 65536, 65536 and 18928.
    for (size_t at = 0; at < file.size(); at += 65536) host.Deliver(0, file.subspan(at, std::min<size_t>(65536, file.size() - at)));
    ASSERT_NE(control.modelDownload(), nullptr);
    // Looked at before Finish, so the cache must have let go of its front while data was still
    // arriving, not at the end of the download.
    EXPECT_GT(control.modelDownload()->cache().KeptFrom(), 0u) << "a " << file.size() << "-byte stream";
    host.Finish(0);
    host.Pump();
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    ASSERT_EQ(control.scene().objectCount(), streamed.objectCount());
    // Both scenes come from the same bytes, so objects pair up index by index, with no reversal or
    // renumbering, and the full state can be compared.
    for (size_t o = 0; o < imported.meshes.size(); ++o)
        EXPECT_EQ(DumpMeshState(*control.scene().objects[o]), DumpMeshState(*streamed.objects[o])) << o;
}

// Each test starts with a folder that holds only ball.obj and may leave whatever it likes there,
// since the folder is removed afterwards. The output path from Out() names a file that does not
// exist until a test writes it.
class ConvertCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder;
        // tests within one process run one after another.
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-convert-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream obj(folder_ / "ball.obj");
        const ImportedMesh ball = SphereMesh(10, 14, false);
        for (const Vec3 p : ball.positions) obj << "v " << p.x << " " << p.y << " " << p.z << "\n";
        // OBJ counts vertices from 1, so index 0 is written as 1.
        for (const auto& t : ball.triangles) obj << "f " << t[0] + 1 << " " << t[1] + 1 << " " << t[2] + 1 << "\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string In() const { return (folder_ / "ball.obj").string(); }
    std::string Out() const { return (folder_ / "ball.3dp").string(); }

    fs::path folder_;
};

TEST_F(ConvertCommand, BadArgumentsFailWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each row breaks one rule and otherwise gives usable arguments. "12x" shows that the whole
    // value must be a number, not just its start; "nan" needs care because every ordered
    // comparison with it is false, so a plain test for values above 1 would let it pass.
    const Case cases[] = {
        {{}, "needs an input and an output"},
        {{In()}, "needs an input and an output"},
        {{In(), Out(), "third"}, "is a third"},
        {{In(), Out(), "--base-faces"}, "needs a value"},
        {{In(), Out(), "--base-faces", "0"}, "whole number above 0"},
        {{In(), Out(), "--base-faces", "12x"}, "whole number above 0"},
        {{In(), Out(), "--base-ratio", "1.5"}, "at most 1"},
        {{In(), Out(), "--base-ratio", "nan"}, "at most 1"},
        {{In(), Out(), "--base-ratio", "0.1", "--base-faces", "10"}, "not both"},
        {{In(), Out(), "--fast"}, "unknown option --fast"},
        {{In(), Out(), "--up", "w"}, "--up wants x, y, z"},
        {{In(), Out(), "--camera", "front"}, "--camera wants auto"},
        {{In(), Out(), "--crease", "200"}, "from 0 to 180"},
        {{In(), In()}, "would replace the input"},
        {{(folder_ / "none.obj").string(), Out()}, "there is no such file"},
        {{In(), (folder_ / "nowhere" / "out.3dp").string()}, "the folder " + (folder_ / "nowhere").string() + " does not exist"},
        {{In(), folder_.string()}, "is a folder, not a file to write"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunConvertCommand(c.arguments), 1);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        // The first newline must also be the last character, which means exactly one line. Empty
        // output would slip through, as npos equals size() - 1 for a size of 0, but the check
        // above has already failed then.
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    }
    // Refused arguments must leave nothing behind, neither an output file nor the missing folder
    // created on the way.
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
}

TEST_F(ConvertCommand, HelpSucceeds) {
    ::testing::internal::CaptureStdout();
    // Help works without an input or output and goes to standard output with exit code 0, while
    // the refusals above go to standard error with 1.
    EXPECT_EQ(app::RunConvertCommand({"--help"}), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("usage: vistrel convert"), std::string::npos);
}

TEST_F(ConvertCommand, ConvertsAFileThatStreamsBackToTheMesh) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int exitCode = app::RunConvertCommand({In(), Out(), "--base-faces", "40"});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(exitCode, 0) << errors;
    std::ifstream file(Out(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Scene streamed;
    ASSERT_EQ(StreamWholeFile(bytes, streamed), "");
    ASSERT_EQ(streamed.objectCount(), 1);
    // 10 rows of 14 segments at two triangles each make 280; the rows at the two poles need only
    // one per segment, so 28 fall away and 252 remain. The base was held to 40, so the rest must
    // have come from the split records.
    EXPECT_EQ(streamed.objects[0]->activeFaces, 10 * 14 * 2 - 2 * 14);
    // A finished conversion must not leave its temporary file beside the output.
    for (const auto& entry : fs::directory_iterator(fs::path(Out()).parent_path()))
        EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
}

// The child writes the scene into a temporary file beside the output: a model it
// cannot convert leaves the old output as it was, and nothing else behind.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // no memory budget is set there
#else
// Lets the test below run its memory row, which depends on the child's budget.
constexpr bool kSanitized = false;
#endif

TEST_F(ConvertCommand, AFailedConversionKeepsTheOldOutputWhole) {
    struct Case {
        const char* name;
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"words.obj", "nothing a mesh reader takes\n", "cannot be read as a mesh file"},
        // A billion vertices announced: over the child's memory budget.
        {"hostile.off", "OFF\n1000000000 1000000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "memory"},
    };
    const std::string old = "the scene of an earlier conversion";
    for (const Case& c : cases) {
        // Only this row needs the budget. The name is wrapped in std::string because comparing two
        // char pointers would compare addresses.
        if (kSanitized && std::string(c.name) == "hostile.off") continue;
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the command runs.
        std::ofstream(folder_ / c.name) << c.content;
        // Written anew for each row, so one row's result cannot hide or cause another's failure.
        std::ofstream(Out(), std::ios::binary) << old;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunConvertCommand({(folder_ / c.name).string(), Out()}), 1) << c.name;
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        std::ifstream file(Out(), std::ios::binary);
        // Compared byte for byte: an output that was truncated, or replaced by part of a scene,
        // fails.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), old) << c.name;
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
    }
}

// Map images become WLM files beside the output, at the map's relative name; a map
// naming a file outside the model's folder is not followed.
TEST_F(ConvertCommand, MapImagesAreWrittenAsWlmBesideTheScene) {
    fs::create_directories(folder_ / "maps");
    QImage checker(16, 8, QImage::Format_RGB888);
    // Squares of 4 pixels: (0, 0) is white, (4, 0) is red, and (4, 4) is white again as 1 + 1 is
    // even.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) checker.setPixelColor(x, y, ((x / 4 + y / 4) % 2) ? Qt::red : Qt::white);
    ASSERT_TRUE(checker.save(QString::fromStdString((folder_ / "maps" / "checker.png").string())));
    std::ofstream(folder_ / "ball.mtl") << "newmtl painted\nKd 1 1 1\nmap_Kd maps/checker.png\nmap_d ../outside.png\n";
    {
        std::ifstream in(In());
        // The mesh is read completely before the same path is opened for writing, which empties
        // the file.
        const std::string mesh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // usemtl applies to the faces after it, so both lines go in front of the mesh.
        std::ofstream(In()) << "mtllib ball.mtl\nusemtl painted\n" << mesh;
    }
    // The output lies in a folder other than the model's, which shows that the maps go beside the
    // scene and not beside their sources.
    const fs::path output = folder_ / "out" / "ball.3dp";
    fs::create_directories(output.parent_path());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int exitCode = app::RunConvertCommand({In(), output.string()});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(exitCode, 0) << errors;
    // The relative folder is kept and only the extension changes: maps/checker.png becomes
    // out/maps/checker.wlm.
    EXPECT_TRUE(fs::exists(folder_ / "out" / "maps" / "checker.wlm"));
    // Followed from the output folder, the ".." in the map's name would lead here; the next line
    // reaches the same place by way of out.
    EXPECT_FALSE(fs::exists(folder_ / "outside.wlm"));
    EXPECT_FALSE(fs::exists(folder_ / "out" / ".." / "outside.wlm"));

    std::ifstream file(output, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Scene streamed;
    ASSERT_EQ(StreamWholeFile(bytes, streamed), "");
    // One material with the converted name is enough, whatever other materials the scene has.
    bool found = false;
    for (const Material& material : streamed.materials)
        if (std::string(material.maps[kMapTexture].fileName) == "maps/checker.wlm") found = true;
    EXPECT_TRUE(found);
    // A map that is not followed must also vanish from the scene, or a viewer would ask for a file
    // that was never written.
    for (const Material& material : streamed.materials) EXPECT_FALSE(material.maps[kMapOpacity].used());
}

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened reads as an
// empty string, with no error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `vistrel convert` quietly; returns its exit code, its standard error in `errors`.
int Convert(const std::vector<std::string>& arguments, std::string* errors = nullptr) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int exitCode = app::RunConvertCommand(arguments);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    // Callers that need only the exit code leave errors null. Both captures have ended by now, as
    // GoogleTest allows one at a time per stream.
    if (errors) *errors = printed;
    return exitCode;
}

// Writes the picture beside the scene, as its path plus ".png", at a fixed 200 by 200 so that two
// renders can be compared pixel by pixel. A picture that cannot be loaded comes back as a null
// image.
QImage Render(const std::string& scene, const std::vector<std::string>& settings = {}) {
    static char name[] = "vistrel";
    char* argv[] = {name, nullptr};
    const std::string picture = scene + ".png";
    std::vector<std::string> arguments{scene, "-o", picture, "--size", "200x200"};
    // Every setting gets its own --set: {"shademode=0"} adds the two arguments --set and
    // shademode=0.
    for (const std::string& setting : settings) arguments.insert(arguments.end(), {"--set", setting});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::RunRenderCommand(1, argv, arguments), 0) << scene;
    ::testing::internal::GetCapturedStdout();
    return QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGB888);
}

// The mean difference of two pictures' channels, 0..255.
double MeanDifference(const QImage& a, const QImage& b) {
    // Adds up absolute differences over three channels, then divides by 3 * width * height:
    // pictures that differ by 30 in red alone give 10. The second picture must be at least as
    // large as the first, and the first must not be empty.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(ConvertCommand, TheInputIsNeverReplacedWhateverItsPathIsCalled) {
    const std::string before = ReadText(In());
    const fs::path link = folder_ / "other-name.obj";
    // A hard link is the same file under another name, with no path to resolve, so only the file's
    // identity can reveal it. The other two outputs are the input's own path and one with a "." in
    // the middle.
    fs::create_hard_link(In(), link);
    for (const std::string& output : {In(), link.string(), (folder_ / "." / "ball.obj").string()}) {
        std::string errors;
        EXPECT_EQ(Convert({In(), output}, &errors), 1) << output;
        EXPECT_NE(errors.find("would replace the input"), std::string::npos) << errors;
    }
    // The refusal alone is not enough: the input must still hold every byte it had.
    EXPECT_EQ(ReadText(In()), before);
}

// Two models whose textures have the same name, converted into one folder, keep their
// own; converting one again replaces its own texture and names no new one.
TEST_F(ConvertCommand, TwoModelsInOneFolderKeepTheirOwnTextures) {
    // Builds a model in its own folder and returns the OBJ's path. The file names inside are the
    // same for each model and only the texture's colour differs, so their converted textures
    // compete for one name.
    const auto model = [&](const std::string& name, Qt::GlobalColor colour) {
        fs::create_directories(folder_ / name);
        QImage image(8, 8, QImage::Format_RGB888);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString((folder_ / name / "texture.png").string())));
        std::ofstream(folder_ / name / "quad.mtl") << "newmtl m\nmap_Kd texture.png\n";
        std::ofstream(folder_ / name / "quad.obj")
            << "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl m\n"
               "f 1/1 2/2 3/3 4/4\n";
        return (folder_ / name / "quad.obj").string();
    };
    const std::string red = model("red", Qt::red), blue = model("blue", Qt::blue);
    const fs::path out = folder_ / "out";
    fs::create_directories(out);
    // Returns the name of the first texture map in use, or an empty string when there is none.
    // Materials come with the base scene, so the split records need not be read.
    const auto mapOf = [&](const fs::path& scene) {
        const std::string bytes = ReadText(scene);
        Scene parsed;
        size_t end = 0;
        EXPECT_EQ(ReadBaseScene(std::vector<uint8_t>(bytes.begin(), bytes.end()), parsed, end), "");
        for (const Material& material : parsed.materials)
            if (material.maps[kMapTexture].used()) return std::string(material.maps[kMapTexture].fileName);
        return std::string();
    };
    // The order decides the names: red comes first and gets texture.wlm, then blue finds that
    // taken and gets texture-2.wlm.
    ASSERT_EQ(Convert({red, (out / "red.3dp").string()}), 0);
    ASSERT_EQ(Convert({blue, (out / "blue.3dp").string()}), 0);
    EXPECT_EQ(mapOf(out / "red.3dp"), "texture.wlm");
    EXPECT_EQ(mapOf(out / "blue.3dp"), "texture-2.wlm");
    // Kept from before the second conversion, to show later that the file was really rewritten.
    const std::string redTexture = ReadText(out / "texture.wlm");
    EXPECT_NE(redTexture, ReadText(out / "texture-2.wlm"));

    { // the red model's texture changes, and it is converted again
        QImage image(8, 8, QImage::Format_RGB888);
        image.fill(Qt::darkRed);
        ASSERT_TRUE(image.save(QString::fromStdString((folder_ / "red" / "texture.png").string())));
    }
    ASSERT_EQ(Convert({red, (out / "red.3dp").string()}), 0);
    // The texture.wlm already there is this scene's own, so it must be reused and not treated as
    // taken.
    EXPECT_EQ(mapOf(out / "red.3dp"), "texture.wlm");
    EXPECT_NE(ReadText(out / "texture.wlm"), redTexture);
    // With texture.wlm and texture-2.wlm in use, 3 would be the next number if the second
    // conversion had asked for a new name.
    EXPECT_FALSE(fs::exists(out / "texture-3.wlm"));
}

TEST_F(ConvertCommand, NotesOfOneKindAreSummedUpUnlessVerbose) {
    // Three materials name three images that do not exist, which gives three notes of the same
    // kind.
    std::ofstream(folder_ / "quads.mtl") << "newmtl a\nmap_Kd a.png\nnewmtl b\nmap_Kd b.png\nnewmtl c\nmap_Kd c.png\n";
    std::ofstream(folder_ / "quads.obj") << "mtllib quads.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                                            "v 3 0 0\nv 3 1 0\nusemtl a\nf 1 2 3 4\nusemtl b\nf 2 5 6 3\nusemtl c\nf 5 7 8 6\n";
    const std::string model = (folder_ / "quads.obj").string(), output = (folder_ / "quads.3dp").string();
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        // Steps on by one character after each hit, so overlapping matches count too.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    std::string summed, verbose;
    ASSERT_EQ(Convert({model, output}, &summed), 0);
    ASSERT_EQ(Convert({model, output, "--verbose"}, &verbose), 0);
    EXPECT_EQ(count(summed, "not found"), 1u) << summed;
    // One note is printed in full and stands for two more, which accounts for the three missing
    // images; with --verbose all three appear.
    EXPECT_NE(summed.find("(and 2 more like it"), std::string::npos) << summed;
    EXPECT_EQ(count(verbose, "not found"), 3u) << verbose;
}

// A 3DS file is Z-up in its own axes; the note speaks of those, not of the importer's.
TEST_F(ConvertCommand, TheUpAxisNoteNamesTheFilesOwnAxis) {
    static char name[] = "vistrel";
    char* argv[] = {name, nullptr};
    const std::string studio = (folder_ / "sample.3ds").string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The 3DS input is made here from the sample scene, so the note is tested on a file this
    // program exported.
    const int exported = app::RunExportCommand(1, argv, {VISTREL_SAMPLE_SCENE, studio});
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    // Checked only after both captures have ended, so that a failure does not leave a stream
    // captured.
    ASSERT_EQ(exported, 0);
    std::string notes;
    ASSERT_EQ(Convert({studio, (folder_ / "back.3dp").string()}, &notes), 0);
    EXPECT_NE(notes.find("up axis +z becomes"), std::string::npos) << notes;
}

// What a user sees first: the textured quad red side up, and a cube as sharp with smooth
// shading as with flat shading (welded corners would shade it as a blob).
TEST_F(ConvertCommand, ConvertedModelsLookRightWhenRendered) {
    QImage redTop(16, 16, QImage::Format_RGB888);
    // Rows count from the top of the image, so red fills the upper half.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) redTop.setPixelColor(x, y, y < 8 ? Qt::red : Qt::blue);
    fs::create_directories(folder_ / "Maps");
    ASSERT_TRUE(redTop.save(QString::fromStdString((folder_ / "Maps" / "redtop.png").string())));
    // The material writes maps\REDTOP.png while the file on disk is Maps/redtop.png: the
    // conversion has to cope with the backslash and with the different case in both folder and
    // file name.
    std::ofstream(folder_ / "quad.mtl") << "newmtl pic\nKd 1 1 1\nmap_Kd maps\\REDTOP.png\n";
    // Texture coordinates rise with y, so the quad's upper edge takes the image's top rows. An
    // image stored upside down would put blue on top.
    std::ofstream(folder_ / "quad.obj") << "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                           "vt 0 1\nusemtl pic\nf 1/1 2/2 3/3 4/4\n";
    const std::string quad = (folder_ / "quad.3dp").string();
    ASSERT_EQ(Convert({(folder_ / "quad.obj").string(), quad}), 0);
    const QImage picture = Render(quad);
    ASSERT_FALSE(picture.isNull());
    // Down the middle column: red pixels first, then blue, and nothing red below blue.
    int firstRed = -1, firstBlue = -1, redBelowBlue = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QColor c = picture.pixelColor(picture.width() / 2, y);
        // Shading and filtering change the colours, so ranges stand in for exact values. A blended
        // pixel on the seam such as (128, 0, 128) counts as neither red nor blue.
        const bool red = c.red() > 100 && c.blue() < 50, blue = c.blue() > 100 && c.red() < 50;
        if (red && firstRed < 0) firstRed = y;
        if (blue && firstBlue < 0) firstBlue = y;
        // Counts red at or after the first blue row, which catches a repeated or mirrored texture
        // that the first positions alone would not show.
        if (red && firstBlue >= 0) ++redBelowBlue;
    }
    EXPECT_GE(firstRed, 0);
    // Also proves that blue was found: without any, firstBlue stays -1 and cannot exceed a
    // firstRed of 0 or more.
    EXPECT_GT(firstBlue, firstRed);
    EXPECT_EQ(redBelowBlue, 0);

    // Eight vertices serve six sides, so each corner is shared by three sides at right angles; one
    // averaged normal per corner would shade across the edges.
    std::ofstream(folder_ / "cube.obj") << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\n"
                                           "v -1 1 1\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
    const std::string cube = (folder_ / "cube.3dp").string(), blob = (folder_ / "blob.3dp").string();
    ASSERT_EQ(Convert({(folder_ / "cube.obj").string(), cube}), 0);
    // No two faces can meet at more than 180 degrees, so this setting smooths across every edge of
    // the cube. The first conversion keeps the default, which must leave its 90-degree edges hard.
    ASSERT_EQ(Convert({(folder_ / "cube.obj").string(), blob, "--crease", "180"}), 0);
    // The reference picture, rendered from the hard-edged scene.
    const QImage flat = Render(cube, {"shademode=0"});
    // Flat shading lights each triangle at one corner, so the two halves of a side differ
    // a little: the tolerance is that, well under what welded corners cost.
    const double sharp = MeanDifference(Render(cube), flat), welded = MeanDifference(Render(blob), flat);
    EXPECT_LT(sharp, 8.0);
    // Measured against the first difference, not a fixed number: if the hard-edged cube differs by
    // 3, the welded one has to differ by more than 6.
    EXPECT_GT(welded, 2 * sharp);
    // Printed on success as well, so the distance to both limits can be read from the test log.
    std::printf("smooth against flat: %.2f with hard edges, %.2f welded\n", sharp, welded);
}

} // namespace
} // namespace vistrel::testing
