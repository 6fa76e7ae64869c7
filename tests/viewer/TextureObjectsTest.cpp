// Textures kept in GL texture objects across frames: how often an image crosses to GL
// (recorded calls), when objects are deleted, and that the picture follows a change.
#include "viewer/BindMaterial.h"
#include "viewer/GlRecorder.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"
#include "viewer/TestScenes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

using testing::AddFacingQuad;
using testing::AddMaterial;
using testing::AddTexture;
using testing::GlRecorder;

constexpr int kSize = 32;

std::vector<uint8_t> Solid(int texels, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(3 * static_cast<size_t>(texels));
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    return pixels;
}

class TextureObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::LookFromFront(scene, viewState);
        scene.background = {0.0f, 0.0f, 0.0f};
        settings.polymode = kPolyTextured;
        settings.dither = 0;
        settings.backfaceculling = 0;
    }

    // A scene of two quads, one per material, each with its own 4 x 4 texture.
    void BuildTwoTexturedQuads(Scene& target) {
        testing::LookFromFront(target, viewState);
        target.materials[0].maps[kMapTexture].textureIndex = -1;
        AddMaterial(target, {1.0f, 1.0f, 1.0f});
        AddFacingQuad(target, 2, 0);
        AddFacingQuad(target, 2, 1);
        AddTexture(target, 0, 4, 4, Solid(16, 255, 0, 0));
        AddTexture(target, 1, 4, 4, Solid(16, 0, 255, 0));
    }

    void Paint(const Scene& what) {
        ASSERT_TRUE(surface.MakeCurrent(kSize, kSize)) << surface.error();
        RenderScene(what, viewState, settings, surface.aspect());
        surface.Finish();
    }

    int Uploads() const { return static_cast<int>(recorder.matching("glTexImage2D").size()); }

    Scene scene;
    ViewState viewState;
    DisplaySettings settings;
    OffscreenSurface surface;
    GlRecorder recorder;
};

TEST_F(TextureObjectsTest, EachTextureIsUploadedOnceAndAgainOnlyWhenItChanges) {
    BuildTwoTexturedQuads(scene);
    Paint(scene);
    EXPECT_EQ(Uploads(), 2) << recorder.Listing();
    EXPECT_EQ(recorder.count("glGenTextures"), 2);
    EXPECT_EQ(surface.textureObjects().count(), 2);

    // Later frames bind the kept objects; a change of filtering is a parameter, not an image.
    for (const int32_t interpolation : {1, 0}) {
        settings.textureinterpolation = interpolation;
        recorder.clear();
        Paint(scene);
        EXPECT_EQ(Uploads(), 0);
        EXPECT_EQ(recorder.count("glGenTextures") + recorder.count("glDeleteTextures"), 0);
        EXPECT_GE(recorder.count("glBindTexture"), 2);
        const double filter = interpolation != 0 ? GL_LINEAR : GL_NEAREST;
        EXPECT_GE(recorder.matching("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter}).size(), 2u);
    }

    // New pixels (a download completing, a texture chosen again) are uploaded at the next
    // frame, and only that texture's.
    scene.textures[1].glPixels = Solid(16, 0, 0, 255);
    scene.textures[1].MarkGlCopyChanged();
    recorder.clear();
    Paint(scene);
    ASSERT_EQ(Uploads(), 1);
    EXPECT_EQ(surface.textureObjects().count(), 2);

    // A texture whose copy is gone draws untextured and gives its object back.
    scene.textures[0].glPixels.clear();
    scene.textures[0].MarkGlCopyChanged();
    recorder.clear();
    Paint(scene);
    EXPECT_EQ(recorder.count("glDeleteTextures"), 1);
    EXPECT_EQ(surface.textureObjects().count(), 1);
}

TEST_F(TextureObjectsTest, ClearedAndReplacedScenesDeleteTheirObjects) {
    BuildTwoTexturedQuads(scene);
    Paint(scene);
    ASSERT_EQ(surface.textureObjects().count(), 2);

    Scene cleared;
    testing::LookFromFront(cleared, viewState);
    recorder.clear();
    Paint(cleared);
    EXPECT_EQ(recorder.count("glDeleteTextures"), 2);
    EXPECT_EQ(surface.textureObjects().count(), 0);

    // File after file: only the shown scene's textures are held, and a new scene's
    // texture at an index an old one used is uploaded, never the old image reused.
    for (int file = 0; file < 40; ++file) {
        Scene opened;
        BuildTwoTexturedQuads(opened);
        recorder.clear();
        Paint(opened);
        ASSERT_EQ(Uploads(), 2) << "file " << file;
        ASSERT_EQ(surface.textureObjects().count(), 2) << "file " << file;
    }

    // A resize builds a new context: the old one's objects go with it, and the next
    // frame uploads into the new one.
    recorder.clear();
    ASSERT_TRUE(surface.MakeCurrent(kSize + 8, kSize)) << surface.error();
    EXPECT_EQ(surface.textureObjects().count(), 0);
    EXPECT_EQ(recorder.count("glDeleteTextures"), 2);
    Scene opened;
    BuildTwoTexturedQuads(opened);
    RenderScene(opened, viewState, settings, surface.aspect());
    EXPECT_EQ(Uploads(), 2);

    surface.Release();
    EXPECT_EQ(surface.textureObjects().count(), 0);
}

TEST_F(TextureObjectsTest, AContextWithoutASetSpecifiesTheImageAtEveryBinding) {
    BuildTwoTexturedQuads(scene);
    ASSERT_TRUE(surface.MakeCurrent(kSize, kSize)) << surface.error();
    SetCurrentTextureObjects(nullptr); // as if another party had made the context current
    for (int binding = 1; binding <= 3; ++binding) {
        BindMaterial(scene, scene.materials[0], true, false);
        EXPECT_EQ(Uploads(), binding);
    }
    EXPECT_EQ(recorder.count("glGenTextures") + recorder.count("glBindTexture"), 0);
    EXPECT_EQ(surface.textureObjects().count(), 0);
    ASSERT_TRUE(surface.MakeCurrent(kSize, kSize));
    EXPECT_EQ(CurrentTextureObjects(), &surface.textureObjects());
}

TEST_F(TextureObjectsTest, ThePictureFollowsAChangedTexture) {
    scene.materials[0].maps[kMapTexture].textureIndex = -1;
    scene.materials[0].selfIllumination = 1.0f; // full brightness whatever the light
    AddFacingQuad(scene, 1, 0);
    AddTexture(scene, 0, 2, 2, Solid(4, 255, 0, 0));
    auto centre = [&] {
        const uint8_t* p = surface.pixelAt(kSize / 2, kSize / 2);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    Paint(scene);
    const std::vector<int> red = centre();
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 40);

    scene.textures[0].glPixels = Solid(4, 0, 0, 255);
    scene.textures[0].MarkGlCopyChanged();
    Paint(scene);
    const std::vector<int> blue = centre();
    EXPECT_LT(blue[0], 40);
    EXPECT_GT(blue[2], 200);

    // The same picture as a surface that never saw the red texture.
    OffscreenSurface fresh;
    ASSERT_TRUE(fresh.MakeCurrent(kSize, kSize)) << fresh.error();
    RenderScene(scene, viewState, settings, fresh.aspect());
    fresh.Finish();
    EXPECT_EQ(std::vector<uint8_t>(fresh.pixels(), fresh.pixels() + fresh.pixelBytes()),
              std::vector<uint8_t>(surface.pixels(), surface.pixels() + surface.pixelBytes()));
}

} // namespace
} // namespace vistrel
