// The texture chain and its downloads over the scripted host: textures made from their
// header and decoded once complete, downloads cut short, refused files, shared and
// unsafe names, the end of the chain, and a chain abandoned for a new file.

#include "download/StreamFixture.h"

#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <cstring>
#include <map>
#include <string_view>

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// An RGB image with a different colour in every pixel, encoded with our encoder.
Bytes WlmFile(int32_t width, int32_t height, int32_t levels = 2) {
    Texture rgb;
    rgb.width = width;
    rgb.height = height;
    rgb.bytesPerPixel = 3;
    rgb.pixels.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.pixels.size(); ++i) rgb.pixels[i] = static_cast<uint8_t>((i * 37) ^ (i / 7));
    WlmEncodeOptions options;
    options.levelCount = levels;
    Bytes file;
    std::string error;
    EXPECT_TRUE(EncodeWlm(rgb, options, file, error)) << error;
    return file;
}

// What the decoder makes of a whole file on its own.
Texture Decoded(const Bytes& file) {
    Texture texture;
    WlmError error;
    EXPECT_TRUE(DecodeWlm(file, texture, error)) << error.ToString();
    return texture;
}

// A material naming files in some of its slots; every slot starts with a placeholder
// index, as a 3DP file leaves it.
File3dpMaterial MaterialWithMaps(const std::map<int, std::string>& maps) {
    File3dpMaterial material;
    for (MaterialMap& map : material.maps) map.textureIndex = 7;
    for (const auto& [slot, name] : maps) std::strncpy(material.maps[slot].fileName, name.c_str(), 255);
    return material;
}

struct TextureDownload : StreamFixture {
    // Streams a scene with these materials (the model download stays open) and runs the
    // chain until it waits for a texture or has ended.
    // With `modelStaysOpen` the file announces one split more than it holds, so the model
    // download waits for FinishModel (and then says the split never came); otherwise it
    // ends once the whole file is in.
    void StreamMaterials(std::vector<File3dpMaterial> materials, const std::string& model = "scenes/model.3dp",
                         bool modelStaysOpen = false) {
        File3dpScene scene = SmallFile3dpScene();
        scene.materials = std::move(materials);
        if (modelStaysOpen) scene.totalSplits = static_cast<int32_t>(scene.splits.size()) + 1;
        Open(model);
        modelIndex = CurrentDownload();
        Deliver(Build3dpFile(scene));
        host.Pump();
    }
    void FinishModel() {
        host.Finish(modelIndex);
        host.Pump();
    }
    // Delivers a whole texture file to the chain's running download and lets it end.
    void CompleteTexture(const Bytes& file) {
        const size_t index = CurrentDownload();
        host.Deliver(index, file);
        host.Finish(index);
        host.Pump();
    }
    const MaterialMap& map(int material, int slot) const { return control.scene().materials.at(material).maps[slot]; }
    const Texture& texture(size_t index) const { return control.scene().textures.at(index); }

    size_t modelIndex = 0;
};

TEST_F(TextureDownload, TextureIsGreyFromItsHeaderAndDecodedOnceComplete) {
    const Bytes file = WlmFile(40, 24);
    const Texture expected = Decoded(file);
    // One byte at a time; the header in two pieces; the whole file at once.
    for (const std::vector<size_t>& pieces : {std::vector<size_t>{1}, {7, 33, 50}, {file.size()}}) {
        SCOPED_TRACE("first piece " + std::to_string(pieces[0]));
        ScriptedHost pieceHost;
        CVistrelCtrl pieceControl(pieceHost);
        File3dpScene scene = SmallFile3dpScene();
        scene.materials = {MaterialWithMaps({{kMapTexture, "wood.wlm"}})};
        pieceControl.setFilename("scenes/model.3dp");
        pieceHost.Deliver(0, Build3dpFile(scene));
        pieceHost.Pump();
        ASSERT_EQ(pieceHost.downloadCount(), 2u);
        EXPECT_EQ(pieceHost.download(1).path, "scenes/wood.wlm");
        const Scene& result = pieceControl.scene();

        pieceHost.Deliver(1, std::span(file).first(39));
        EXPECT_EQ(result.textureCount(), 0); // no texture before the header is whole
        EXPECT_EQ(result.materials[0].maps[kMapTexture].textureIndex, -1);

        pieceHost.DeliverInPieces(1, std::span(file).subspan(39), pieces);
        ASSERT_EQ(result.textureCount(), 1);
        const Texture& texture = result.textures[0];
        EXPECT_EQ(texture.name, "scenes/wood.wlm");
        EXPECT_EQ(result.materials[0].maps[kMapTexture].textureIndex, 0);
        EXPECT_EQ(texture.width, 40);
        EXPECT_EQ(texture.height, 24);
        EXPECT_TRUE(texture.pixels.empty()); // all bytes in, but no image memory before the end
        EXPECT_TRUE(texture.glPixels.empty());
        const int invalidationsBefore = pieceHost.invalidations;

        pieceHost.Finish(1);
        EXPECT_EQ(texture.pixels, expected.pixels);
        EXPECT_EQ(texture.rawData, file);
        EXPECT_EQ(texture.glWidth, 40); // smaller than 64 both ways: kept
        EXPECT_EQ(texture.glHeight, 24);
        EXPECT_EQ(texture.glPixels, texture.pixels);
        EXPECT_GT(pieceHost.invalidations, invalidationsBefore);
        pieceHost.Pump();
        EXPECT_TRUE(pieceControl.textureChain().ended());
        EXPECT_TRUE(pieceHost.errors.empty()) << pieceHost.errors[0];
    }
}

TEST_F(TextureDownload, DownloadsCutShortLeaveNoTextureOrAGreyOne) {
    const Bytes file = WlmFile(16, 16);
    struct Case {
        const char* name;
        size_t bytes;
        bool fail; // a failed transfer; otherwise it ends successfully after `bytes`
        bool textureMade;
        const char* errorPart;
    };
    const Case cases[] = {
        {"fails before the header", 39, true, false, "the download failed: reset"},
        {"ends before the header", 39, false, false, "(WLM header)"},
        {"ends with no bytes", 0, false, false, "(WLM header)"},
        {"fails after the header", 60, true, true, "the download failed: reset"},
        {"fails just before its end", file.size() - 1, true, true, "the download failed: reset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.errors.clear();
        host.events.clear();
        StreamMaterials({MaterialWithMaps({{kMapTexture, "wood.wlm"}, {kMapBump, "bump.tga"}})});
        const size_t index = CurrentDownload();
        if (c.bytes > 0) host.Deliver(index, std::span(file).first(c.bytes));
        if (c.fail) host.Fail(index, "reset");
        else host.Finish(index);
        host.Pump();
        FinishModel();

        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_NE(host.errors[0].find("scenes/wood.wlm"), std::string::npos) << host.errors[0];
        EXPECT_NE(host.errors[0].find(c.errorPart), std::string::npos) << host.errors[0];
        EXPECT_TRUE(control.textureChain().ended()); // the chain went on and ended
        EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
        ASSERT_EQ(control.scene().textureCount(), c.textureMade ? 1 : 0);
        EXPECT_EQ(map(0, kMapTexture).textureIndex, c.textureMade ? 0 : -1);
        if (c.textureMade) {
            EXPECT_TRUE(texture(0).pixels.empty()); // no rows: drawn untextured, grey to the raytracer
            EXPECT_TRUE(texture(0).glPixels.empty());
            EXPECT_TRUE(texture(0).rawData.empty());
        }
    }
}

// Where level 1's record (its 16-byte header: width first) starts.
size_t LevelOneOffset(const Bytes& file) {
    Texture texture;
    WlmError error;
    std::vector<WlmLevelRecord> records;
    EXPECT_TRUE(DecodeWlm(file, texture, error, &records)) << error.ToString();
    return records.size() > 1 ? static_cast<size_t>(records[1].offset) : 0;
}

// A refused file is reported with the texture's path, the decoder's byte offset and level,
// and why in words; a refused header allocates nothing, a refused level leaves the texture grey.
TEST_F(TextureDownload, RefusedFilesAreReportedWhereTheyWentWrong) {
    const Bytes good = WlmFile(24, 20, 2);
    auto patched = [&](size_t offset, uint32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool textureMade;
    };
    const Case cases[] = {
        {"not a WLM file", patched(0, 0x12345678), false},
        {"width above the cap", patched(8, 100000), false},
        {"height of 2^31 - 1", patched(12, 0x7FFFFFFF), false},
        {"base larger than the image", patched(16, 25), false},
        {"cut inside level 0", Bytes(good.begin(), good.begin() + 60), true},
        {"cut inside the last level", Bytes(good.begin(), good.end() - 10), true},
        {"level 1 record names another size", patched(LevelOneOffset(good), 99), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.errors.clear();
        StreamMaterials({MaterialWithMaps({{kMapTexture, "maps/Wood.WLM"}})});
        CompleteTexture(c.file);

        Texture alone;
        WlmError expected;
        ASSERT_FALSE(DecodeWlm(c.file, alone, expected));
        ASSERT_EQ(host.errors.size(), 1u);
        const std::string& error = host.errors[0];
        EXPECT_NE(error.find("scenes/maps/Wood.WLM"), std::string::npos) << error;
        EXPECT_NE(error.find("byte " + std::to_string(expected.offset)), std::string::npos) << error;
        const std::vector<std::string_view> details(expected.details.begin(), expected.details.end());
        const std::string why = resources::FormatText(
            resources::LoadString(kStringWlmProblemFirst + static_cast<int>(expected.problem)), details);
        EXPECT_NE(error.find(": " + why + ";"), std::string::npos) << error;
        if (expected.level >= 0) {
            EXPECT_NE(error.find("level " + std::to_string(expected.level)), std::string::npos) << error;
        }
        EXPECT_EQ(expected.level >= 0, c.textureMade);

        ASSERT_EQ(control.scene().textureCount(), c.textureMade ? 1 : 0);
        EXPECT_EQ(map(0, kMapTexture).textureIndex, c.textureMade ? 0 : -1);
        if (c.textureMade) {
            EXPECT_EQ(texture(0).width, 24);
            EXPECT_TRUE(texture(0).pixels.empty()); // no rows: drawn untextured, grey to the raytracer
            EXPECT_TRUE(texture(0).glPixels.empty());
            EXPECT_TRUE(texture(0).rawData.empty()); // a broken file is not kept for saving
        }
        EXPECT_TRUE(control.textureChain().ended());
    }
}

// A hostile server: headers that claim the largest image cost no image memory before the
// data is there, and a body that never ends is cut off where no valid file could go on.
TEST_F(TextureDownload, HeadersAloneCostNoImageAndEndlessBodiesAreCutOff) {
    Bytes huge = WlmFile(16, 16, 0);
    for (const size_t field : {size_t{8}, size_t{12}, size_t{16}, size_t{20}}) {
        const uint32_t side = kWlmMaxDimension;
        std::memcpy(huge.data() + field, &side, 4);
    }
    const uint32_t baseBuffer = uint32_t{kWlmMaxDimension} * kWlmMaxDimension * 3 + 4;
    std::memcpy(huge.data() + 36, &baseBuffer, 4);
    StreamMaterials({MaterialWithMaps({{kMapTexture, "huge.wlm"}, {kMapOpacity, "endless.wlm"}})});
    host.Deliver(CurrentDownload(), std::span(huge).first(kWlmHeaderSize));
    ASSERT_EQ(control.scene().textureCount(), 1);
    EXPECT_EQ(texture(0).width, kWlmMaxDimension);
    EXPECT_TRUE(texture(0).pixels.empty());
    host.Finish(CurrentDownload());
    EXPECT_TRUE(texture(0).pixels.empty());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("byte 40"), std::string::npos) << host.errors[0];
    host.Pump();

    const Bytes file = WlmFile(16, 16, 1);
    Bytes endless = file;
    endless.resize(file.size() + 1000000, 0x55);
    const size_t index = CurrentDownload();
    host.DeliverInPieces(index, endless, {4096});
    EXPECT_TRUE(host.download(index).endedForSink);
    EXPECT_EQ(texture(1).rawData, file); // the file, without what followed it
    EXPECT_EQ(texture(1).pixels, Decoded(file).pixels);
    EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(TextureDownload, MapsNamingOneFileInAnyCaseShareOneTexture) {
    StreamMaterials({MaterialWithMaps({{kMapTexture, "wood.wlm"}, {kMapOpacity, "glass.wlm"}}),
                     MaterialWithMaps({{kMapBump, "WOOD.wlm"}, {kMapSelfIllumination, "Glass.Wlm"}})});
    CompleteTexture(WlmFile(8, 8, 1));
    CompleteTexture(WlmFile(12, 10, 1));
    FinishModel();

    ASSERT_EQ(host.downloadCount(), 3u); // the model and two textures
    EXPECT_EQ(host.download(1).path, "scenes/wood.wlm");
    EXPECT_EQ(host.download(2).path, "scenes/glass.wlm");
    ASSERT_EQ(control.scene().textureCount(), 2);
    EXPECT_EQ(map(0, kMapTexture).textureIndex, 0);
    EXPECT_EQ(map(1, kMapBump).textureIndex, 0);
    EXPECT_EQ(map(0, kMapOpacity).textureIndex, 1);
    EXPECT_EQ(map(1, kMapSelfIllumination).textureIndex, 1);
    EXPECT_EQ(texture(1).width, 12);
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
    EXPECT_TRUE(host.errors.empty());
}

// Map names come from the scene file: a name that would leave the scene's folder is
// never fetched; names of other image kinds are not fetched either; subfolders are.
TEST_F(TextureDownload, MapNamesDecideWhatIsFetched) {
    struct Case {
        const char* name;
        const char* fetched; // the download's path, or null for none
        bool reported;
    };
    const Case cases[] = {
        {"maps/wood.wlm", "scenes/maps/wood.wlm", false},
        {"maps\\wood.wlm", "scenes/maps/wood.wlm", false},
        {"wood.tga", nullptr, false},
        {"wood.bmp", nullptr, false},
        {"wood", nullptr, false},
        {"../wood.wlm", nullptr, true},
        {"maps/../../wood.wlm", nullptr, true},
        {"maps\\..\\wood.wlm", nullptr, true},
        {"/etc/wood.wlm", nullptr, true},
        {"\\\\server\\share\\wood.wlm", nullptr, true},
        {"C:\\maps\\wood.wlm", nullptr, true},
        {"http://example.org/wood.wlm", nullptr, true},
        {"file:wood.wlm", nullptr, true},
        {"%2e%2e/%2e%2e/etc/passwd#.wlm", nullptr, true},
        {"..%2fsecret%2fx.wlm", nullptr, true},
        {"a\x1b[31mred.wlm", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.errors.clear();
        const size_t downloadsBefore = host.downloadCount();
        StreamMaterials({MaterialWithMaps({{kMapOpacity, c.name}}), MaterialWithMaps({})});
        if (c.fetched) {
            ASSERT_EQ(host.downloadCount(), downloadsBefore + 2);
            EXPECT_EQ(host.download(CurrentDownload()).path, c.fetched);
            CompleteTexture(WlmFile(4, 4, 0));
            EXPECT_EQ(map(0, kMapOpacity).textureIndex, 0);
        } else {
            EXPECT_EQ(host.downloadCount(), downloadsBefore + 1); // the model only
            EXPECT_EQ(map(0, kMapOpacity).textureIndex, -1);
        }
        EXPECT_EQ(host.errors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(host.errors[0].find("is refused"), std::string::npos) << host.errors[0];
            EXPECT_EQ(host.errors[0].find('\x1b'), std::string::npos) << "control characters are escaped";
        }
        EXPECT_TRUE(control.textureChain().ended());
        // Unused slots and the material without maps get no texture either.
        for (int slot : kChainMapSlots) {
            if (slot != kMapOpacity) {
                EXPECT_EQ(map(0, slot).textureIndex, -1) << "slot " << slot;
            }
            EXPECT_EQ(map(1, slot).textureIndex, -1) << "slot " << slot;
        }
    }
}

TEST_F(TextureDownload, DownloadEndFiresOnceWhenModelAndChainHaveBothEnded) {
    const Bytes file = WlmFile(8, 8, 1);
    // The chain ends first, then the model download stops.
    StreamMaterials({MaterialWithMaps({{kMapTexture, "a.wlm"}})}, "scenes/model.3dp", true);
    CompleteTexture(file);
    EXPECT_TRUE(control.textureChain().ended());
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 0);
    FinishModel();
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);

    // The model download stops while a texture is still coming.
    host.events.clear();
    StreamMaterials({MaterialWithMaps({{kMapTexture, "a.wlm"}})}, "other/model.3dp", true);
    FinishModel();
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 0);
    EXPECT_TRUE(control.downloadsRunning());
    CompleteTexture(file);
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
    EXPECT_FALSE(control.downloadsRunning());
    host.Pump();
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
}

TEST_F(TextureDownload, NewFilenameAbandonsTheRunningTexture) {
    const Bytes file = WlmFile(8, 8, 1);
    StreamMaterials({MaterialWithMaps({{kMapTexture, "a.wlm"}, {kMapOpacity, "b.wlm"}})}, "first/model.3dp");
    const size_t firstTexture = CurrentDownload();
    host.Deliver(firstTexture, file);
    host.Finish(firstTexture); // its stop (0x403) is queued, not yet handled
    ASSERT_EQ(control.scene().textureCount(), 1);

    StreamMaterials({MaterialWithMaps({{kMapBump, "c.wlm"}})}, "second/model.3dp"); // pumps the old stop too
    EXPECT_TRUE(host.download(firstTexture).cancelled || host.download(firstTexture).stopped);
    EXPECT_EQ(control.scene().textureCount(), 0); // the first scene's texture went with it
    // The late 0x403 did not advance the new chain past its running download.
    ASSERT_TRUE(control.textureChain().downloading());
    EXPECT_EQ(control.textureChain().currentDownload()->pathName(), "second/c.wlm");
    EXPECT_EQ(control.textureChain().textureSlotCursor(), 3);
    CompleteTexture(file);
    FinishModel();
    EXPECT_EQ(control.scene().textureCount(), 1);
    EXPECT_EQ(map(0, kMapBump).textureIndex, 0);
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);

    // A texture download still receiving when the file changes is cancelled.
    StreamMaterials({MaterialWithMaps({{kMapTexture, "a.wlm"}})}, "third/model.3dp");
    const size_t running = CurrentDownload();
    host.Deliver(running, std::span(file).first(50));
    control.setFilename("fourth/model.3dp");
    EXPECT_TRUE(host.download(running).cancelled);
    EXPECT_FALSE(control.textureChain().downloading());
    EXPECT_EQ(host.Pump(), 0);
}

TEST_F(TextureDownload, OpenGlCopyIs64By64UnlessSmallerBothWays) {
    struct Case {
        int32_t width, height, glWidth, glHeight;
    };
    const Case cases[] = {{32, 128, 64, 64}, {32, 16, 32, 16}, {200, 100, 64, 64}, {64, 64, 64, 64}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        StreamMaterials({MaterialWithMaps({{kMapTexture, "a.wlm"}})});
        const Bytes file = WlmFile(c.width, c.height, c.width > 1 ? 2 : 0);
        CompleteTexture(file);
        FinishModel();
        const Texture& result = texture(0);
        EXPECT_EQ(result.glWidth, c.glWidth);
        EXPECT_EQ(result.glHeight, c.glHeight);
        ASSERT_EQ(result.glPixels.size(), static_cast<size_t>(c.glWidth) * c.glHeight * 3);
        // The last output pixel comes from the source pixel its nearest-neighbour step names.
        const int32_t row = static_cast<int32_t>((c.glHeight - 1) * (float(c.height) / float(c.glHeight)));
        const int32_t column = static_cast<int32_t>((c.glWidth - 1) * (float(c.width) / float(c.glWidth)));
        const uint8_t* source = result.row(row) + column * 3;
        EXPECT_TRUE(std::equal(source, source + 3, result.glPixels.end() - 3));
    }
}

} // namespace
} // namespace vistrel::testing
