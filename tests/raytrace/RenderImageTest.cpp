// The render driver: the pass grids, the fill after a cancel, antialiasing, the status
// sequence, one octree for two renders, bad scenes, and the same bytes on any number of
// threads.

#include "raytrace/Octree.h"
#include "raytrace/RayScene.h"
#include "raytrace/RenderImage.h"
#include "raytrace/Shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vistrel {
namespace {

using testing::RecordedPreview;
using testing::RecordingReporter;

// One thread and no antialiasing unless asked for, so a test that names only a size gets the plain
// picture that the others are compared with.
RenderSettings Settings(int width, int height, int antialiasDepth = 0, int threads = 1) {
    RenderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.antialiasDepth = antialiasDepth;
    settings.threads = threads;
    return settings;
}

RenderResult Render(Scene& scene, const RenderSettings& settings, RecordingReporter& reporter) {
    return RenderImage(scene, scene.view, settings, reporter);
}

// For tests that need only the picture. The reporter's cancelAtCheck stays 0, so such a render is
// never cancelled.
RenderResult Render(Scene& scene, const RenderSettings& settings) {
    RecordingReporter reporter;
    return Render(scene, settings, reporter);
}

// The starting width is twice the longer side over the shorter, and each pass adds 4 columns up to
// the image's width. For 320 x 240 that is 640 / 240 = 2, then 6, 10, 14; the rows are 240 * 6 /
// 320 = 4, then 7 and 10, rounded down. The 80th pass would reach 322 columns and is held at 320.
TEST(RenderImage, PassesGrowTheGridByFourColumns) {
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> firstGrids;
        size_t passes;
    } cases[] = {
        {320, 240, {{6, 4}, {10, 7}, {14, 10}}, 80},
        {16, 16, {{6, 6}, {10, 10}, {14, 14}, {16, 16}}, 4},
        {16, 240, {{16, 240}}, 1}, // the grid starts 30 wide, already >= W, but no rows yet
        {240, 16, {{34, 2}, {38, 2}}, 53},
    };
    for (const Case& c : cases) {
        Scene scene; // nothing in it: every pixel is the background
        RecordingReporter reporter;
        const RenderResult result = Render(scene, Settings(c.width, c.height), reporter);
        EXPECT_EQ(result.outcome, RenderOutcome::Finished);
        // Fatal on a mismatch, because the loop below indexes the previews.
        ASSERT_EQ(reporter.previews.size(), c.passes) << c.width << "x" << c.height;
        for (size_t i = 0; i < c.firstGrids.size(); ++i) {
            EXPECT_EQ(reporter.previews[i].cols, c.firstGrids[i].first) << i;
            EXPECT_EQ(reporter.previews[i].rows, c.firstGrids[i].second) << i;
            // One position is reported before the first pass, so that of pass i is found at i + 1.
            EXPECT_EQ(reporter.positions[i + 1], c.firstGrids[i].second) << "progress = rows";
        }
        EXPECT_EQ(reporter.previews.back().cols, c.width);
        EXPECT_EQ(reporter.previews.back().rows, c.height);
        EXPECT_EQ(result.cols, c.width);
        EXPECT_EQ(result.rows, c.height);
    }
}

// The tree stays with the scene after a render, so the second one reports no BuildingOctree stage
// and leaves the same tree in place. With antialiasing depth 0 the Antialiasing stage is missing
// as well.
TEST(RenderImage, ReportsItsStagesAndBuildsTheOctreeOnce) {
    Scene scene;
    testing::BuildShowcase(scene);
    RecordingReporter first, second;
    Render(scene, Settings(16, 16, 1), first);
    const COctree* tree = OctreeOf(scene);
    Render(scene, Settings(16, 16, 0), second);
    using S = RenderStage;
    EXPECT_EQ(first.stages,
              (std::vector<S>{S::AllocatingImage, S::BuildingOctree, S::Raytracing, S::Antialiasing, S::Finished}));
    EXPECT_EQ(second.stages, (std::vector<S>{S::AllocatingImage, S::Raytracing, S::Finished}));
    EXPECT_EQ(OctreeOf(scene), tree);
    EXPECT_EQ(first.steps, 16) << "one step per antialiased row";
    // The position follows the eye even though the showcase has its headlight switched off.
    EXPECT_EQ(scene.headlightPosition, scene.view.eye);
}

// Which pixels the first `passes` passes of a render trace.
std::vector<uint8_t> TracedByPasses(int w, int h, int passes) {
    std::vector<uint8_t> traced(static_cast<size_t>(w) * h, 0);
    // Works out the grids independently of the driver, by the same rule: 2 columns before the
    // first pass for 320 x 240, then 6, 10, 14, 18 and 22.
    int cols = h < w ? 2 * w / h : 2 * h / w;
    for (int p = 0; p < passes; ++p) {
        cols = std::min(cols + 4, w);
        const int rows = h * cols / w;
        // Spreads the grid so that its first and last lines fall on the image's edges. For 6
        // columns over 320 pixels these are 0, 63, 127, 191, 255 and 319. A grid of one row or
        // column would divide by zero. Marks from earlier passes stay, since their pixels remain
        // traced.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) traced[static_cast<size_t>(r * (h - 1) / (rows - 1)) * w + c * (w - 1) / (cols - 1)] = 1;
    }
    return traced;
}

TEST(RenderImage, ACancelInTheFifthPassCondensesEachCellIntoItsGridPixel) {
    const int w = 320, h = 240;
    Scene scene;
    testing::BuildShowcase(scene);
    const RenderResult full = Render(scene, Settings(w, h, 1));
    RecordingReporter reporter;
    // One check follows each pass, so the fifth answer cancels at 22 columns and 240 * 22 / 320 =
    // 16 rows.
    reporter.cancelAtCheck = 5;
    const RenderResult cancelled = Render(scene, Settings(w, h, 1), reporter);
    EXPECT_EQ(cancelled.outcome, RenderOutcome::Cancelled);
    ASSERT_EQ(cancelled.cols, 22);
    ASSERT_EQ(cancelled.rows, 16);
    EXPECT_EQ(reporter.stages.back(), RenderStage::Finished);
    // The settings ask for antialiasing, but a cancel during the passes skips that stage.
    EXPECT_EQ(std::count(reporter.stages.begin(), reporter.stages.end(), RenderStage::Antialiasing), 0);
    ASSERT_EQ(reporter.previews.size(), 5u) << "four passes shown, then the filled grid";

    // The antialiasing of `full` changes only edge pixels; compare against the same
    // render without it.
    const RenderResult plain = Render(scene, Settings(w, h, 0));
    const std::vector<uint8_t> traced = TracedByPasses(w, h, 5);
    // The pixel that grid line i of n falls on, as in TracedByPasses. Column 1 of 22 is at 319 /
    // 21 = 15 and row 1 of 16 at 239 / 15 = 15, so the first cell covers pixels 0 to 14 both ways.
    auto gridPixel = [](int i, int n, int size) { return i * (size - 1) / (n - 1); };
    int checkedCells = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 22; ++j) {
            const int x0 = gridPixel(j, 22, w), y0 = gridPixel(i, 16, h);
            const uint8_t* got = cancelled.image.row(y0) + 3 * x0;
            if (i == 15 || j == 21) { // the last grid row and column keep their own pixel
                for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], plain.image.row(y0)[3 * x0 + c]);
                continue;
            }
            // The cell ends just before the next grid lines, so no pixel counts towards two cells.
            const int x1 = gridPixel(j + 1, 22, w), y1 = gridPixel(i + 1, 16, h);
            unsigned sum[3] = {0, 0, 0}, count = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (traced[static_cast<size_t>(y) * w + x]) {
                        // Only traced pixels enter the average; those between them hold no colour
                        // of their own yet. The plain render supplies the colours because a
                        // pixel's ray is the same in whichever pass traces it.
                        for (int c = 0; c < 3; ++c) sum[c] += plain.image.row(y)[3 * x + c];
                        ++count;
                    }
            // The cell's top left pixel was traced by the fifth pass itself, so a count of zero
            // would mean that TracedByPasses and the driver disagree about the grid. It also keeps
            // the division below from failing.
            ASSERT_GT(count, 0u);
            // The average is an integer division for each channel, so its fraction is dropped.
            for (int c = 0; c < 3; ++c) ASSERT_EQ(got[c], sum[c] / count) << i << "," << j;
            ++checkedCells;
        }
    // A grid of 22 x 16 lines encloses 21 x 15 cells.
    EXPECT_EQ(checkedCells, 21 * 15);
    // The picture saved for a cancel is that grid.
    const Texture grid = SampleGrid(cancelled.image, cancelled.cols, cancelled.rows);
    EXPECT_EQ(grid.width, 22);
    EXPECT_EQ(grid.height, 16);
    (void)full;
}

// A border pixel lacks one of the four neighbours the edge test reads, so it must keep its plain
// colour at any depth.
TEST(RenderImage, AntialiasingReplacesOnlyEdgePixelsAndNeverTheBorder) {
    const int w = 64, h = 48;
    Scene scene;
    testing::BuildShowcase(scene);
    const RenderResult plain = Render(scene, Settings(w, h, 0));
    const RenderResult depth1 = Render(scene, Settings(w, h, 1));
    const RenderResult depth4 = Render(scene, Settings(w, h, 4));
    int changed1 = 0, changed4 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool differs1 = std::memcmp(plain.image.row(y) + 3 * x, depth1.image.row(y) + 3 * x, 3) != 0;
            const bool differs4 = std::memcmp(plain.image.row(y) + 3 * x, depth4.image.row(y) + 3 * x, 3) != 0;
            if (border) {
                EXPECT_FALSE(differs1 || differs4) << x << "," << y;
            }
            changed1 += differs1;
            changed4 += differs4;
        }
    // Without a minimum, the border check would also pass on a render that antialiased nothing.
    EXPECT_GT(changed1, 20);
    EXPECT_GT(changed4, 20);
    EXPECT_NE(depth1.image.pixels, depth4.image.pixels);

    // On a flat picture no pixel is an edge, whatever the factor.
    Scene empty;
    empty.background = {0.3f, 0.6f, 0.9f};
    RenderSettings flat = Settings(32, 32, 2);
    // Factor 0 makes the smallest difference between neighbours an edge, so only a picture without
    // differences stays as it is.
    flat.antialiasFactor = 0;
    const RenderResult background = Render(empty, flat);
    for (size_t i = 0; i < background.image.pixels.size(); i += 3) {
        // 0.3 * 255 is 76.5 and 0.9 * 255 is 229.5: the fractions are cut off, not rounded.
        ASSERT_EQ(background.image.pixels[i], 76);
        ASSERT_EQ(background.image.pixels[i + 1], 153);
        ASSERT_EQ(background.image.pixels[i + 2], 229);
    }
}

// Each pixel holds trunc(255 x) of what its centre ray sees, clamped.
TEST(RenderImage, APixelIsTheColourOfTheRayThroughItsCentre) {
    const int w = 48, h = 36;
    Scene scene;
    testing::BuildShowcase(scene);
    const RenderResult result = Render(scene, Settings(w, h, 0));
    // Dereferences the tree that the render above left with the scene, so it can't be set up
    // before that render.
    const TraceContext context{scene, *OctreeOf(scene), BackFaces::Visible, true, false, false, scene.view.eye};
    int lit = 0;
    for (int y = 0; y < h; y += 5)
        for (int x = 0; x < w; x += 3) {
            Ray ray;
            // Has to match the ray depth the render uses, which Settings leaves at its default;
            // mirror and glass would otherwise give other colours.
            ray.depth = 3;
            ray.origin = scene.view.eye;
            // Pixel x spans x to x + 1, so adding 0.5 aims at its middle.
            ray.direction = PrimaryRayDirection(scene.view, w, h, x + 0.5, y + 0.5);
            Vec3 colour;
            TraceRay(context, ray, colour);
            const float channels[3] = {colour.x, colour.y, colour.z};
            for (int c = 0; c < 3; ++c) {
                // Clamped before the conversion, so a channel of 1.2, which scales to 306, ends as
                // 255 instead of running past a byte.
                const float scaled = std::min(std::max(channels[c] * 255.0f, 0.0f), 255.0f);
                ASSERT_EQ(result.image.row(y)[3 * x + c], static_cast<int>(scaled)) << x << "," << y;
            }
            lit += colour.x > 0.2f;
        }
    // The background's red is 0.1, so a count of values above 0.2 shows that the samples also hit
    // lit surfaces and didn't just compare background with background.
    EXPECT_GT(lit, 20);
}

TEST(NeedsAntialiasing, TheFivePointLaplacianAgainstTheFactor) {
    Texture image;
    image.width = image.height = 3;
    image.bytesPerPixel = 3;
    image.pixels.assign(27, 100);
    image.pixels[3 * 4 + 1] = 110; // the centre's green: Laplacian 40
    // The centre gives 4 * 110 - 4 * 100 = 40 and the comparison is strict: 39 needs antialiasing,
    // 40 does not. The last two cases lie on the border, where the answer is false even beside the
    // differing pixel and with factor 0.
    struct Case {
        int x, y, factor;
        bool needed;
    } cases[] = {{1, 1, 39, true}, {1, 1, 40, false}, {1, 1, 0, true}, {0, 1, 0, false}, {1, 2, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(NeedsAntialiasing(image, c.x, c.y, c.factor), c.needed) << c.factor;
}

TEST(RenderImage, BadFacesAffectOnlyTheirOwnPixels) {
    Scene scene;
    testing::BuildShowcase(scene);
    const RenderSettings settings = Settings(48, 32, 2);
    const RenderResult clean = Render(scene, settings);
    // Both transparent and reflecting, so a ray that hits one of the bad faces can lead to further
    // rays starting from bad positions or normals.
    Material veil = testing::PlainMaterial({0.5f, 0.5f, 1});
    veil.transparency = 0.9f;
    veil.reflection = 0.9f;
    veil.refraction = 1.0f;
    scene.materials.push_back(veil);
    // Taken after the push: the showcase has materials 0 to 3, so this is 4, and the 999 below
    // lies past the end of the list.
    const uint16_t material = static_cast<uint16_t>(scene.materials.size() - 1);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    testing::AddMesh(scene, {{{0, 0, 1}, {0, 0, 1}, {1, 1, 1}, material},               // zero area
                             {{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, material},               // a line
                             {{1e30f, 0, 0}, {0, 1e30f, 0}, {0, 0, 1e30f}, material},   // huge, far off
                             {{3e38f, 3e38f, 3e38f}, {3.3e38f, 3e38f, 3e38f}, {3e38f, 3.3e38f, 3e38f}, material},
                             {{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}, material},             // at infinity
                             {{-inf, 0, 0}, {inf, 0, 0}, {0, 1, 0}, material},          // across it: NaN centres
                             {{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, material},             // not a number
                             {{-8, 8, 8}, {-7, 8, 8}, {-8, 9, 8}, 999}});               // no such material
    // The tree from the first render doesn't hold the new faces and would be used again as it is;
    // dropping it makes the next render build one with them.
    scene.octree.reset();
    const RenderResult bad = Render(scene, settings);
    EXPECT_EQ(bad.outcome, RenderOutcome::Finished);
    ASSERT_EQ(bad.image.pixels.size(), clean.image.pixels.size());
    size_t same = 0;
    for (size_t i = 0; i < clean.image.pixels.size(); i += 3)
        same += std::memcmp(&clean.image.pixels[i], &bad.image.pixels[i], 3) == 0;
    // Of the 48 * 32 = 1536 pixels, more than 1382 must be unchanged.
    EXPECT_GT(same, clean.image.pixels.size() / 3 * 9 / 10) << "the bad faces cover a tenth of the picture at most";
}

TEST(RenderImage, AnOctreeWithoutMemoryEndsTheRenderWithoutAnImageAndTheNextRenderBuildsIt) {
    Scene scene;
    testing::BuildShowcase(scene);
    // Half of what the render's tree takes, whatever its layout.
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    // Measured on a real tree, so the limit below stays too small even if the size of the tree's
    // nodes changes.
    const size_t treeBytes = OctreeOf(scene)->memoryBytes();
    // A tree left in place would be used again, and the limit would never come into play.
    scene.octree.reset();
    RenderSettings settings = Settings(32, 24);
    settings.octreeMemoryLimit = treeBytes / 2;
    RecordingReporter reporter;
    const RenderResult starved = Render(scene, settings, reporter);
    EXPECT_EQ(starved.outcome, RenderOutcome::OutOfMemory);
    EXPECT_EQ(starved.shortage, RenderShortage::Octree);
    EXPECT_TRUE(starved.image.pixels.empty());
    // No partly built tree may stay behind, as the next render would take it for a finished one.
    EXPECT_EQ(OctreeOf(scene), nullptr);
    EXPECT_EQ(reporter.stages.back(), RenderStage::Finished);

    settings.octreeMemoryLimit = kNoOctreeMemoryLimit;
    const RenderResult rendered = Render(scene, settings);
    EXPECT_EQ(rendered.outcome, RenderOutcome::Finished);
    EXPECT_EQ(rendered.shortage, RenderShortage::None);
    EXPECT_EQ(rendered.image.pixels.size(), 32u * 24 * 3);
    EXPECT_NE(OctreeOf(scene), nullptr);
}

TEST(RenderImage, RefusesSidesItCannotRender) {
    Scene scene;
    // Each pair has one bad side next to a valid 16, so width and height are tested apart; the
    // last is one past the largest side allowed.
    for (auto [w, h] : {std::pair{1, 16}, {16, 0}, {-5, 16}, {16, kMaxRenderSide + 1}}) {
        RecordingReporter reporter;
        const RenderResult result = Render(scene, Settings(w, h), reporter);
        EXPECT_EQ(result.outcome, RenderOutcome::BadSize);
        EXPECT_TRUE(result.image.pixels.empty());
        // A refused render also ends its reports with Finished, so whoever follows the stages sees
        // an end in every outcome.
        EXPECT_EQ(reporter.stages.back(), RenderStage::Finished);
    }
}

TEST(FormatElapsed, HoursMinutesSeconds) {
    EXPECT_EQ(FormatElapsed(0), "00:00:00");
    // 3725 is 3600 + 2 * 60 + 5. The next case shows that hours neither wrap at 24 nor stop at two
    // digits.
    EXPECT_EQ(FormatElapsed(3725), "01:02:05");
    EXPECT_EQ(FormatElapsed(100 * 3600 + 59), "100:00:59");
}

// Every thread count, every setting: the bytes of the one-thread render.
TEST(ParallelRender, AnyThreadCountGivesTheOneThreadBytes) {
    Scene scene;
    testing::BuildShowcase(scene);
    struct Setting {
        int width, height, depth, antialias, factor;
        bool shadows, headlight;
    } settings[] = {
        {64, 48, 3, 1, 32, true, false},
        {40, 56, 5, 2, 4, true, false},
        {33, 17, 2, 4, 0, false, true},
    };
    for (const Setting& s : settings) {
        // The scene is shared by all the settings, so these are set anew each time, before the
        // reference render that the parallel ones are compared with.
        scene.castShadows = s.shadows;
        scene.headlight = s.headlight;
        RenderSettings base = Settings(s.width, s.height, s.antialias, 1);
        base.maxRayDepth = s.depth;
        base.antialiasFactor = s.factor;
        const RenderResult reference = Render(scene, base);
        // 32 threads are more than the 17 rows of the last picture, so some of them may find no
        // row to work on.
        for (int threads : {2, 7, 0, 32}) {
            RenderSettings parallel = base;
            parallel.threads = threads;
            RecordingReporter reporter;
            const RenderResult result = Render(scene, parallel, reporter);
            ASSERT_EQ(result.image.pixels, reference.image.pixels) << s.width << "x" << s.height << " on " << threads;
            // Steps are counted by row and not by thread, so the total is the same however the
            // rows are shared out.
            EXPECT_EQ(reporter.steps, s.antialias > 0 ? s.height : 0);
        }
    }
}

TEST(ParallelRender, ACancelAfterAPassGivesTheOneThreadPicture) {
    Scene scene;
    testing::BuildShowcase(scene);
    RecordingReporter one;
    // The fifth check falls after the pass of 22 x 16, well before the full 160 columns.
    one.cancelAtCheck = 5;
    const RenderResult reference = Render(scene, Settings(160, 120, 1, 1), one);
    ASSERT_EQ(reference.outcome, RenderOutcome::Cancelled);
    for (int threads : {2, 7}) {
        RecordingReporter reporter;
        reporter.cancelAtCheck = 5;
        const RenderResult result = Render(scene, Settings(160, 120, 1, threads), reporter);
        EXPECT_EQ(result.outcome, RenderOutcome::Cancelled);
        EXPECT_EQ(result.cols, reference.cols);
        EXPECT_EQ(result.rows, reference.rows);
        EXPECT_EQ(result.image.pixels, reference.image.pixels) << threads;
        EXPECT_EQ(reporter.previews.size(), one.previews.size());
    }
}

TEST(ParallelRender, ACancelStopsTheAntialiasingAtARowBoundary) {
    Scene scene;
    testing::BuildShowcase(scene);
    RenderSettings settings = Settings(64, 48, 1, 4);
    // Makes nearly every difference an edge, so that finished rows can be told from untouched
    // ones.
    settings.antialiasFactor = 0;
    const RenderResult reference = Render(scene, settings);
    RenderSettings plainSettings = settings;
    plainSettings.antialiasDepth = 0;
    const RenderResult plain = Render(scene, plainSettings);
    const int passes = 16; // 64 x 48: cols 6, 10, ..., 62, 64
    // Rows already begun finish, so on a busy machine the helpers may have finished every
    // row before the cancel is read: the boundary must hold in every try, and the cancel
    // must stop rows short of the end in at least one.
    int fewestFinished = 48;
    // Stops at the first try in which the cancel left rows undone; ten tries that all run to the
    // end fail the test below.
    for (int attempt = 0; attempt < 10 && fewestFinished >= 47; ++attempt) {
        RecordingReporter reporter;
        reporter.cancelAtCheck = passes + 1 + 9; // a check after the passes, then the ninth row's
        const RenderResult cancelled = Render(scene, settings, reporter);
        EXPECT_EQ(cancelled.outcome, RenderOutcome::Cancelled);
        // The cancel comes after the last pass, so the grid is already the full width.
        EXPECT_EQ(cancelled.cols, 64);
        // The rows up to some row are antialiased in full, and the rows after it untouched.
        int finishedRows = 0;
        // Counts the leading rows that equal the finished picture. A row that antialiasing doesn't
        // change may carry the count past the true boundary, which does no harm: such a row equals
        // the plain picture too.
        while (finishedRows < 48 &&
               std::memcmp(cancelled.image.row(finishedRows), reference.image.row(finishedRows), 64 * 3) == 0)
            ++finishedRows;
        for (int y = finishedRows; y < 48; ++y)
            ASSERT_EQ(std::memcmp(cancelled.image.row(y), plain.image.row(y), 64 * 3), 0) << y;
        EXPECT_GE(finishedRows, 9) << "rows 0 to 8 were reported before the cancel";
        fewestFinished = std::min(fewestFinished, finishedRows);
    }
    // Row 47 is the border and looks the same with or without antialiasing, so once row 46 is done
    // the count runs on to 48. A count below 47 therefore proves that a row which would have
    // changed was left alone.
    EXPECT_LT(fewestFinished, 47);
}

} // namespace
} // namespace vistrel
