// The Materials dialog's numbers: what "%f" and "%i" read from a field, how values are
// shown, that neither depends on the process's numeric locale, and the swatch bytes.

#include "materials/MaterialNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <unistd.h>

namespace vistrel::testing {
namespace {

TEST(MaterialNumbers, DecimalFieldsReadLikePercentF) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    for (const Case& c : {Case{"0.3", 0.3f}, Case{"2", 2.0f}, Case{"  1.5", 1.5f}, Case{"+1.5", 1.5f},
                          Case{"-0.5", -0.5f}, Case{".5", 0.5f}, Case{"1e2", 100.0f}, Case{"0.3abc", 0.3f},
                          Case{"0,3", 0.0f}, // a comma ends the number: "%f" reads 0
                          Case{"abc", std::nullopt}, Case{"", std::nullopt}, Case{"  ", std::nullopt},
                          Case{"-", std::nullopt}, Case{"+-1", std::nullopt},
                          // No float holds these finitely; a material gets no NaN or infinity.
                          Case{"inf", std::nullopt}, Case{"nan", std::nullopt}, Case{"1e99", std::nullopt}}) {
        EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(MaterialNumbers, AmountFieldsReadWholeNumbersInBaseTen) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    for (const Case& c : {Case{"50", 50}, Case{"050", 50}, Case{"08", 8}, Case{" -7", -7}, Case{"+3", 3},
                          Case{"12abc", 12}, Case{"2.9", 2}, Case{"x", std::nullopt}, Case{"", std::nullopt},
                          Case{"99999999999", std::nullopt}}) {
        EXPECT_EQ(ReadWholeNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(MaterialNumbers, ValuesAreShownWithTwoDecimals) {
    EXPECT_EQ(FormatDecimal(0.3f), "0.30");
    EXPECT_EQ(FormatDecimal(1.0f - 0.7f), "0.30");
    EXPECT_EQ(FormatDecimal(2.0f), "2.00");
    EXPECT_EQ(FormatDecimal(-0.5f), "-0.50");
    EXPECT_EQ(FormatDecimal(12.345f), "12.35");
    EXPECT_EQ(FormatDecimal(1234567.0f), "1234567.00");
    EXPECT_EQ(FormatWholeNumber(-40), "-40");
}

// Qt sets the process's locale from the user's; in Portuguese that makes "%f" read and
// write a comma. The dialog's numbers must not follow it.
TEST(MaterialNumbers, ThePortugueseNumericLocaleChangesNothing) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") != nullptr;
    std::filesystem::path built;
    if (!switched) {
        // Compile the locale for this test when the machine has its sources.
        built = std::filesystem::temp_directory_path() / ("vistrel-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(built);
        const std::string command = "localedef -i pt_BR -f UTF-8 '" + (built / "pt_BR.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", built.c_str(), 1);
            switched = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") != nullptr;
        }
    }
    if (switched) {
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ","); // the locale really is in force
        EXPECT_EQ(ReadDecimal("0.3"), 0.3f);
        EXPECT_EQ(ReadDecimal("0,3"), 0.0f);
        EXPECT_EQ(FormatDecimal(0.3f), "0.30");
        EXPECT_EQ(FormatDecimal(2.5f), "2.50");
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    ::unsetenv("LOCPATH");
    if (!built.empty()) std::filesystem::remove_all(built);
    if (!switched) GTEST_SKIP() << "no pt_BR locale here, and none could be compiled";
}

TEST(MaterialNumbers, SwatchBytesTruncateAndStayInRange) {
    struct Case {
        float component;
        uint8_t byte;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 127}, Case{0.999f, 254},
                          // Colours from files may lie outside 0..1: the nearest a swatch shows.
                          Case{1.5f, 255}, Case{-0.2f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                          Case{std::numeric_limits<float>::infinity(), 255}}) {
        EXPECT_EQ(ColourByte(c.component), c.byte) << c.component;
    }
    // A colour the picker confirmed shows again as the same bytes.
    for (int byte = 0; byte < 256; ++byte) {
        float rgba[4] = {0, 0, 0, 0.25f};
        StoreSwatchColour(Rgb8{static_cast<uint8_t>(byte), 0, static_cast<uint8_t>(255 - byte)}, rgba);
        EXPECT_EQ(SwatchColour(rgba), (Rgb8{static_cast<uint8_t>(byte), 0, static_cast<uint8_t>(255 - byte)}));
        EXPECT_EQ(rgba[3], 0.25f); // the fourth component is left alone
    }
}

} // namespace
} // namespace vistrel::testing
