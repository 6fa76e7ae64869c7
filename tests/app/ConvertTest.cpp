// Built scenes through the 3DP writer and back: written, parsed as a viewer parses
// them, every split record received as the stream delivers it, the meshes must be the
// input again. Also `vistrel convert` from the command line.

#include "ProceduralMeshes.h"
#include "ProgressiveChecks.h"
#include "app/ConvertCommand.h"
#include "authoring/SceneAssembly.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneParser.h"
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
    MemoryStream stream(std::span<const uint8_t>(file.data(), file.size()));
    stream.Seek(6, StreamOrigin::Begin);
    CChunkReader reader(stream);
    SceneFileFlags flags;
    Diagnostic error;
    if (!ParseBaseScene(reader, scene, flags, error)) return error.ToString();
    end = static_cast<size_t>(stream.GetPosition());
    return "";
}

std::string StreamWholeFile(const std::vector<uint8_t>& file, Scene& scene) {
    size_t at = 0;
    if (std::string error = ReadBaseScene(file, scene, at); !error.empty()) return error;
    if (at + 10 > file.size() || ReadLittle<uint16_t>(file, at) != 6) return "no split-stream chunk";
    at += 10; // type, length, announced total
    int records = 0;
    while (at < file.size()) {
        if (at + 10 > file.size()) return "cut record head";
        const int32_t objectIndex = ReadLittle<int32_t>(file, at);
        const int32_t groupIndex = ReadLittle<int32_t>(file, at + 4);
        const uint16_t moved = ReadLittle<uint16_t>(file, at + 8);
        const MeshObject* object = scene.objectAt(objectIndex);
        if (object == nullptr) return "record " + std::to_string(records) + " names no object";
        const int64_t payload = SplitPayloadSize(*object, moved);
        if (at + 10 + payload > file.size()) return "cut record payload";
        Diagnostic refusal;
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
    ImportedMesh moved = input;
    for (size_t v = 0; v < input.positions.size(); ++v) {
        const size_t slot = static_cast<size_t>(to.vertexSlot[v]);
        moved.positions[slot] = input.positions[v];
        if (input.hasTexCoords()) moved.texCoords[slot] = input.texCoords[v];
    }
    for (size_t f = 0; f < input.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k)
            moved.triangles[static_cast<size_t>(to.faceSlot[f])][k] = to.vertexSlot[static_cast<size_t>(input.triangles[f][k])];
    return moved;
}

// Slots 0 .. count - 1 present, the rest empty, as a base numbered first reads.
template <class T>
bool PresentSlotsArePrefix(const SlotArray<T>& array, int32_t count) {
    for (size_t slot = 0; slot < array.size(); ++slot)
        if ((array[slot] != nullptr) != (static_cast<int32_t>(slot) < count)) return false;
    return true;
}

TEST(ConvertRoundTrip, WrittenParsedAndStreamedGivesTheInputBack) {
    ImportedScene imported;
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
    for (const auto& object : scene.objects) depths.push_back(SplitHistoryDepth(*object));

    MemoryStream out;
    ASSERT_TRUE(WriteScene3dp(scene, SceneFileFlags{1, 0, 0}, out, error)) << error;
    Scene streamed;
    ASSERT_EQ(StreamWholeFile(out.bytes(), streamed), "");
    // Objects come back in reverse order: the writer writes objectList, last first.
    ASSERT_EQ(streamed.objectCount(), static_cast<int32_t>(imported.meshes.size()));
    for (size_t i = 0; i < imported.meshes.size(); ++i) {
        const MeshObject& object = *streamed.objects[imported.meshes.size() - 1 - i];
        EXPECT_EQ(object.name, imported.meshes[i].name);
        EXPECT_EQ(CheckMeshInvariants(object), "") << object.name;
    }
    EXPECT_EQ(streamed.materialCount(), 2);

    // The input comes back in the slots the assembly chose, and the base has the lowest.
    ASSERT_EQ(report.renumberings.size(), imported.meshes.size());
    for (size_t i = 0; i < imported.meshes.size(); ++i) {
        const MeshObject& object = *streamed.objects[imported.meshes.size() - 1 - i];
        EXPECT_EQ(CompareWithInput(object, Renumbered(imported.meshes[i], report.renumberings[i]), depths[i]), "") << object.name;
    }
    Scene base;
    size_t baseEnd = 0;
    ASSERT_EQ(ReadBaseScene(out.bytes(), base, baseEnd), "");
    for (const auto& object : base.objects) {
        EXPECT_TRUE(PresentSlotsArePrefix(object->vertices, object->activeVertices)) << object->name;
        EXPECT_TRUE(PresentSlotsArePrefix(object->faces, object->activeFaces)) << object->name;
        EXPECT_LT(object->activeFaces, object->faceSlots()) << object->name;
    }

    // Through the control in 64 KiB pieces, as a download arrives: the same meshes, and
    // the cache lets go of the records it has applied.
    ScriptedHost host;
    CVistrelCtrl control(host);
    control.setFilename("converted.3dp");
    host.Pump();
    const std::span<const uint8_t> file(out.bytes());
    for (size_t at = 0; at < file.size(); at += 65536) host.Deliver(0, file.subspan(at, std::min<size_t>(65536, file.size() - at)));
    ASSERT_NE(control.modelDownload(), nullptr);
    EXPECT_GT(control.modelDownload()->cache().KeptFrom(), 0u) << "a " << file.size() << "-byte stream";
    host.Finish(0);
    host.Pump();
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    ASSERT_EQ(control.scene().objectCount(), streamed.objectCount());
    for (size_t o = 0; o < imported.meshes.size(); ++o)
        EXPECT_EQ(DumpMeshState(*control.scene().objects[o]), DumpMeshState(*streamed.objects[o])) << o;
}

class ConvertCommand : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-convert-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream obj(folder_ / "ball.obj");
        const ImportedMesh ball = SphereMesh(10, 14, false);
        for (const Vec3 p : ball.positions) obj << "v " << p.x << " " << p.y << " " << p.z << "\n";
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
        const char* message;
    };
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
        {{(folder_ / "none.obj").string(), Out()}, "cannot be read"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunConvertCommand(c.arguments), 1);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    }
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(ConvertCommand, HelpSucceeds) {
    ::testing::internal::CaptureStdout();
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
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Scene streamed;
    ASSERT_EQ(StreamWholeFile(bytes, streamed), "");
    ASSERT_EQ(streamed.objectCount(), 1);
    EXPECT_EQ(streamed.objects[0]->activeFaces, 10 * 14 * 2 - 2 * 14);
    for (const auto& entry : fs::directory_iterator(fs::path(Out()).parent_path()))
        EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
}

// Map images become WLM files beside the output, at the map's relative name; a map
// naming a file outside the model's folder is not followed.
TEST_F(ConvertCommand, MapImagesAreWrittenAsWlmBesideTheScene) {
    fs::create_directories(folder_ / "maps");
    QImage checker(16, 8, QImage::Format_RGB888);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) checker.setPixelColor(x, y, ((x / 4 + y / 4) % 2) ? Qt::red : Qt::white);
    ASSERT_TRUE(checker.save(QString::fromStdString((folder_ / "maps" / "checker.png").string())));
    std::ofstream(folder_ / "ball.mtl") << "newmtl painted\nKd 1 1 1\nmap_Kd maps/checker.png\nmap_d ../outside.png\n";
    {
        std::ifstream in(In());
        const std::string mesh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(In()) << "mtllib ball.mtl\nusemtl painted\n" << mesh;
    }
    const fs::path output = folder_ / "out" / "ball.3dp";
    fs::create_directories(output.parent_path());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int exitCode = app::RunConvertCommand({In(), output.string()});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(exitCode, 0) << errors;
    EXPECT_TRUE(fs::exists(folder_ / "out" / "maps" / "checker.wlm"));
    EXPECT_FALSE(fs::exists(folder_ / "outside.wlm"));
    EXPECT_FALSE(fs::exists(folder_ / "out" / ".." / "outside.wlm"));

    std::ifstream file(output, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Scene streamed;
    ASSERT_EQ(StreamWholeFile(bytes, streamed), "");
    bool found = false;
    for (const Material& material : streamed.materials)
        if (std::string(material.maps[kMapTexture].fileName) == "maps/checker.wlm") found = true;
    EXPECT_TRUE(found);
    for (const Material& material : streamed.materials) EXPECT_FALSE(material.maps[kMapOpacity].used());
}

} // namespace
} // namespace vistrel::testing
