/*
 * Checks the dialog texts that LoadDialogText finds by string key, in English and Brazilian
 * Portuguese. Most lookups name their language; one test leaves it out and so depends on the
 * current language that SetLanguage stores, which it leaves at English. The last test walks the
 * whole table returned by DialogTexts() instead of looking up chosen keys.
 */
#include "resources/DialogTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vistrel::resources {
namespace {

TEST(DialogTexts, KnownKeysHaveTheirTextsInBothLanguages) {
    // Accented letters are spelled as UTF-8 bytes. "\xC3\xB5" is closed before "es" because a hex
    // escape takes in every hex digit that follows, so it would swallow the "e".
    const DialogText cases[] = {
        {"proppage.filename", "&Filename:", "&Arquivo:"},
        {"proppage.polymode.wireframe", "1 - Wireframe", "1 - Linhas"},
        {"proppage.backfaceculling", "&Backface Culling", "Elimina\xC3\xA7\xC3\xA3o de faces de tr\xC3\xA1s"},
        {"raytrace.options", "Options", "Op\xC3\xA7\xC3\xB5" "es"},
        {"raytrace.maxraydepth", "Max ray &depth:", "&Max profundidade do raio:"},
        {"raytrace.antialias", "&Antialiase (depth/factor):", "&Antialiase (n\xC3\xBAmero/fator):"},
        {"raytrace.resolution.view", "&View", "&Janela"},
        {"imageview.caption", "Image View", "Imagem"},
        {"imageview.menu.view", "&View", "E&xibir"},
        {"imageview.menu.correctaspect", "&Correct aspect", "&Corrigir aspecto"},
        {"about.version", "Vistrel Control, Version 1.0", "Vistrel Control, Version 1.0"},
        {"materials.map.diffuse", "Diff&use:", "Dif&usa:"},
    };
    for (const DialogText& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(LoadDialogText(c.key, Language::English), c.english);
        EXPECT_EQ(LoadDialogText(c.key, Language::BrazilianPortuguese), c.portuguese);
    }
}

TEST(DialogTexts, LookupFollowsTheCurrentLanguage) {
    SetLanguage(Language::BrazilianPortuguese);
    EXPECT_EQ(LoadDialogText("raytrace.image"), "Imagem...");
    SetLanguage(Language::English);
    EXPECT_EQ(LoadDialogText("raytrace.image"), "Image...");
}

TEST(DialogTexts, UnknownKeysGiveEmptyText) {
    // Keys match exactly: a bare prefix, another case or a trailing space all miss, although
    // "raytrace.image" itself exists.
    for (const char* key : {"", "raytrace", "raytrace.", "RAYTRACE.IMAGE", "raytrace.image "}) {
        EXPECT_EQ(LoadDialogText(key, Language::English), "") << '"' << key << '"';
    }
}

TEST(DialogTexts, KeysAreUniqueAndEveryTextIsPresent) {
    std::set<std::string> keys;
    for (const DialogText& text : DialogTexts()) {
        SCOPED_TRACE(text.key);
        EXPECT_TRUE(keys.insert(text.key).second) << "duplicate key";
        // Empty text is also the answer for an unknown key, so an entry left empty would look like
        // a missing one.
        EXPECT_STRNE(text.english, "");
        EXPECT_STRNE(text.portuguese, "");
    }
}

} // namespace
} // namespace vistrel::resources
