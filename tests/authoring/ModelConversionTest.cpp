// Models as other tools write them (Assimp's own exporters, hand-written OBJ, PLY, OFF
// and TGA files), converted as `vistrel convert` converts them: their orientation, the
// first camera, hard edges, textures found, decoded and named, and hostile files.

#include "ProceduralMeshes.h"
#include "authoring/BinaryPly.h"
#include "authoring/ConversionOutcome.h"
#include "authoring/FramingCamera.h"
#include "authoring/HardEdges.h"
#include "authoring/ImageDecode.h"
#include "authoring/IsolatedConversion.h"
#include "authoring/MeshImport.h"
#include "authoring/ModelConversion.h"
#include "image/WlmDecoder.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Rows of red above rows of blue: which way up an image arrives is plain to see.
std::vector<uint8_t> RedTopRgb(int width, int height) {
    // Zero-filled, so green stays 0 without being written. The cast makes the product a size_t
    // before it can overflow an int.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // With 8 rows, 0 to 3 are red and 4 to 7 blue; an odd height gives the extra row to
            // blue.
            p[0] = y < height / 2 ? 255 : 0;
            p[2] = y < height / 2 ? 0 : 255;
        }
    return rgb;
}

std::vector<uint8_t> RedTopPng(int width = 16, int height = 16) {
    std::vector<uint8_t> png;
    const std::vector<uint8_t> rgb = RedTopRgb(width, height);
    // stb hands the encoded bytes to the callback with &png as its context. The callback appends,
    // so the result is right in however many pieces they come.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, width, height, 3, rgb.data(), width * 3);
    return png;
}

// A TGA 1.0 file: no footer, rows stored bottom first (the format's default origin).
std::vector<uint8_t> RedTopTga10(int width = 8, int height = 8) {
    // The 18-byte header, zero where nothing is set: no image id, no colour map, and an origin at
    // the bottom left. Only the low bytes of width and height are filled in below, so both must
    // stay under 256.
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2; // uncompressed true colour
    tga[12] = static_cast<uint8_t>(width);
    tga[14] = static_cast<uint8_t>(height);
    tga[16] = 24;
    const std::vector<uint8_t> rgb = RedTopRgb(width, height);
    // Rows go out from the last to the first to match that origin; a reader that ignores it gets
    // blue on top.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // TGA stores a pixel as blue, green, red.
            tga.insert(tga.end(), {p[2], p[1], p[0]});
        }
    return tga;
}

// The colour of the texture's top-left and bottom-left pixels after a WLM round trip.
std::pair<std::array<int, 3>, std::array<int, 3>> TopAndBottom(const std::vector<uint8_t>& wlm) {
    // Decodes the texture and reads the first pixel of its first and last rows. A failed decode is
    // recorded as a test failure, and a texture without rows gives two black pixels, which
    // RedOnTop answers with false.
    Texture texture;
    WlmError error;
    EXPECT_TRUE(DecodeWlm(wlm, texture, error));
    std::array<int, 3> top{}, bottom{};
    if (!texture.hasRows()) return {top, bottom};
    for (int k = 0; k < 3; ++k) {
        top[k] = texture.row(0)[k];
        bottom[k] = texture.row(texture.height - 1)[k];
    }
    return {top, bottom};
}

bool RedOnTop(const std::vector<uint8_t>& wlm) {
    const auto [top, bottom] = TopAndBottom(wlm);
    // Limits instead of exact 255 and 0, so small changes of value in the round trip do not
    // matter, while an image upside down or with red and blue swapped still fails.
    return top[0] > 200 && top[2] < 60 && bottom[0] < 60 && bottom[2] > 200;
}

// Starts inside out, low at the largest float and high at the smallest, so the first point sets
// both. For a scene without vertices it stays that way.
struct Bounds {
    Vec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
};

Bounds BoundsOf(const ImportedScene& scene) {
    Bounds b;
    for (const ImportedMesh& mesh : scene.meshes)
        for (const Vec3 p : mesh.positions) {
            b.low = {std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z)};
            b.high = {std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z)};
        }
    return b;
}

// Fixture for the conversion tests: one scratch folder per test, helpers that write files into it,
// re-export them through Assimp and import them again. Paths returned by the helpers are valid
// until TearDown deletes the folder.
class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-models-" + std::to_string(::getpid()));
        // A run that crashed may have left a folder under the same process id. Its files would
        // matter here, since texture names depend on what is already in the output folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& text) {
        return WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Creates the folders in the name as needed, so a test can lay out a whole tree with names
    // like model/textures/redtop.png. The temporary stream is closed before the path is returned.
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = folder_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // `source` read by Assimp and written again by its exporter `format`.
    std::string ExportAs(const std::string& source, const char* format, const std::string& name,
                         const std::function<void(aiScene&)>& change = nullptr) {
        // EXPECT instead of ASSERT, because GoogleTest's fatal checks cannot be used in a function
        // that returns a value. A file that cannot be read ends in an empty path.
        Assimp::Importer importer;
        EXPECT_NE(importer.ReadFile(source, 0), nullptr) << importer.GetErrorString();
        // Takes the scene out of the importer, which would otherwise delete it. It can then be
        // changed, and it has to be deleted here after the export. Whatever `change` attaches is
        // freed with it, so it must be allocated with new.
        aiScene* scene = importer.GetOrphanedScene();
        if (scene == nullptr) return {};
        if (change) change(*scene);
        Assimp::Exporter exporter;
        const std::string path = (folder_ / name).string();
        EXPECT_EQ(exporter.Export(scene, format, path), AI_SUCCESS) << exporter.GetErrorString();
        delete scene;
        return path;
    }
    // A failed import is recorded but does not stop the test; the caller then goes on with
    // whatever the scene holds.
    ImportedScene Import(const std::string& path, const ImportOptions& options = {}) {
        ImportedScene scene;
        AuthoringReport error;
        EXPECT_TRUE(ImportMeshFile(path, options, scene, error)) << path << ": " << ::testing::PrintToString(error.details);
        return scene;
    }

    fs::path folder_;
};

// A box 1 wide (x), 3 tall (y) and 0.5 deep towards +z: a Y-up model that faces +z.
const char* kTallBoxObj = R"(v 0 0 0
v 1 0 0
v 1 3 0
v 0 3 0
v 0 0 0.5
v 1 0 0.5
v 1 3 0.5
v 0 3 0.5
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
)";

TEST_F(ModelFiles, EveryModelArrivesUprightInTheZUpWorld) {
    const std::string obj = Write("tall.obj", kTallBoxObj);
    std::string colladaZUp;
    {
        const std::string yUp = ExportAs(obj, "collada", "tall.dae");
        std::ifstream in(yUp);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Must hold before the replacement below: with nothing found, replace would throw for a
        // position outside the text.
        ASSERT_NE(text.find("<up_axis>Y_UP</up_axis>"), std::string::npos);
        // Only the declared axis changes and the coordinates stay. The same numbers must therefore
        // arrive differently: the box's z extent of 0.5 becomes its height, where the Y_UP file
        // gives 3.
        text.replace(text.find("Y_UP"), 4, "Z_UP");
        colladaZUp = Write("tallz.dae", text);
    }
    // One file and one choice of up axis, with the extents expected in the Z-up world. Without a
    // choice the file's declaration or its format's habit decides.
    struct Case {
        std::string path;
        std::optional<UpAxis> up;
        float height; // z extent after the import
        float depth;  // y extent
    };
    // The box measures 1, 3 and 0.5 along its own x, y and z. Taking y as up gives height 3 and
    // depth 0.5; taking z as up leaves it as it is, height 0.5 and depth 3; taking x as up gives
    // height 1 and depth 3. The exports run while this array is built.
    const Case cases[] = {
        {obj, std::nullopt, 3, 0.5f},                                // OBJ: Y-up by habit
        {ExportAs(obj, "gltf2", "tall.gltf"), std::nullopt, 3, 0.5f}, // glTF: Y-up by definition
        {ExportAs(obj, "glb2", "tall.glb"), std::nullopt, 3, 0.5f},
        {ExportAs(obj, "collada", "tall.dae"), std::nullopt, 3, 0.5f}, // declares Y_UP
        {colladaZUp, std::nullopt, 0.5f, 3},                          // declares Z_UP: its z is up
        {ExportAs(obj, "ply", "tall.ply"), std::nullopt, 0.5f, 3},    // PLY declares nothing: Z-up
        {ExportAs(obj, "stl", "tall.stl"), std::nullopt, 0.5f, 3},
        {obj, kZUp, 0.5f, 3},                                         // --up z
        {obj, UpAxis{0, 1}, 1, 3},                                    // --up x
        {colladaZUp, kYUp, 3, 0.5f},                                  // --up y over the declaration
    };
    for (const Case& c : cases) {
        ImportOptions options;
        options.up = c.up;
        const ImportedScene scene = Import(c.path, options);
        const Bounds b = BoundsOf(scene);
        const std::string label = c.path + " up " + (c.up ? UpAxisName(*c.up) : "declared");
        EXPECT_NEAR(b.high.z - b.low.z, c.height, 1e-4) << label;
        EXPECT_NEAR(b.high.y - b.low.y, c.depth, 1e-4) << label;
        // The box has no negative coordinate, so a turn the right way keeps its foot at z = 0. A
        // turn the other way would have the same extents but put it at -3 to 0, which the extents
        // alone do not show.
        EXPECT_GE(b.low.z, -1e-4) << label << ": turned, not flipped";
        // The cases turned from Y-up without being told: z from 0 to 0.5 must become y from -0.5
        // to 0.
        if (c.height == 3 && !c.up) {
            EXPECT_LE(b.high.y, 1e-4) << label << ": the +z front turns to -y";
        }
    }

    // A camera turns with the geometry: in front of a Y-up model (+z), looking at it.
    const std::string withCamera = ExportAs(obj, "collada", "camera.dae", [](aiScene& scene) {
        // The camera, its array and its node are allocated with new because the scene takes
        // ownership and ExportAs deletes it.
        auto* camera = new aiCamera();
        camera->mName = "front";
        camera->mPosition = {0.5f, 0, 10}; // (Assimp's Collada writer negates a camera's y)
        // In Assimp this is a direction and not a point: the camera looks along -z.
        camera->mLookAt = {0, 0, -1};
        camera->mUp = {0, 1, 0};
        scene.mCameras = new aiCamera*[1]{camera};
        scene.mNumCameras = 1;
        // Assimp links a camera to the node of the same name, which gives it its place in the
        // scene. Without the node the camera would have none.
        auto* node = new aiNode("front");
        node->mParent = scene.mRootNode;
        scene.mRootNode->addChildren(1, &node);
    });
    const ImportedScene scene = Import(withCamera);
    ASSERT_EQ(scene.cameras.size(), 1u);
    // The position (0.5, 0, 10) turns as the box does: z = 10 becomes y = -10, and y = 0 becomes z
    // = 0.
    EXPECT_NEAR(scene.cameras[0].eye.y, -10, 1e-4);
    EXPECT_NEAR(scene.cameras[0].eye.z, 0, 1e-4);
    EXPECT_NEAR(scene.cameras[0].target.y - scene.cameras[0].eye.y, 1, 1e-4) << "looking along +y now";
}

TEST_F(ModelFiles, HardEdgesStayHardAndSmoothSurfacesStayWhole) {
    const std::string noNormals = Write("cube.obj", kTallBoxObj);
    std::string smooth = "", flat = "";
    {
        // The same box with one shared normal per corner (smooth), and one per face (flat).
        std::string positions(kTallBoxObj, std::strstr(kTallBoxObj, "f "));
        // `positions` holds the text up to the first face, so each variant keeps the corners and
        // adds its own normals and faces.
        smooth = positions;
        // One diagonal normal for each corner, in the order of the vertices, so a face names the
        // same number twice, as in 4//4. A corner then looks the same from all three of its sides
        // and needs no split.
        for (const char* n : {"-1 -1 -1", "1 -1 -1", "1 1 -1", "-1 1 -1", "-1 -1 1", "1 -1 1", "1 1 1", "-1 1 1"})
            smooth += std::string("vn ") + n + "\n";
        smooth += "f 1//1 4//4 3//3 2//2\nf 5//5 6//6 7//7 8//8\nf 1//1 2//2 6//6 5//5\nf 2//2 3//3 7//7 6//6\n"
                  "f 3//3 4//4 8//8 7//7\nf 4//4 1//1 5//5 8//8\n";
        // Here the number after the slashes is that of the side, so the three sides at a corner
        // bring three different normals.
        flat = positions + "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n"
                           "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\nf 2//4 3//4 7//4 6//4\n"
                           "f 3//5 4//5 8//5 7//5\nf 4//6 1//6 5//6 8//6\n";
    }
    struct Case {
        std::string path;
        // The --crease angle in degrees; nothing set means that the source's normals decide, or
        // the default angle where it has none.
        std::optional<float> crease;
        size_t vertices;
    };
    // The box's edges all bend by 90 degrees, more than 40 and less than 180. Each of the 8
    // corners therefore becomes three, 24 in all, or stays one.
    const Case cases[] = {
        {noNormals, std::nullopt, 24},                  // 40 degrees: every corner is three
        {noNormals, 180.0f, 8},                         // nothing is a crease
        {Write("smooth.obj", smooth), std::nullopt, 8}, // the source's normals say smooth
        {Write("flat.obj", flat), std::nullopt, 24},    // and here hard
        {Write("smooth2.obj", smooth), 40.0f, 24},      // --crease overrides them
    };
    for (const Case& c : cases) {
        ImportOptions options;
        options.creaseDegrees = c.crease;
        const ImportedScene scene = Import(c.path, options);
        ASSERT_EQ(scene.meshes.size(), 1u);
        EXPECT_EQ(scene.meshes[0].positions.size(), c.vertices) << c.path;
        // Splitting an edge adds vertices only: six quads are 12 triangles in each case.
        EXPECT_EQ(scene.meshes[0].triangles.size(), 12u) << c.path;
    }

    // A finely curved surface has no crease anywhere, however much it turns in all.
    for (ImportedMesh mesh : {testing::SphereMesh(12, 16, false), testing::TorusMesh(24, 12, true)}) {
        const size_t before = mesh.positions.size();
        EXPECT_EQ(SplitHardEdges(mesh, kDefaultCreaseDegrees), 0u);
        EXPECT_EQ(mesh.positions.size(), before);
    }
}

// Every corner of the scene's bounding box inside the camera's view, with room to spare.
void ExpectFramesWholeBox(const ImportedCamera& camera, const ImportedScene& scene, const std::string& label) {
    // Rebuilds the viewer's axes from the camera and projects the corners of the bounding box by
    // hand. The fatal checks in here leave this function only, not the test that calls it.
    const Bounds b = BoundsOf(scene);
    Vec3 forward = camera.target - camera.eye;
    ASSERT_TRUE(Normalize(forward));
    // World up with its part along the view direction taken out. It is zero for a camera looking
    // straight up or down, and Normalize then fails the check.
    Vec3 up = Vec3{0, 0, 1} - forward * forward.z;
    ASSERT_TRUE(Normalize(up));
    const Vec3 side = Cross(forward, up);
    const double tanHalf = std::tan(0.5 * kViewerFovDegrees * kDegreesToRadians);
    // The three bits of the number choose low or high for x, y and z: corner 5, binary 101, is
    // high x, low y, high z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 c{corner & 1 ? b.high.x : b.low.x, corner & 2 ? b.high.y : b.low.y, corner & 4 ? b.high.z : b.low.z};
        const Vec3 d = c - camera.eye;
        const double depth = Dot(d, forward);
        // Needed before the divisions: for a corner behind the camera the depth is negative, and
        // so would be the quotients below, which would pass as small enough.
        ASSERT_GT(depth, 0) << label;
        // Offset over depth is the tangent of the angle from the view axis. It must stay below 95
        // % of the tangent at the edge of the view, which leaves a margin of 5 %.
        EXPECT_LT(std::abs(Dot(d, side)) / depth, tanHalf * 0.95) << label << " corner " << corner;
        EXPECT_LT(std::abs(Dot(d, up)) / depth, tanHalf * 0.95) << label << " corner " << corner;
    }
    EXPECT_GT(camera.eye.z, (b.low.z + b.high.z) / 2) << label << ": from above the centre";
    EXPECT_LT(camera.eye.y, b.low.y) << label << ": from the front";
}

TEST_F(ModelFiles, WithoutAUsefulCameraTheFirstViewFramesTheWholeModel) {
    // A square lying in the ground plane: PLY is read as Z-up, so the model has no height at all.
    // The pole below is the opposite, 0.1 by 0.1 and 20 tall once its y has become z.
    const char* kFlatPly = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                           "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                           "-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n4 0 1 2 3\n";
    const std::string pole = "v 0 0 0\nv 0.1 0 0\nv 0.1 20 0\nv 0 20 0\nv 0 0 0.1\nv 0.1 0 0.1\nv 0.1 20 0.1\nv 0 20 0.1\n" +
                             std::string(std::strstr(kTallBoxObj, "f "));
    for (const std::string& path : {Write("flat.ply", kFlatPly), Write("pole.obj", pole), Write("box.obj", kTallBoxObj)}) {
        ImportedScene scene = Import(path);
        // These files bring no camera, so the one added is the only one, and the note about it is
        // the last.
        ChooseFirstCamera(scene, CameraChoice::Automatic);
        ASSERT_EQ(scene.cameras.size(), 1u) << path;
        ExpectFramesWholeBox(scene.cameras[0], scene, path);
        EXPECT_TRUE(CameraSeesModel(scene.cameras[0], scene)) << path;
        EXPECT_EQ(scene.notes.back().problem, AuthoringProblem::FramingCameraAdded);
    }

    // A source camera that sees the model stays first; one that looks away gets ours before it.
    ImportedScene scene = Import(Write("box2.obj", kTallBoxObj));
    // Both cameras stand 10 in front of the imported box, which reaches from y = -0.5 to 0 and z =
    // 0 to 3. One looks at its middle; the other looks the opposite way.
    ImportedCamera looking{"looking", {0.5f, -10, 1.5f}, {0.5f, 0, 1.5f}};
    ImportedCamera away{"away", {0.5f, -10, 1.5f}, {0.5f, -20, 1.5f}};
    EXPECT_TRUE(CameraSeesModel(looking, scene));
    EXPECT_FALSE(CameraSeesModel(away, scene));
    scene.cameras = {looking, away};
    ChooseFirstCamera(scene, CameraChoice::Automatic);
    // The first camera sees the model, so nothing is added, even though the second one does not.
    ASSERT_EQ(scene.cameras.size(), 2u);
    EXPECT_EQ(scene.cameras[0].name, "looking");
    // Now the first camera misses the model. A framing camera goes in front although the second
    // would do, and the source's cameras keep their order, one place further on.
    scene.cameras = {away, looking};
    ChooseFirstCamera(scene, CameraChoice::Automatic);
    ASSERT_EQ(scene.cameras.size(), 3u);
    EXPECT_EQ(scene.cameras[1].name, "away");
    EXPECT_EQ(scene.cameras[2].name, "looking");
    EXPECT_EQ(scene.notes.back().problem, AuthoringProblem::SourceCameraMissesModel);
    scene.cameras = {away};
    ChooseFirstCamera(scene, CameraChoice::Source);
    EXPECT_EQ(scene.cameras.size(), 1u) << "--camera source keeps the model's cameras as they are";
}

// One quad per material, each material with its own map reference.
std::string QuadsObj(const std::vector<std::string>& materials) {
    // Quad i reaches from x = 2i to 2i + 1, so there is a gap between neighbours. All quads share
    // the four texture coordinates. For i = 1, x runs from 2 to 3 and the face reads 5/1 6/2 7/3
    // 8/4, since OBJ counts vertices from 1 through the whole file.
    std::string obj = "mtllib quads.mtl\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    for (size_t i = 0; i < materials.size(); ++i) {
        const std::string x = std::to_string(2 * i), x1 = std::to_string(2 * i + 1);
        // usemtl has to come before the face it applies to.
        obj += "v " + x + " 0 0\nv " + x1 + " 0 0\nv " + x1 + " 1 0\nv " + x + " 1 0\nusemtl " + materials[i] + "\n";
        const int base = static_cast<int>(4 * i) + 1;
        obj += "f " + std::to_string(base) + "/1 " + std::to_string(base + 1) + "/2 " + std::to_string(base + 2) + "/3 " +
               std::to_string(base + 3) + "/4\n";
    }
    return obj;
}

// Returns the texture of that name, or null. The pointer leads into `result` and is valid as long
// as its texture list is not changed.
const BakedTexture* Named(const ConversionResult& result, const std::string& name) {
    for (const BakedTexture& texture : result.textures)
        if (texture.name == name) return &texture;
    return nullptr;
}

TEST_F(ModelFiles, TexturesAreFoundDecodedTheRightWayUpAndNamedSafely) {
    WriteBytes("model/textures/redtop.png", RedTopPng());
    WriteBytes("shared/earth.png", RedTopPng(32, 8));
    WriteBytes("model/old.tga", RedTopTga10());
    WriteBytes("model/with space.png", RedTopPng(8, 8));
    // The first four bytes of a PNG signature and then plain text: the file is found, but it
    // cannot be decoded.
    Write("model/broken.png", "\x89PNG not really");
    // Each material tries another kind of reference: backslashes and wrong case, a folder beside
    // the model's, a TGA, a file that is not there, one that is no image, the first file a second
    // time, and a space written as %20.
    Write("model/quads.mtl", "newmtl cased\nmap_Kd .\\TEXTURES\\RedTop.PNG\n"
                             "newmtl sibling\nmap_Kd ../shared/earth.png\n"
                             "newmtl tga\nmap_Kd old.tga\n"
                             "newmtl missing\nmap_Kd missing.png\n"
                             "newmtl broken\nmap_Kd broken.png\n"
                             "newmtl again\nmap_Kd textures/redtop.png\n"
                             "newmtl uri\nmap_Kd with%20space.png\n");
    const std::string model = Write("model/quads.obj", QuadsObj({"cased", "sibling", "tga", "missing", "broken", "again", "uri"}));
    ConversionSettings settings;
    // The folder `out` is not created before the conversion; the results are read from memory.
    settings.outputPath = (folder_ / "out" / "quads.3dp").string();
    ConversionResult result;
    AuthoringReport error;
    ASSERT_TRUE(ConvertModel(model, settings, nullptr, result, error)) << ::testing::PrintToString(error.details);

    // Seven materials, two of them without a usable image and two sharing one file, leave 4
    // textures.
    ASSERT_EQ(result.textures.size(), 4u) << "one file each, however many maps use it";
    // A map inside the model's folder keeps its subfolder, in the spelling of the file on disk and
    // not that of the first material. The one from ../shared loses its path, so that the name
    // stays inside the output folder.
    for (const char* name : {"textures/redtop.wlm", "earth.wlm", "old.wlm", "with space.wlm"}) {
        const BakedTexture* texture = Named(result, name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_TRUE(RedOnTop(texture->wlm)) << name;
    }
    // The kinds of warning are compared with their order: first the missing file, then the broken
    // one. A reference that was found, however it was spelled, gives none.
    std::vector<AuthoringProblem> warnings;
    for (const AuthoringReport& warning : result.warnings) warnings.push_back(warning.problem);
    EXPECT_EQ(warnings, (std::vector{AuthoringProblem::MapNotFound, AuthoringProblem::MapUnreadable}));
    EXPECT_NE(result.warnings[0].details[2].find((fs::path("model") / "missing.png").string()), std::string::npos)
        << "says where it looked: " << result.warnings[0].details[2];
    size_t written = 0;
    for (const AuthoringReport& note : result.notes) written += note.problem == AuthoringProblem::MapWritten;
    EXPECT_EQ(written, 4u);
}

TEST_F(ModelFiles, EmbeddedImagesOfABinaryGltfBecomeTexturesBesideTheScene) {
    WriteBytes("quad.mtl", std::vector<uint8_t>{});
    const std::string obj = Write("quad.obj", QuadsObj({"pic"}));
    const std::vector<uint8_t> png = RedTopPng();
    const std::string glb = ExportAs(obj, "glb2", "quad.glb", [&](aiScene& scene) {
        // With a height of 0, Assimp takes pcData as a compressed image file of mWidth bytes
        // instead of an array of texels. The format hint says which kind of file it is.
        auto* texture = new aiTexture();
        texture->mWidth = static_cast<unsigned>(png.size());
        texture->mHeight = 0;
        std::strcpy(texture->achFormatHint, "png");
        texture->pcData = reinterpret_cast<aiTexel*>(new uint8_t[png.size()]);
        std::memcpy(texture->pcData, png.data(), png.size());
        scene.mTextures = new aiTexture*[1]{texture};
        scene.mNumTextures = 1;
        // Assimp's way to refer to an embedded image: a star and its index in mTextures. It is set
        // on the material the mesh really uses, whatever its index.
        const aiString reference("*0");
        scene.mMaterials[scene.mMeshes[0]->mMaterialIndex]->AddProperty(&reference, AI_MATKEY_TEXTURE_DIFFUSE(0));
    });
    ConversionResult result;
    AuthoringReport error;
    ASSERT_TRUE(ConvertModel(glb, ConversionSettings{}, nullptr, result, error)) << ::testing::PrintToString(error.details);
    ASSERT_EQ(result.textures.size(), 1u);
    EXPECT_TRUE(RedOnTop(result.textures[0].wlm));
    // An embedded image brings no file of its own to be named after, so only the ending is fixed
    // here.
    EXPECT_EQ(result.textures[0].name.substr(result.textures[0].name.size() - 4), ".wlm");
    // The user has to learn the name chosen, which is the third detail of the note.
    bool said = false;
    for (const AuthoringReport& note : result.notes)
        said = said || (note.problem == AuthoringProblem::EmbeddedMapWritten && note.details[2] == result.textures[0].name);
    EXPECT_TRUE(said);
}

TEST_F(ModelFiles, TextureNamesNeverTakeAnotherModelsFile) {
    // Any bytes will do, because the namer is given the contents only to compare them with the
    // file already there.
    const std::vector<uint8_t> mine{1, 2, 3}, theirs{9, 9, 9};
    WriteBytes("out/theirs.wlm", theirs);
    WriteBytes("out/same.wlm", mine);
    // Stands in the way of the name that the conversion of mine.png would take first.
    WriteBytes("out/mine.wlm", theirs);
    // A scene converted into the folder before: it names mine-2.wlm, since mine.wlm held
    // other bytes; that file has since been changed.
    {
        // The first conversion meets the foreign mine.wlm and moves on to mine-2.wlm. Its scene is
        // then saved and mine-2.wlm overwritten. From here on the bytes no longer show whose file
        // mine-2.wlm is; only the saved scene, which names it, does.
        ConversionSettings settings;
        settings.outputPath = (folder_ / "out" / "scene.3dp").string();
        WriteBytes("src/mine.png", RedTopPng());
        Write("src/quads.mtl", "newmtl m\nmap_Kd mine.png\n");
        ConversionResult first;
        AuthoringReport error;
        ASSERT_TRUE(ConvertModel(Write("src/quads.obj", QuadsObj({"m"})), settings, nullptr, first, error));
        ASSERT_EQ(first.textures.size(), 1u);
        EXPECT_EQ(first.textures[0].name, "mine-2.wlm") << "mine.wlm holds other bytes and no scene names it yet";
        WriteBytes("out/scene.3dp", first.scene);
        WriteBytes("out/mine-2.wlm", theirs);
    }
    // Made after scene.3dp is in place, since the expectations below include a name that only this
    // scene accounts for.
    const TextureNamer namer = OutputFolderNamer((folder_ / "out" / "scene.3dp").string());
    // Taken, with other bytes, and not named by the scene: the name gets a number.
    EXPECT_EQ(namer("theirs.wlm", mine), "theirs-2.wlm");
    EXPECT_EQ(namer("same.wlm", mine), "same.wlm") << "the same bytes are no other model's";
    EXPECT_EQ(namer("mine-2.wlm", mine), "mine-2.wlm") << "the scene being replaced named it";
    EXPECT_EQ(namer("new.wlm", mine), "new.wlm");
    // No new.wlm is on disk; the namer remembers handing it out in the call before, so the order
    // of these two lines matters. Where a file system ignores case, the two names would be one
    // file.
    EXPECT_EQ(namer("NEW.wlm", mine), "NEW-2.wlm") << "names differ in more than case";
}

TEST_F(ModelFiles, TheImageReaderReadsWhatToolsWriteAndRefusesTheRest) {
    Texture rgb;
    ImageDecodeFailure why;
    const std::vector<uint8_t> tga = RedTopTga10();
    ASSERT_TRUE(DecodeImage(tga, rgb, why)) << why.reason;
    // The red rows come last in the file, so red in row 0 shows that the reader turned the image
    // over; row 7 is then blue.
    EXPECT_EQ(rgb.row(0)[0], 255) << "bottom-first rows come out top first";
    EXPECT_EQ(rgb.row(7)[2], 255);
    std::vector<uint8_t> huge = RedTopTga10();
    // Byte 13 is the high byte of the width: 0x7f * 256 + 8 = 32520. The pixel data is still that
    // of 8 by 8, and `tooLarge` shows that the size was the reason for the refusal, not the
    // missing data.
    huge[13] = 0x7f; // width 32520
    EXPECT_FALSE(DecodeImage(huge, rgb, why));
    EXPECT_TRUE(why.tooLarge);
    // Cuts at 0, 7, 14 and so on to 35 bytes. A PNG's signature and header chunk take 33 bytes, so
    // the cuts fall within them or just after, before any pixel data.
    for (size_t cut = 0; cut < 40; cut += 7) {
        const std::vector<uint8_t> png = RedTopPng();
        const std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(cut));
        EXPECT_FALSE(DecodeImage(truncated, rgb, why)) << cut;
    }
}

// Plain-text PNM (P2, P3), which stb_image does not read: our sample's texture is one.
TEST(PlainPnm, TextImagesDecodeAndBadOnesAreRefused) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    Texture rgb;
    ImageDecodeFailure why;
    // A comment line and runs of spaces between the numbers must not disturb the reader.
    ASSERT_TRUE(DecodeImage(bytes("P3\n# a comment\n2 1\n255\n255 0 0  0 0 255\n"), rgb, why)) << why.reason;
    EXPECT_EQ(rgb.width, 2);
    EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
    // 15 out of 15 is full white, and a grey value is repeated in all three channels.
    ASSERT_TRUE(DecodeImage(bytes("P2 1 1 15 15"), rgb, why)) << why.reason; // grey, scaled to 255
    EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{255, 255, 255}));
    struct Case { const char* text; bool tooLarge; };
    // `tooLarge` is meant for sizes that can be read but are over the limit, such as 9000 or
    // 4294967295 both ways, whose product does not fit in 32 bits. A size of 100000000000 does not
    // fit in 32 bits by itself and counts as malformed, like a missing sample, a sample above the
    // maximum, a maximum of 0, or letters.
    for (const Case& c : {Case{"P3 2 1 255 1 2 3 4 5", false}, Case{"P3 1 1 255 256 0 0", false},
                          Case{"P3 1 1 0 0 0 0", false}, Case{"P3 9000 1 255 0 0 0", true},
                          Case{"P3 4294967295 4294967295 255 0", true}, Case{"P3 1 1 255 x y z", false},
                          Case{"P3 100000000000 1 255", false}}) {
        EXPECT_FALSE(DecodeImage(bytes(c.text), rgb, why)) << c.text;
        EXPECT_EQ(why.tooLarge, c.tooLarge) << c.text;
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// True when the compiler defines one of these macros, as GCC does under its address or thread
// sanitizer. The memory budget test below is skipped then.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(ModelFiles, AHostileFileEndsCleanlyWithinItsMemoryBudget) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any budget";
    // 58 bytes announcing a billion vertices and faces.
    const std::string off = Write("hostile.off", "OFF\n1000000000 1000000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    // The time is checked as well, so that a child that hangs or works through the announced
    // counts fails the test too.
    const auto start = std::chrono::steady_clock::now();
    ConversionResult result;
    AuthoringReport error;
    // The budget is 1 GiB. A billion vertices of three floats would take about 12 GB, so the
    // import cannot hold them. The failure has to come back as an ordinary error, with this
    // process still running.
    EXPECT_FALSE(ConvertModelIsolated(off, ConversionSettings{}, nullptr, result, error, uint64_t{1} << 30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(error.problem, AuthoringProblem::ImportOverBudget) << ::testing::PrintToString(error.details);
    ASSERT_FALSE(error.details.empty());
    EXPECT_EQ(error.details[0], off);

    // A sound model converts the same in the child as in this process, within the same
    // budget: the address space the meshes' arena reserves is not taken from it.
    const std::string box = Write("box.obj", kTallBoxObj);
    // Converted once in a child and once here. The scenes are compared byte for byte, so the way
    // through the child may neither lose nor change anything.
    ConversionResult isolated, direct;
    ASSERT_TRUE(ConvertModelIsolated(box, ConversionSettings{}, nullptr, isolated, error, uint64_t{1} << 30))
        << ::testing::PrintToString(error.details);
    ASSERT_TRUE(ConvertModel(box, ConversionSettings{}, nullptr, direct, error));
    EXPECT_EQ(isolated.scene, direct.scene);
    EXPECT_EQ(isolated.notes.size(), direct.notes.size());
}

// The scene written into a file by the child, or into a pipe, is the one kept in memory.
TEST_F(ModelFiles, TheSceneWrittenIntoADescriptorIsTheOneHeldInMemory) {
    const std::string box = Write("box.obj", kTallBoxObj);
    ConversionResult direct, isolated, piped;
    AuthoringReport error;
    ASSERT_TRUE(ConvertModel(box, ConversionSettings{}, nullptr, direct, error));
    ASSERT_FALSE(direct.scene.empty());

    const std::string path = box + ".3dp";
    // Readable and writable by its owner only, and closed on exec, so that no other program
    // started from here inherits it.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_TRUE(ConvertModelIsolated(box, ConversionSettings{}, nullptr, isolated, error, ConversionBudgetBytes(box),
                                     nullptr, 0, file))
        << ::testing::PrintToString(error.details);
    ::close(file);
    // The bytes went to the descriptor, so the result does not hold them a second time.
    EXPECT_TRUE(isolated.scene.empty());
    // Opened anew by its path, which reads from the start wherever the writing left the
    // descriptor's offset.
    std::ifstream written(path, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>()),
              direct.scene);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0); // the box's scene fits in the pipe's buffer
    // Writes the whole scene before anything is read. A scene larger than the pipe's buffer would
    // therefore wait here for ever, so this test needs a small model.
    ASSERT_TRUE(ConvertModel(box, ConversionSettings{}, nullptr, piped, error, ends[1]));
    ::close(ends[1]);
    // The write end is closed first, otherwise the last read would wait for more instead of
    // returning 0. One byte of extra room lets a scene that came out too long show up as a
    // difference.
    std::vector<uint8_t> bytes(direct.scene.size() + 1);
    size_t got = 0;
    // A pipe may deliver its data in pieces, so the loop reads on until 0, the end of the data or
    // a full buffer.
    for (ssize_t n; (n = ::read(ends[0], bytes.data() + got, bytes.size() - got)) > 0;) got += static_cast<size_t>(n);
    ::close(ends[0]);
    bytes.resize(got);
    EXPECT_EQ(bytes, direct.scene);
}

// A PLY of a torus with the attributes asked for, binary little-endian or ASCII (floats
// written to round-trip, so both hold the same values).
struct PlyForm {
    // The tests fill these fields by position, as in {false, "u v"}, so a new field belongs at the
    // end.
    bool normals = false;
    const char* texCoords = nullptr; // the property names, "u v" or "s t"
    bool ascii = false;
    // Must be a one-byte type, because the value written for it in the binary form is a single
    // byte.
    const char* extraVertexProperty = nullptr; // e.g. "uchar red": a layout the reader leaves alone
    bool quad = false;                         // the last face a quad
    bool emptyElement = false;                 // an element of no records after the faces
};

// Builds the file in memory: the header is text in both forms, while the body goes straight into
// `bytes` when binary and through `text` when ASCII. The properties have to be declared in the
// order in which the loop below writes them: position, normal, texture coordinates, extra.
std::vector<uint8_t> TorusPly(const PlyForm& form) {
    const ImportedMesh torus = testing::TorusMesh(12, 8, true);
    std::string header = std::string("ply\nformat ") + (form.ascii ? "ascii" : "binary_little_endian") + " 1.0\n";
    header += "comment a torus\nelement vertex " + std::to_string(torus.positions.size()) + "\n";
    header += "property float x\nproperty float y\nproperty float z\n";
    if (form.normals) header += "property float nx\nproperty float ny\nproperty float nz\n";
    std::string u, v;
    if (form.texCoords != nullptr) {
        // Splits the two property names at the space.
        std::istringstream(form.texCoords) >> u >> v;
        header += "property float " + u + "\nproperty float " + v + "\n";
    }
    if (form.extraVertexProperty != nullptr) header += std::string("property ") + form.extraVertexProperty + "\n";
    header += "element face " + std::to_string(torus.triangles.size()) + "\nproperty list uchar int vertex_indices\n";
    // Adds two lines to the header and nothing to the body, since the element has no records.
    if (form.emptyElement) header += "element extra 0\nproperty float w\n";
    header += "end_header\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    std::ostringstream text;
    // Nine significant digits are enough to get the same float back.
    text.precision(9);
    // The binary branch copies the float as it lies in memory, which agrees with the header on a
    // little-endian machine.
    auto put = [&](float value) {
        if (form.ascii) text << value << ' ';
        else bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4);
    };
    for (size_t i = 0; i < torus.positions.size(); ++i) {
        const Vec3 p = torus.positions[i];
        for (const float value : {p.x, p.y, p.z}) put(value);
        if (form.normals) {
            // The direction from the origin, not the torus's true normal. It only has to be a unit
            // vector that is the same in each file compared.
            Vec3 n = p;
            Normalize(n);
            for (const float value : {n.x, n.y, n.z}) put(value);
        }
        if (form.texCoords != nullptr) for (const float value : torus.texCoords[i]) put(value);
        if (form.extraVertexProperty != nullptr) {
            if (form.ascii) text << "7 ";
            else bytes.push_back(7);
        }
        if (form.ascii) text << '\n';
    }
    for (size_t f = 0; f < torus.triangles.size(); ++f) {
        // Only the last face becomes a quad, by adding the first corner of triangle 0 as its
        // fourth.
        const bool quad = form.quad && f + 1 == torus.triangles.size();
        std::vector<int32_t> corners(torus.triangles[f].begin(), torus.triangles[f].end());
        if (quad) corners.push_back(torus.triangles[0][0]);
        if (form.ascii) {
            text << corners.size();
            for (const int32_t c : corners) text << ' ' << c;
            text << '\n';
        } else {
            // A count byte and then 4 bytes per corner: 13 bytes for a triangle, 17 for the quad.
            bytes.push_back(static_cast<uint8_t>(corners.size()));
            for (const int32_t c : corners)
                bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + 4);
        }
    }
    // Empty for the binary form, so the insertion then adds nothing.
    const std::string body = text.str();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The plain binary PLY is read straight into arrays; the scene converted from it is the
// one the importer gives for the same bytes with an empty element more, which it reads
// whole.
TEST_F(ModelFiles, APlainBinaryPlyConvertsAsTheImporterWouldReadIt) {
    const PlyForm forms[] = {{}, {true}, {false, "u v"}, {true, "s t"}, {true, "texture_u texture_v"}};
    for (const PlyForm& form : forms) {
        const std::string binary = WriteBytes("torus.ply", TorusPly(form));
        // This check and the one for the other file make the comparison mean something: the first
        // must be taken by the direct reader and the second refused by it. Otherwise both
        // conversions could go the same way and agree without showing anything.
        ASSERT_TRUE(ReadBinaryPly(binary).has_value());
        PlyForm withElement = form;
        withElement.emptyElement = true;
        const std::string other = WriteBytes("torus-whole.ply", TorusPly(withElement));
        ASSERT_FALSE(ReadBinaryPly(other).has_value());
        ConversionResult fast, whole;
        AuthoringReport error;
        ASSERT_TRUE(ConvertModel(binary, ConversionSettings{}, nullptr, fast, error)) << ::testing::PrintToString(error.details);
        ASSERT_TRUE(ConvertModel(other, ConversionSettings{}, nullptr, whole, error)) << ::testing::PrintToString(error.details);
        EXPECT_EQ(fast.scene, whole.scene) << form.normals << " " << (form.texCoords ? form.texCoords : "");
        EXPECT_EQ(fast.notes.size(), whole.notes.size());
    }
}

TEST_F(ModelFiles, AnyOtherPlyIsLeftToTheImporter) {
    std::vector<uint8_t> plain = TorusPly({});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Entries 2 and 4 are used by index further down, so new cases belong at the end.
    std::vector<Case> cases = {
        {"ASCII", TorusPly({false, nullptr, true})},
        {"a colour property", TorusPly({false, nullptr, false, "uchar red"})},
        {"a quad", TorusPly({false, nullptr, false, nullptr, true})},
        {"cut short", std::vector<uint8_t>(plain.begin(), plain.end() - 5)},
        {"a byte too many", plain},
        {"no end of header", std::vector<uint8_t>(plain.begin(), plain.begin() + 40)},
    };
    // The file announces the right counts and is one byte too long, so it is refused for its
    // length alone.
    cases[4].bytes.push_back(0);
    Case huge{"counts beyond the file", {}};
    // The header announces four billion vertices, about 48 GB of positions. The body has 36 + 13
    // bytes, which is three vertices and one triangle, so the counts have to be checked against
    // the file's size before memory is taken for them.
    const std::string hugeHeader = "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\n"
                                   "property float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    huge.bytes.assign(hugeHeader.begin(), hugeHeader.end());
    huge.bytes.resize(huge.bytes.size() + 36 + 13, 0);
    cases.push_back(huge);
    Case outOfRange{"an index past the vertices", plain};
    const int32_t past = 100000;
    // The last 4 bytes of the file are the last corner of the last triangle. Length and layout
    // stay right, so only a check of the index against the number of vertices can refuse this one.
    std::memcpy(outOfRange.bytes.data() + outOfRange.bytes.size() - 4, &past, 4);
    cases.push_back(outOfRange);
    for (const Case& c : cases) EXPECT_FALSE(ReadBinaryPly(WriteBytes("other.ply", c.bytes)).has_value()) << c.what;

    // The importer still reads the quad's file, the quad in two triangles.
    ConversionResult result;
    AuthoringReport error;
    EXPECT_TRUE(ConvertModel(WriteBytes("quad.ply", cases[2].bytes), ConversionSettings{}, nullptr, result, error))
        << ::testing::PrintToString(error.details);
    // The quad took the place of one triangle and counts as two, so there is one face more than in
    // the torus.
    EXPECT_EQ(result.inputFaces, static_cast<int64_t>(testing::TorusMesh(12, 8, true).triangles.size()) + 1);
}

// The PLY importer loops for ever on a header without end_header (a file cut short in
// its header): the child's import gets a bounded amount of processor time.
TEST_F(ModelFiles, AnImportThatNeverEndsIsStoppedWithinItsTime) {
    const std::string ply = Write("cut.ply", "ply\nformat ascii 1.0\ncomment cut here");
    const auto start = std::chrono::steady_clock::now();
    ConversionResult result;
    AuthoringReport error;
    // The last argument allows one second of processor time. The 30 seconds below are measured by
    // the clock and leave plenty for starting the child and for a busy machine.
    EXPECT_FALSE(ConvertModelIsolated(ply, ConversionSettings{}, nullptr, result, error, ConversionBudgetBytes(ply),
                                      nullptr, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(error.problem, AuthoringProblem::ImportTooSlow) << ::testing::PrintToString(error.details);
    // The details give the file and the limit in seconds, as text for the message.
    EXPECT_EQ(error.details, (std::vector<std::string>{ply, "1"}));
}

// Lines and points only: the model has no triangles, whatever step of the importer notices.
TEST_F(ModelFiles, AFileOfLinesAndPointsHoldsNoTriangles) {
    // `l` is a line through three points and `p` a single point; there is no `f`, so the file is
    // valid OBJ without a face.
    const std::string lines = Write("lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\np 1\n");
    ConversionResult result;
    AuthoringReport error;
    EXPECT_FALSE(ConvertModel(lines, ConversionSettings{}, nullptr, result, error));
    EXPECT_EQ(error.problem, AuthoringProblem::NoTriangles) << ::testing::PrintToString(error.details);
    EXPECT_EQ(error.details, std::vector<std::string>{lines});
}

// What a child hands its parent reads back whole, and every cut of it is refused.
TEST_F(ModelFiles, AConversionOutcomeSurvivesThePipeAndCutsAreRefused) {
    ConversionResult result;
    AuthoringReport error;
    ASSERT_TRUE(ConvertModel(Write("box.obj", kTallBoxObj), ConversionSettings{}, nullptr, result, error));
    // The box has no maps, so a texture is added by hand to have one in the encoding. Its bytes
    // are no real image, which does not matter, as they are only carried across.
    result.textures.push_back({"maps/a.wlm", {1, 2, 3}});
    const std::vector<uint8_t> bytes = EncodeConversionOutcome(true, result, error);
    ConversionResult back;
    ASSERT_TRUE(DecodeConversionOutcome(bytes, back, error));
    EXPECT_EQ(back.scene, result.scene);
    ASSERT_EQ(back.textures.size(), 1u);
    EXPECT_EQ(back.textures[0].wlm, result.textures[0].wlm);
    EXPECT_EQ(back.notes.size(), result.notes.size());
    EXPECT_EQ(back.inputFaces, result.inputFaces);
    // The step grows with the position: lengths 0 to 8 are all tried, then 10, 12 and so on, each
    // step about an eighth of the length. The start is covered closely, and the number of cuts
    // stays small even for a large scene.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 8) {
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(DecodeConversionOutcome(prefix, back, error)) << cut;
    }
    // A failure travels the same way. Decoding returns false as it does for a damaged outcome, but
    // the error is then the one the child reported, with its details.
    const std::vector<uint8_t> failed = EncodeConversionOutcome(false, {}, {AuthoringProblem::NoTriangles, {"x.obj"}});
    EXPECT_FALSE(DecodeConversionOutcome(failed, back, error));
    EXPECT_EQ(error.problem, AuthoringProblem::NoTriangles);
    EXPECT_EQ(error.details, std::vector<std::string>{"x.obj"});
}

} // namespace
} // namespace vistrel
