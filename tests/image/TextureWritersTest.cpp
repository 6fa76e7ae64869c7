// TGA and WLM files written from textures, and map textures written beside a saved
// scene: the byte layout, refusals, existing files, shared textures and map names that
// must never leave the target folder.

#include "image/TextureWriters.h"

#include "image/TextureOps.h"
#include "support/TestFiles.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::ReadFileBytes;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a test can read it back straight away. An existing file is truncated first.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every file and folder under `root`, relative to it.
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries.push_back(fs::relative(entry.path(), root).generic_string());
    // Directory iteration comes in no fixed order, so the list is sorted before a test compares it
    // with a literal one.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A w x h RGB texture whose pixel (x, y) is (10x + y, 100 + y, 200 + x).
Texture Gradient(int32_t w, int32_t h) {
    Texture texture;
    EXPECT_TRUE(Allocate(texture, w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = texture.row(y) + x * 3;
            // The casts wrap on wide textures: at x = 26, y = 0 the red value 270 is stored as 14.
            // The three channels follow different formulas, so a swapped channel, row or column
            // shows up in a comparison.
            p[0] = static_cast<uint8_t>(10 * x + y);
            p[1] = static_cast<uint8_t>(100 + y);
            p[2] = static_cast<uint8_t>(200 + x);
        }
    return texture;
}

// Member order matters: `root` is taken from `scratch` and `out` from `root`, and members are
// initialised in the order they are declared. Writers are given `out`, while `root` one level up
// lets a test notice files that landed beside the target folder.
struct TextureWriters : ::testing::Test {
    testing::ScratchFolder scratch{"writers"};
    fs::path root = scratch.path();
    fs::path out = root / "out";

    void SetUp() override { fs::create_directories(out); }
    std::string Directory() const { return out.string() + "/"; }
};

TEST_F(TextureWriters, TgaIsTheHeaderThenBottomRowFirstInBlueGreenRed) {
    const Texture image = Gradient(3, 2);
    ASSERT_TRUE(WriteTga(image, (out / "a.tga").string()));
    // Width 3 sits at byte 12, height 2 at byte 14 and the 24 bits per pixel at byte 16. Pixel (2,
    // 1) of the gradient is 21, 101, 202 in memory, so the loop below expects it in the file as
    // 202, 101, 21, at the end of the first stored row.
    Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
    for (int32_t y : {1, 0})
        for (int32_t x = 0; x < 3; ++x)
            expected.insert(expected.end(), {uint8_t(200 + x), uint8_t(100 + y), uint8_t(10 * x + y)});
    const Bytes file = ReadFileBytes(out / "a.tga");
    EXPECT_EQ(file.size(), 18u + 18u);
    EXPECT_EQ(file, expected);

    // Width and height are little-endian 16-bit fields.
    const Texture wide = Gradient(300, 1);
    ASSERT_TRUE(WriteTga(wide, (out / "wide.tga").string()));
    const Bytes wideFile = ReadFileBytes(out / "wide.tga");
    // 300 is 0x012C, so byte 12 holds 44 and byte 13 holds 1. A width below 256 would leave the
    // high byte at zero and not show whether it is written.
    EXPECT_EQ(wideFile[12], 300 & 0xFF);
    EXPECT_EQ(wideFile[13], 300 >> 8);
}

TEST_F(TextureWriters, OneBytePixelsAreGreyOrPaletteEntries) {
    Texture image;
    image.width = 3;
    image.height = 1;
    image.bytesPerPixel = 1;
    image.pixels = {0, 1, 200};
    ASSERT_TRUE(WriteTga(image, (out / "grey.tga").string()));
    const Bytes greyFile = ReadFileBytes(out / "grey.tga");
    EXPECT_EQ(Bytes(greyFile.begin() + 18, greyFile.end()), (Bytes{0, 0, 0, 1, 1, 1, 200, 200, 200}));

    // Palette entries are stored red first, so index 0 (10, 20, 30) is written as 30, 20, 10.
    // Index 200 would need 603 palette bytes and only six exist, hence the fallback to the index
    // value as grey.
    image.palette = {10, 20, 30, 40, 50, 60}; // two entries; 200 is past the end: grey
    ASSERT_TRUE(WriteTga(image, (out / "palette.tga").string()));
    const Bytes file = ReadFileBytes(out / "palette.tga");
    EXPECT_EQ(Bytes(file.begin() + 18, file.end()), (Bytes{30, 20, 10, 60, 50, 40, 200, 200, 200}));
}

TEST_F(TextureWriters, WritersRefuseWhatTheyCannotWriteAndLeaveNoFile) {
    Texture noRows;
    noRows.width = 4;
    noRows.height = 4;
    noRows.bytesPerPixel = 3;
    EXPECT_FALSE(WriteTga(noRows, (out / "norows.tga").string()));
    // The width field has 16 bits, so 65535 is the largest width it can hold; 65536 would be
    // stored as 0.
    EXPECT_FALSE(WriteTga(Gradient(65536, 1), (out / "toowide.tga").string()));
    // The plain writers do not create the folder "missing", unlike WriteMapTexture, which creates
    // the subfolders named in a map.
    EXPECT_FALSE(WriteTga(Gradient(2, 2), (out / "missing" / "a.tga").string()));
    EXPECT_FALSE(WriteRaw(Gradient(2, 2), (out / "noraw.wlm").string())); // never downloaded
    Texture raw = Gradient(1, 1);
    raw.rawData = {1, 2, 3};
    EXPECT_FALSE(WriteRaw(raw, (out / "missing" / "a.wlm").string()));
    {
        // A pipe nobody reads: every write fails, late (at the close) for a short file.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        // By default SIGPIPE ends the process on a write to a pipe without a reader. While it is
        // ignored the write returns an error instead, which is what the writers have to report.
        // The old handler is put back afterwards for the tests that follow.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        const std::string brokenPipe = "/proc/self/fd/" + std::to_string(ends[1]);
        EXPECT_FALSE(WriteTga(Gradient(64, 64), brokenPipe));
        EXPECT_FALSE(WriteRaw(raw, brokenPipe));
        std::signal(SIGPIPE, previous);
        ::close(ends[1]);
    }
    // Checks the refusals together: no partial file remains, and the folder "missing" was not
    // created either.
    EXPECT_TRUE(Tree(out).empty());

    // The same texture succeeds with a usable path, so the two raw refusals above came from the
    // target and not from the data.
    ASSERT_TRUE(WriteRaw(raw, (out / "raw.wlm").string()));
    EXPECT_EQ(ReadFileBytes(out / "raw.wlm"), raw.rawData);
}

struct MapTextures : TextureWriters {
    Scene scene;

    void SetUp() override {
        // The override replaces the base version, so it has to be called by hand; without it the
        // target folder would not exist.
        TextureWriters::SetUp();
        Texture texture = Gradient(3, 2);
        // Pixels feed the TGA output and rawData the WLM output, so the one texture at index 0
        // serves both. The tests only compare these five bytes with the written file, so they need
        // not form a decodable image.
        texture.rawData = {0xD3, 0x23, 0, 0, 42};
        scene.textures.push_back(texture);
    }
    static MaterialMap Map(const std::string& name, int32_t textureIndex = 0) {
        MaterialMap map;
        std::strncpy(map.fileName, name.c_str(), sizeof map.fileName - 1);
        map.textureIndex = textureIndex;
        return map;
    }
};

TEST_F(MapTextures, WrittenAtTheMapNameWithTheWantedExtension) {
    struct Case {
        const char* mapName;
        bool asTga;
        const char* written; // relative to the target folder
    };
    // The cases share one folder, so their output names must differ, or a later case would meet an
    // earlier file and not return Written. For TGA an extension on the last path part is replaced;
    // a name without one, such as "plain", gets none added.
    const Case cases[] = {
        {"wood.wlm", true, "wood.tga"},
        {"wood.wlm", false, "wood.wlm"},
        {"Stone.WLM", false, "Stone.WLM"}, // the name's own spelling, so the saved scene finds it
        {"Slate.WLM", true, "Slate.tga"},
        {"maps/sub/bark.wlm", true, "maps/sub/bark.tga"}, // subfolders are created
        {"maps\\leaf.wlm", false, "maps/leaf.wlm"},
        {"maps.v2/plain", true, "maps.v2/plain"}, // a dot in a folder is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapName);
        EXPECT_EQ(WriteMapTexture(scene, Directory(), Map(c.mapName), c.asTga), MapWriteResult::Written);
        const Bytes file = ReadFileBytes(out / c.written);
        if (c.asTga) {
            // 18 header bytes plus 3 x 2 pixels of 3 bytes make 36.
            EXPECT_EQ(file.size(), 36u);
        } else {
            EXPECT_EQ(file, scene.textures[0].rawData);
        }
    }
}

TEST_F(MapTextures, ExistingFilesAreNeverOverwritten) {
    WriteFile(out / "wood.tga", "keep");
    // An existing file is judged by its content: "keep" differs from the TGA that would be
    // written, so the result is ExistsDifferent. The same bytes already in place give
    // AlreadyExists, as with bark.wlm below.
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("wood.wlm"), true), MapWriteResult::ExistsDifferent);
    EXPECT_EQ(ReadFileBytes(out / "wood.tga"), (Bytes{'k', 'e', 'e', 'p'}));

    // Two materials sharing one texture: the second finds the first one's file.
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("bark.wlm"), false), MapWriteResult::Written);
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("bark.wlm"), false), MapWriteResult::AlreadyExists);
    EXPECT_EQ(ReadFileBytes(out / "bark.wlm"), scene.textures[0].rawData);
}

TEST_F(MapTextures, NothingIsWrittenWithoutACompleteTexture) {
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("a.wlm", -1), true), MapWriteResult::NoTexture);
    // The scene holds one texture, so index 1 is the first one past the end, and -1 above is the
    // other side of the range.
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("a.wlm", 1), true), MapWriteResult::NoTexture);
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("", 0), true), MapWriteResult::NoTexture);
    // The requested format decides which data is needed: without rawData the WLM output has
    // nothing to write even though the pixels are still there.
    scene.textures[0].rawData.clear(); // its download never completed
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("a.wlm"), false), MapWriteResult::NothingToWrite);
    scene.textures[0].pixels.clear(); // its pixels could not be allocated
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("a.wlm"), true), MapWriteResult::NothingToWrite);
    EXPECT_TRUE(Tree(out).empty());

    WriteFile(out / "taken", "a file where a folder is needed");
    // The pixels were cleared above, so a new texture is needed to get past the NothingToWrite
    // check and reach the failing folder creation.
    scene.textures[0] = Gradient(2, 2);
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("taken/a.wlm"), true), MapWriteResult::WriteFailed);
}

TEST_F(MapTextures, HostileNamesAreNeverWrittenOutsideTheFolder) {
    // The absolute path points into the scratch folder, so a write that wrongly honoured it would
    // appear in the listing of `root` at the end.
    const std::string absolute = (root / "absolute.wlm").string();
    for (const std::string& name : {std::string("../escape.wlm"), std::string("maps/../../escape.wlm"),
                                    std::string("maps\\..\\..\\escape.wlm"), std::string(".."), absolute,
                                    std::string("\\escape.wlm"), std::string("C:\\escape.wlm"),
                                    std::string("http://example.org/escape.wlm"), std::string("file:escape.wlm")}) {
        SCOPED_TRACE(name);
        for (bool asTga : {true, false})
            EXPECT_EQ(WriteMapTexture(scene, Directory(), Map(name), asTga), MapWriteResult::UnsafeName);
    }
    // The listing shows more than missing escape files: `out` is empty too, so names such as
    // "maps/../../escape.wlm" were refused before a "maps" subfolder was created.
    EXPECT_EQ(Tree(root), std::vector<std::string>{"out"});
}

// A link planted in the target folder never turns the save into a write elsewhere: a
// linked subfolder is not entered, and a link at the file's own name is left alone.
TEST_F(MapTextures, SymbolicLinksInTheTargetFolderAreNotFollowed) {
    const std::filesystem::path outside = root / "outside";
    std::filesystem::create_directories(outside);
    WriteFile(outside / "victim.wlm", "precious");
    std::filesystem::create_directory_symlink(outside, out / "maps");
    std::filesystem::create_symlink(outside / "victim.wlm", out / "victim.wlm");

    std::string why;
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("maps/new.wlm"), false, &why), MapWriteResult::WriteFailed);
    EXPECT_FALSE(why.empty());
    // The link counts as an existing file with other content. Opening it for writing would have
    // truncated the file it points to, which the last check would show.
    EXPECT_EQ(WriteMapTexture(scene, Directory(), Map("victim.wlm"), false), MapWriteResult::ExistsDifferent);
    EXPECT_EQ(Tree(outside), std::vector<std::string>{"victim.wlm"});
    EXPECT_EQ(ReadFileBytes(outside / "victim.wlm"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

} // namespace
} // namespace vistrel
