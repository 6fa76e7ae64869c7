// The wireframe of a dense mesh, where most lines add nothing to the picture and are not
// sent, against every edge drawn: the same pixels, at every view tried.
#include "viewer/GlRecorder.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"
#include "viewer/TestScenes.h"

#include <gtest/gtest.h>

#include "viewer/TestGl.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vistrel {
namespace {

constexpr int kWidth = 96, kHeight = 80;

// A wavy grid over the 2 x 2 square the front view sees. At 120 x 100 cells, cells are
// about half a pixel wide on the 96 x 80 surface, several edges in every pixel. Without
// its faces' neighbours linked, every face outlines all three of its edges.
MeshObject& AddDenseWavyGrid(Scene& scene, int cellsU = 120, int cellsV = 100, bool linked = true) {
    MeshObject& grid = testing::AddGrid(scene, {-1, 0, -1}, {2, 0, 0}, {0, 0, 2}, cellsU, cellsV);
    for (Vertex* vertex : grid.vertices) {
        Vec3& p = vertex->position;
        p.y = 0.15f * std::sin(7.0f * p.x) * std::cos(5.0f * p.z);
    }
    if (linked) testing::LinkNeighbours(grid);
    return grid;
}

class WireframeCover : public ::testing::Test {
protected:
    void SetUp() override {
        testing::LookFromFront(scene, viewState);
        scene.materials[0].maps[kMapTexture].textureIndex = -1;
        settings.polymode = kPolyWireframe;
        settings.dither = 0;
        settings.backfaceculling = 0;
    }

    std::vector<uint8_t> Pixels() const {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * OffscreenSurface::kBytesPerPixel);
        surface.CopyRowsTopDown(pixels.data(), static_cast<size_t>(kWidth) * OffscreenSurface::kBytesPerPixel);
        return pixels;
    }

    // The frame as the viewer draws it; `linesSent` counts the lines it sent.
    std::vector<uint8_t> ViewerFrame(size_t& linesSent) {
        EXPECT_TRUE(surface.MakeCurrent(kWidth, kHeight)) << surface.error();
        testing::GlRecorder recorder;
        RenderScene(scene, viewState, settings, surface.aspect());
        surface.Finish();
        linesSent = recorder.corners().size() / 2;
        return Pixels();
    }

    // The same frame with every outline sent, each edge once from the face that owns it.
    std::vector<uint8_t> EveryLineFrame() {
        EXPECT_TRUE(surface.MakeCurrent(kWidth, kHeight)) << surface.error();
        RenderScene(scene, viewState, settings, surface.aspect());
        TEST_GL(glClear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TEST_GL(glBegin)(GL_LINES);
        for (const Face* face : scene.objects.front()->faces.presentElements()) {
            for (int corner = 0; corner < 3; ++corner) {
                const Face* across = face->neighbours[corner];
                if (across != nullptr && across->index < face->index) continue;
                TEST_GL(glVertex3fv)(&face->vertices[corner]->position.x);
                TEST_GL(glVertex3fv)(&face->vertices[NextCorner(corner)]->position.x);
            }
        }
        TEST_GL(glEnd)();
        surface.Finish();
        return Pixels();
    }

    static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t differing = 0;
        for (size_t k = 0; k < a.size(); k += OffscreenSurface::kBytesPerPixel)
            differing += std::memcmp(&a[k], &b[k], 3) != 0;
        return differing;
    }

    OffscreenSurface surface;
    Scene scene;
    ViewState viewState;
    DisplaySettings settings;
};

TEST_F(WireframeCover, SamePixelsAsEveryLineAtEveryView) {
    AddDenseWavyGrid(scene);
    struct View {
        const char* name;
        Vec3 eye;
        float fov;
    };
    // Ahead; oblique and from above; close, with most of the mesh beyond the frame's edges.
    const View views[] = {{"front", {0, -4, 0}, 45.0f}, {"oblique", {2.5f, -2.5f, 2.0f}, 45.0f},
                          {"close", {0.3f, -1.2f, 0.2f}, 45.0f}, {"far", {0, -9, 1}, 30.0f}};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        scene.view.eye = view.eye;
        scene.view.fov = view.fov;
        UpdateFrame(scene.view);
        const std::vector<uint8_t> every = EveryLineFrame();
        size_t sent = 0;
        const std::vector<uint8_t> viewer = ViewerFrame(sent);
        EXPECT_EQ(Differing(viewer, every), 0u);
        const size_t edges = 120 * 101 + 121 * 100 + 120 * 100;
        if (std::strcmp(view.name, "close") != 0) {
            EXPECT_LT(sent * 2, edges) << "most lines add nothing";
        }
    }
}

// Enough lines (over 800,000) that, on a machine with more than one core, bands of rows
// are judged on helper threads while the lines of the bands judged already are drawn.
TEST_F(WireframeCover, SamePixelsWhenJudgedBesideTheDrawing) {
    AddDenseWavyGrid(scene, 400, 340, false); // linking 272,000 faces here would take minutes
    for (const Vec3& eye : {Vec3{0, -4, 0}, Vec3{2.5f, -2.5f, 2.0f}}) {
        scene.view.eye = eye;
        UpdateFrame(scene.view);
        const std::vector<uint8_t> every = EveryLineFrame();
        size_t sent = 0;
        const std::vector<uint8_t> viewer = ViewerFrame(sent);
        EXPECT_EQ(Differing(viewer, every), 0u);
        EXPECT_LT(sent * 10, size_t{400} * 340 * 3) << "most lines add nothing";
    }
}

} // namespace
} // namespace vistrel
