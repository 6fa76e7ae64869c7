/*
 * Checks the numbered texts of the program in English and Brazilian Portuguese, both through
 * LoadString and by walking the tables themselves. The lookup tests compare fixed numbers with
 * expected texts, once with the language passed in and once with the language set by SetLanguage.
 * The table tests go over every entry for unique numbers, number ranges, and two non-empty,
 * well-encoded texts. The last test takes file dialog filters apart, since a misplaced bar there
 * would still be a valid text.
 */
#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vistrel::resources {
namespace {

// Portuguese letters are written as UTF-8 escapes so a wrongly encoded table fails.
struct KnownString {
    int id;
    const char* english;
    // Null where only the English text is pinned; the lookup test then skips the Portuguese
    // comparison.
    const char* portuguese;
};

const KnownString kKnownStrings[] = {
    {61219, "Allocating image ...", "Alocando imagem ..."},
    {61220, "Building octree ...", "Criando a octree ..."},
    {61221, "Raytracing ...", "Raytracing ..."},
    {61222, "Antialiasing ...", "Antialiasing ..."},
    {61223, "Render finished", "Renderiza\xC3\xA7\xC3\xA3o terminada"},
    {61230, "Cancel", "Cancelar"},
    {61231, "Close", "Fechar"},
    {61238, "Cancel raytrace ?", "Cancelar raytrace ?"},
    {61239, "3DP files (*.3dp)|*.3dp||", "arquivos 3DP (*.3dp)|*.3dp||"},
    {61240,
     "all images  (*.bmp;*.tga;*.wlm)|*.bmp;*.tga;*.wlm|BMP images (*.bmp)|*.bmp|"
     "imagens TGA (*.tga)|*.tga|WLM images (*.wlm)|*.wlm||",
     nullptr},
    {61241, "3DP files (*.3dp)|*.3dp|3DS files (*.3ds)|*.3ds||",
     "arquivos 3DP (*.3dp)|*.3dp|arquivos 3DS (*.3ds)|*.3ds||"},
    {61242, "Can not raytrace. Async file download not finished.",
     "Raytrace n\xC3\xA3o pode ser executado pois a leitura do arquivo n\xC3\xA3o foi conclu\xC3\xAD"
     "da."},
    {61245, "Error saving file. Access denied.", "Erro salvando arquivo. Acesso negado."},
};

TEST(StringTable, KnownNumbersHaveTheirTextsInBothLanguages) {
    for (const KnownString& known : kKnownStrings) {
        SCOPED_TRACE(known.id);
        EXPECT_EQ(LoadString(known.id, Language::English), known.english);
        if (known.portuguese != nullptr) {
            EXPECT_EQ(LoadString(known.id, Language::BrazilianPortuguese), known.portuguese);
        }
    }
}

TEST(StringTable, LookupFollowsTheCurrentLanguage) {
    // The setting stays until the next SetLanguage call, so the test sets each language before
    // reading and ends in English.
    SetLanguage(Language::BrazilianPortuguese);
    EXPECT_EQ(CurrentLanguage(), Language::BrazilianPortuguese);
    EXPECT_EQ(LoadString(ids::kButtonClose), "Fechar");
    SetLanguage(Language::English);
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(LoadString(ids::kButtonClose), "Close");
}

TEST(StringTable, UnknownNumbersGiveEmptyText) {
    // An unknown number is no error: zero, a negative number, and 61218, just below the lowest
    // number pinned above, all give empty text in either language.
    for (int id : {0, -1, 61218, 61999, 99999}) {
        EXPECT_EQ(LoadString(id, Language::English), "") << id;
        EXPECT_EQ(LoadString(id, Language::BrazilianPortuguese), "") << id;
    }
}

TEST(StringTable, NumbersAreUniqueAcrossBothTables) {
    // One set is shared by all the tables, so a number used again in another table is caught as
    // well as one repeated within a table.
    std::set<int> seen;
    for (auto table : {SystemStrings(), ViewerStrings(), DiagnosticStrings()}) {
        for (const StringEntry& entry : table) {
            EXPECT_TRUE(seen.insert(entry.id).second) << "duplicate string number " << entry.id;
        }
    }
}

TEST(StringTable, ViewerNumbersStartAt62000) {
    for (const StringEntry& entry : ViewerStrings()) EXPECT_GE(entry.id, 62000);
    for (const StringEntry& entry : SystemStrings()) EXPECT_LT(entry.id, 62000);
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 0x6, so two bytes.
        // A continuation byte in lead position, such as 0xA7, fits no pattern and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                : (lead >> 3) == 0x1E ? 4 : 0;
        // Refusing a sequence cut off by the end of the text also keeps text[i + k] below within
        // range.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

TEST(StringTable, EveryEntryHasBothTextsAsUtf8) {
    for (auto table : {SystemStrings(), ViewerStrings(), DiagnosticStrings()}) {
        for (const StringEntry& entry : table) {
            SCOPED_TRACE(entry.id);
            // These stop the test at a null, because the checks below would build a string_view
            // from it.
            ASSERT_NE(entry.english, nullptr);
            ASSERT_NE(entry.portuguese, nullptr);
            EXPECT_STRNE(entry.english, "");
            EXPECT_STRNE(entry.portuguese, "");
            EXPECT_TRUE(IsValidUtf8(entry.english));
            EXPECT_TRUE(IsValidUtf8(entry.portuguese));
        }
    }
}

// A file dialog filter is description|pattern pairs, each followed by a bar, the whole
// ended by a second bar; anything else shifts descriptions into patterns.
TEST(StringTable, FileFiltersAreWellFormedPairs) {
    for (int id : {ids::kFilterTga, ids::kFilter3ds, ids::kFilter3dp, ids::kFilterMapImages,
                   ids::kFilter3dpOr3ds}) {
        for (Language language : {Language::English, Language::BrazilianPortuguese}) {
            const std::string filter(LoadString(id, language));
            SCOPED_TRACE(filter);
            // Needed before the next line: on a shorter text size() - 2 would wrap round and
            // substr would throw.
            ASSERT_GE(filter.size(), 2u);
            ASSERT_EQ(filter.substr(filter.size() - 2), "||");
            std::vector<std::string> parts;
            std::size_t start = 0;
            // Stops at the final bar, which the check above guarantees is there, so find cannot
            // run off the end. For "a|*.b||" the bars are at 1, 5 and 6: the parts "a" and "*.b"
            // are taken, then start is 6 and the bar found is size() - 1.
            for (std::size_t bar; (bar = filter.find('|', start)) != filter.size() - 1;
                 start = bar + 1) {
                parts.push_back(filter.substr(start, bar - start));
            }
            // An odd count means a description without a pattern, or the reverse.
            EXPECT_EQ(parts.size() % 2, 0u);
            for (const std::string& part : parts) EXPECT_FALSE(part.empty());
        }
    }
}

} // namespace
} // namespace vistrel::resources
