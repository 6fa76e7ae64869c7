/*
 * Checks how a map name stored with a model becomes a path. DirectoryPrefix cuts the model's path
 * after its last separator, IsSafeMapName judges the name, and ResolveMapPath joins the two or
 * gives nullopt for a refused name.
 */
#include "scene/MapNames.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(MapNames, BothSeparatorsEndTheDirectoryPrefix) {
    struct Case { const char* model; const char* prefix; };
    // The prefix keeps its separator, so a name can be appended directly. With mixed separators
    // the last one of either kind counts.
    for (const Case& c : {Case{"scenes/model.3dp", "scenes/"}, Case{"scenes\\model.3dp", "scenes\\"},
                          Case{"http://host/a/b.3dp", "http://host/a/"}, Case{"a\\b/c.3dp", "a\\b/"},
                          Case{"model.3dp", ""}}) {
        EXPECT_EQ(DirectoryPrefix(c.model), c.prefix) << c.model;
    }
}

TEST(MapNames, MapNamesNeverLeaveTheSceneFolder) {
    struct Case { const char* name; bool safe; };
    // ".." is refused as a whole path component only, so "a..b/c.wlm" passes. "maps\\..\\wood.wlm"
    // is refused even though it would end up inside the folder again.
    for (const Case& c : {Case{"wood.wlm", true}, Case{"maps/wood.wlm", true}, Case{"maps\\wood.wlm", true},
                          Case{"..wood.wlm", true}, Case{"a..b/c.wlm", true},
                          Case{"../wood.wlm", false}, Case{"maps/../../wood.wlm", false},
                          Case{"maps\\..\\wood.wlm", false}, Case{"..", false}, Case{"/etc/passwd", false},
                          Case{"\\\\server\\share\\x.wlm", false}, Case{"C:\\maps\\x.wlm", false},
                          Case{"http://evil/x.wlm", false}, Case{"file:x.wlm", false}, Case{"", false}}) {
        EXPECT_EQ(IsSafeMapName(c.name), c.safe) << c.name;
    }
    EXPECT_EQ(ResolveMapPath("scenes/model.3dp", "maps/wood.wlm"), "scenes/maps/wood.wlm");
    EXPECT_EQ(ResolveMapPath("scenes/model.3dp", "../wood.wlm"), std::nullopt);
}

TEST(MapNames, WlmExtensionInAnyCase) {
    EXPECT_TRUE(HasWlmExtension("a/b.wlm"));
    EXPECT_TRUE(HasWlmExtension("a/b.WLM"));
    EXPECT_FALSE(HasWlmExtension("a/b.tga"));
    // Without a dot this is a bare name, not an extension.
    EXPECT_FALSE(HasWlmExtension("wlm"));
    EXPECT_FALSE(HasWlmExtension("a.wlm.bmp"));
    EXPECT_TRUE(SameNameIgnoringCase("Maps/Wood.WLM", "maps/wood.wlm"));
    EXPECT_FALSE(SameNameIgnoringCase("maps/wood.wlm", "maps/wood.wl"));
}

} // namespace
} // namespace vistrel
