// A refused file or split record is reported in one language from start to end: the
// place, the record and the problem all come from the string table.

#include "control/DiagnosticText.h"
#include "control/VistrelCtrl.h"
#include "download/StreamFixture.h"
#include "resources/DiagnosticStringIds.h"
#include "resources/StringTable.h"
#include "support/Scene3dpBuilder.h"
#include "support/ScriptedHost.h"
#include "support/SplitFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vistrel::testing {
namespace {

using resources::Language;
using Bytes = std::vector<uint8_t>;

// Collects the distinct two-character markers, so "%1: %2 of %1" gives {%1, %2}. Order and
// repetition are left out on purpose, since a translation may need to move or repeat a marker. The
// search resumes two characters on, which takes "%%" as one marker, and a lone % at the end is
// ignored.
std::set<std::string> Markers(std::string_view text) {
    std::set<std::string> markers;
    for (size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size(); at = text.find('%', at + 2))
        markers.insert(std::string(text.substr(at, 2)));
    return markers;
}

void ExpectBothLanguagesWithTheSameMarkers(int id) {
    // Adds the id to every failure message below; the texts alone would not tell which entry is
    // wrong.
    SCOPED_TRACE(id);
    const std::string_view english = resources::LoadString(id, Language::English);
    const std::string_view portuguese = resources::LoadString(id, Language::BrazilianPortuguese);
    // Checked separately because two missing texts would have equal, empty marker sets and pass
    // the comparison.
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(portuguese.empty());
    EXPECT_EQ(Markers(english), Markers(portuguese)) << english << " / " << portuguese;
}

TEST(DiagnosticTexts, EveryCodeRecordAndItemHasBothTextsWithTheSameMarkers) {
    ExpectBothLanguagesWithTheSameMarkers(kStringDiagnosticAt);
    ExpectBothLanguagesWithTheSameMarkers(kStringDiagnosticAtNoRecord);
    for (int code = 0; code < kDiagnosticCodeCount; ++code) ExpectBothLanguagesWithTheSameMarkers(kStringDiagnosticFirst + code);
    // Kind 0 is skipped here, and item 0 below: they stand for no record and no item, so they have
    // no text of their own. Codes do start at 0.
    for (int kind = 1; kind < kRecordKindCount; ++kind) ExpectBothLanguagesWithTheSameMarkers(kStringRecordFirst + kind);
    // Only these four kinds are checked for a form with a name. Their ids are offset by the kind's
    // own value, so they need not be adjacent.
    for (const RecordKind named : {RecordKind::Camera, RecordKind::Light, RecordKind::Material, RecordKind::Object})
        ExpectBothLanguagesWithTheSameMarkers(kStringNamedRecordFirst + static_cast<int>(named));
    for (int item = 1; item < kItemKindCount; ++item) ExpectBothLanguagesWithTheSameMarkers(kStringItemFirst + item);
}

TEST(DiagnosticTexts, ARecordNamesItsEntryItemAndEscapedName) {
    const DiagnosticRecord face{RecordKind::Object, 1, true, "Box", ItemKind::FaceSlot, 17};
    EXPECT_EQ(WordDiagnosticRecord(face, Language::English), R"(object 1 "Box", face slot 17)");
    EXPECT_EQ(WordDiagnosticRecord(face, Language::BrazilianPortuguese), R"(objeto 1 "Box", posição de face 17)");
    // The escape character and the quote come out as \x1B and \x22, so a name from a file can
    // neither send control sequences to a terminal nor seem to end its own quotation. The record
    // gives no item, and the text then stops after the name.
    const DiagnosticRecord hostile{RecordKind::Object, 0, true, "a\x1b[2J\"b"};
    EXPECT_EQ(WordDiagnosticRecord(hostile, Language::English), R"(object 0 "a\x1B[2J\x22b")");
    // An empty record selects the wording without a place in brackets. The two strings fill the
    // markers of the code's text: length 3, minimum 57.
    const Diagnostic header{DiagnosticCode::SceneChunkTooShort, 8, {}, {"3", "57"}};
    EXPECT_EQ(WordDiagnostic(header, Language::English), "at byte 8: scene chunk length 3 is below 57");
    EXPECT_EQ(WordDiagnostic(header, Language::BrazilianPortuguese),
              "no byte 8: comprimento do bloco da cena 3 é menor que 57");
}

// What the viewer and `vistrel info` print for a malformed base scene and for a refused
// split record, in each language.
TEST(DiagnosticTexts, StreamReportsAreInOneLanguage) {
    File3dpLayout sceneLayout;
    Bytes badScene = Build3dpFile(SmallFile3dpScene(), &sceneLayout);
    // The object has 2 present face slots, so a stored count of 9 contradicts the file's own
    // contents.
    PatchI32(badScene, sceneLayout.at("object 0 activeFaces"), 9);
    // Offsets come from the builder's layout, so the expected texts stay right when the test scene
    // changes size.
    const std::string sceneAt = std::to_string(sceneLayout.at("object 0 activeFaces"));

    const KnownSplitMesh known = KnownOctahedron(false);
    File3dpScene withSplits = SceneOfKnownMesh(known);
    // Set before the file is built, so everything else in it agrees and this record is the only
    // cause for refusal. The base scene is valid here, which is why the expected text speaks of
    // the refinement ending.
    withSplits.splits[0].record.leftMaterial = 99;
    File3dpLayout splitLayout;
    const Bytes badSplit = Build3dpFile(withSplits, &splitLayout);
    const std::string splitAt = std::to_string(splitLayout.at("split 0"));
    const std::string materials = std::to_string(withSplits.materials.size());

    struct Case { Bytes file; Language language; std::string expected; };
    const Case cases[] = {
        {badScene, Language::English,
         "scene.3dp: malformed 3DP file at byte " + sceneAt +
             R"( (object 0 "square"): activeFaces 9 does not match the 2 present face slots)"},
        {badScene, Language::BrazilianPortuguese,
         "scene.3dp: arquivo 3DP malformado no byte " + sceneAt +
             R"( (objeto 0 "square"): activeFaces 9 não corresponde às 2 posições de face presentes)"},
        {badSplit, Language::English,
         "scene.3dp: malformed 3DP file at byte " + splitAt + " (split record 0): leftMaterial 99 is not below the " +
             materials + " materials; the refinement ends here"},
        {badSplit, Language::BrazilianPortuguese,
         "scene.3dp: arquivo 3DP malformado no byte " + splitAt + " (registro de divisão 0): leftMaterial 99 não é " +
             "menor que os " + materials + " materiais; o refinamento termina aqui"},
    };
    for (const Case& c : cases) {
        // Must come before the delivery, because a report is worded when it is made.
        resources::SetLanguage(c.language);
        ScriptedHost host;
        CVistrelCtrl control(host);
        control.setFilename("scene.3dp");
        host.Deliver(0, c.file);
        host.Finish(0);
        host.Pump();
        // Restored before the assertion, which returns from the test on failure and would leave
        // Portuguese set for later tests.
        resources::SetLanguage(Language::English);
        // Exactly one error after the finish and the pump: stopping a refused download must not
        // report it a second time.
        ASSERT_EQ(host.errors.size(), 1u) << c.expected;
        EXPECT_EQ(host.errors[0], c.expected);
    }
}

} // namespace
} // namespace vistrel::testing
