/*
 * Checks how a map name stored in a scene becomes the location of a file, and which names are
 * refused on the way. CheckMapName judges the name alone, ResolveMapLocation joins an accepted
 * name to the model's folder, and LiesBelowModelFolder judges a finished location against that
 * folder. These tests work on text only and need no files. The last test creates real files,
 * because WithExistingFileCase looks in the folder for the spelling that exists.
 */
#include "scene/MapFiles.h"
#include "scene/MapNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vistrel {
namespace {

TEST(MapNames, BothSeparatorsEndTheDirectoryPrefix) {
    struct Case { const char* model; const char* prefix; };
    // The prefix runs up to and including the last separator of either kind, so a name can be
    // appended directly. A model without a folder gives an empty prefix, not "./".
    for (const Case& c : {Case{"scenes/model.3dp", "scenes/"}, Case{"scenes\\model.3dp", "scenes\\"},
                          Case{"http://host/a/b.3dp", "http://host/a/"}, Case{"a\\b/c.3dp", "a\\b/"},
                          Case{"model.3dp", ""}}) {
        EXPECT_EQ(DirectoryPrefix(c.model), c.prefix) << c.model;
    }
}

TEST(MapNames, EachRuleOfAMapName) {
    struct Case { const char* name; MapNameProblem problem; };
    using P = MapNameProblem;
    for (const Case& c : {Case{"wood.wlm", P::None}, Case{"maps/wood.wlm", P::None}, Case{"maps\\wood.wlm", P::None},
                          Case{"..wood.wlm", P::None}, Case{"a..b/c.wlm", P::None}, Case{"my wood.wlm", P::None},
                          Case{"100%.wlm", P::None}, Case{"a%20b.wlm", P::None},
                          Case{"", P::Empty}, Case{"/etc/passwd", P::Absolute}, Case{"\\\\server\\share\\x.wlm", P::Absolute},
                          Case{"C:\\maps\\x.wlm", P::SchemeOrDrive}, Case{"http://evil/x.wlm", P::SchemeOrDrive},
                          Case{"file:x.wlm", P::SchemeOrDrive},
                          Case{"../wood.wlm", P::ParentPart}, Case{"maps/../../wood.wlm", P::ParentPart},
                          Case{"maps\\..\\wood.wlm", P::ParentPart}, Case{"..", P::ParentPart},
                          Case{"./wood.wlm", P::CurrentPart}, Case{"maps//wood.wlm", P::EmptyPart},
                          Case{"maps/", P::EmptyPart},
                          Case{"%2e%2e/%2e%2e/etc/passwd.wlm", P::EncodedPart}, Case{"..%2fsecret%2fx.wlm", P::EncodedPart},
                          Case{"a%5Cb.wlm", P::EncodedPart}, Case{"%2E/x.wlm", P::EncodedPart}, Case{"a%00.wlm", P::EncodedPart},
                          Case{"passwd#.wlm", P::QueryOrFragment}, Case{"x.wlm?y", P::QueryOrFragment},
                          Case{"a\x1b[2Jb.wlm", P::ControlCharacter}, Case{"a\nb.wlm", P::ControlCharacter}}) {
        EXPECT_EQ(CheckMapName(c.name), c.problem) << c.name;
    }
    // The length is given because a plain C string would end at the zero byte and check only "a".
    EXPECT_EQ(CheckMapName(std::string_view("a\0b.wlm", 7)), MapNameProblem::ControlCharacter);
}

// One join for every kind of location: the name is a literal file name below the scene's
// folder, so a URL gets its parts encoded and never loses anything to '#', '?' or '%'.
TEST(MapNames, OneJoinForEveryKindOfLocation) {
    struct Case { const char* model; const char* name; const char* location; };
    for (const Case& c : {
             Case{"scenes/model.3dp", "maps/wood.wlm", "scenes/maps/wood.wlm"},
             Case{"scenes\\model.3dp", "maps\\wood.wlm", "scenes\\maps/wood.wlm"},
             Case{"model.3dp", "wood.wlm", "wood.wlm"},
             Case{"/abs/dir/model.3dp", "wood.wlm", "/abs/dir/wood.wlm"},
             Case{"file:///abs/dir/model.3dp", "my wood.wlm", "file:///abs/dir/my%20wood.wlm"},
             Case{"file:///abs/dir/model.3dp", "100%.wlm", "file:///abs/dir/100%25.wlm"},
             Case{"file:/abs/dir/model.3dp", "m\\w.wlm", "file:/abs/dir/m/w.wlm"},
             Case{"http://host:8080/a/b/scene.3dp", "w.wlm", "http://host:8080/a/b/w.wlm"},
             Case{"http://host/a/b/scene.3dp?x=1/2#f/g", "t/w.wlm", "http://host/a/b/t/w.wlm"},
             Case{"https://host", "w.wlm", "https://host/w.wlm"},
             Case{"HTTP://Host/a%20b/scene.3dp", "w.wlm", "http://Host/a%20b/w.wlm"},
         }) {
        const MapLocation resolved = ResolveMapLocation(c.model, c.name);
        EXPECT_TRUE(resolved.ok()) << c.model << " + " << c.name;
        EXPECT_EQ(resolved.location, c.location) << c.model << " + " << c.name;
    }
}

// The attacks that once worked, over every kind of location: nothing leaves the folder.
TEST(MapNames, NoNameEscapesTheSceneFolderOverAnyKindOfLocation) {
    const char* models[] = {"scenes/model.3dp", "/abs/dir/model.3dp", "file:///abs/dir/model.3dp",
                            "file://localhost/abs/dir/model.3dp", "http://host/a/b/model.3dp", "https://host:443/a/b/model.3dp"};
    const char* names[] = {"%2e%2e/%2e%2e/%2e%2e/etc/passwd#.wlm", "..%2fsecret%2fx.wlm", "../secret.wlm",
                           "..\\secret.wlm", "sub/../../x.wlm", "/etc/passwd", "http://evil/x.wlm", "//evil/x.wlm",
                           "x.wlm#", "x.wlm?", "%2F..%2Fx.wlm", "a/%2e%2E/../x.wlm", "."};
    // Every name is tried with every model, so a name is refused alike for a plain path and a URL,
    // even where a character such as '#' would be harmless in a local file name.
    for (const char* model : models)
        for (const char* name : names)
            EXPECT_FALSE(ResolveMapLocation(model, name).ok()) << model << " + " << name;
    // The name is fine here, so the refusal comes from the model's scheme.
    EXPECT_EQ(ResolveMapLocation("ftp://host/a/model.3dp", "w.wlm").problem, MapNameProblem::UnsupportedLocation);
}

TEST(MapNames, TheResultIsCheckedAsTheHostWillReadIt) {
    struct Case { const char* model; const char* location; bool below; };
    // Percent codes are decoded before the parts are followed: "x%2f..%2f..%2fsecret.wlm" reads as
    // "x/../../secret.wlm", which from /a/b ends at /a/secret.wlm. Scheme, host and port must
    // equal the model's, and a plain path does not match a file URL even for the same folder.
    for (const Case& c : {
             Case{"http://host/a/b/m.3dp", "http://host/a/b/w.wlm", true},
             Case{"http://host/a/b/m.3dp", "http://host/a/b/sub/w.wlm", true},
             Case{"http://host/a/b/m.3dp", "http://host/a/secret.wlm", false},
             Case{"http://host/a/b/m.3dp", "http://host/a/b/%2e%2e/secret.wlm", false},
             Case{"http://host/a/b/m.3dp", "http://host/a/b/x%2f..%2f..%2fsecret.wlm", false},
             Case{"http://host/a/b/m.3dp", "http://other/a/b/w.wlm", false},
             Case{"http://host/a/b/m.3dp", "http://host:81/a/b/w.wlm", false},
             Case{"http://host/a/b/m.3dp", "https://host/a/b/w.wlm", false},
             Case{"file:///d/m.3dp", "file:///d/%2e%2e/etc/passwd", false},
             Case{"file:///d/m.3dp", "/d/w.wlm", false},
             Case{"d/m.3dp", "d/../w.wlm", false},
             Case{"d/m.3dp", "d/w.wlm", true},
             Case{"d/m.3dp", "e/w.wlm", false},
         }) {
        EXPECT_EQ(LiesBelowModelFolder(c.model, c.location), c.below) << c.model << " : " << c.location;
    }
}

TEST(MapNames, WlmExtensionInAnyCase) {
    EXPECT_TRUE(HasWlmExtension("a/b.wlm"));
    EXPECT_TRUE(HasWlmExtension("a/b.WLM"));
    EXPECT_FALSE(HasWlmExtension("a/b.tga"));
    // The dot is required, and only the last extension counts.
    EXPECT_FALSE(HasWlmExtension("wlm"));
    EXPECT_FALSE(HasWlmExtension("a.wlm.bmp"));
    EXPECT_TRUE(SameNameIgnoringCase("Maps/Wood.WLM", "maps/wood.wlm"));
    EXPECT_FALSE(SameNameIgnoringCase("maps/wood.wlm", "maps/wood.wl"));
}

TEST(MapFiles, TheExactNameFirstThenAMatchIgnoringCaseInTheSameFolder) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "map-case";
    // Files left by an earlier run would change which name matches, so the folder starts empty.
    // "Both.wlm" and "both.wlm" must be two files, which needs a file system that tells case
    // apart.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Sub");
    for (const char* name : {"tiles.wlm", "Both.wlm", "both.wlm", "Sub/inner.wlm"}) std::ofstream(folder / name) << "x";
    const std::string dir = folder.string() + "/";
    EXPECT_EQ(WithExistingFileCase(dir + "Tiles.WLM"), dir + "tiles.wlm");
    EXPECT_EQ(WithExistingFileCase(dir + "both.wlm"), dir + "both.wlm"); // the exact name wins
    // A directory is listed in no fixed order, so byte order settles the choice: 'B' (0x42) comes
    // before 'b' (0x62).
    EXPECT_EQ(WithExistingFileCase(dir + "BOTH.WLM"), dir + "Both.wlm"); // the first in byte order
    EXPECT_EQ(WithExistingFileCase(dir + "Sub/INNER.wlm"), dir + "Sub/inner.wlm");
    EXPECT_EQ(WithExistingFileCase(dir + "sub/inner.wlm"), dir + "sub/inner.wlm"); // only the last part
    // Without a match the location comes back as given, leaving it to the later open to report the
    // missing file.
    EXPECT_EQ(WithExistingFileCase(dir + "missing.wlm"), dir + "missing.wlm");
    EXPECT_EQ(WithExistingFileCase("file://" + dir + "TILES.wlm"), "file://" + dir + "tiles.wlm");
    EXPECT_EQ(WithExistingFileCase("http://host/TILES.wlm"), "http://host/TILES.wlm");
}

} // namespace
} // namespace vistrel
