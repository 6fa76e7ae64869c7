// `vistrel wlm`: encodes common image files to WLM with our encoder, decodes WLM files to
// PNG, and lists a WLM file's header and levels. Image files are read and written by Qt.

#include "app/WlmCommand.h"

#include "app/PictureFile.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "format3dp/FileStream.h"
#include "image/TextureOps.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

namespace vistrel {

namespace {

std::string Usage() { return std::string(resources::LoadString(kStringWlmUsage)); }

std::string Text(int stringId) { return std::string(resources::LoadString(stringId)); }

// The exit code is the return value, so a caller reports and leaves in one statement. The usage
// text follows the message here, while Failure prints the message alone.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "vistrel wlm: %s\n%s", message.c_str(), Usage().c_str());
    return 2;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "vistrel wlm: %s\n", message.c_str());
    return 1;
}

// The text of a codec problem in the user's language, its details filled in.
std::string ProblemText(WlmProblem problem, const std::vector<std::string>& details) {
    // The enumerator's number is added to the id of the first text, so the string table must hold
    // these texts in the order of WlmProblem. An enumerator put in the middle without its text
    // would shift the messages after it.
    return resources::FormatString(kStringWlmProblemFirst + static_cast<int>(problem), details);
}

// "IN: why (where, byte offset N)".
std::string Refusal(const std::string& path, const WlmError& error) {
    const std::string why = ProblemText(error.problem, error.details);
    const std::string offset = std::to_string(error.offset);
    // A negative level marks a problem met in the header, so that text names the byte offset but
    // no level.
    if (error.level < 0) return resources::FormatString(kStringWlmRefusedInHeader, {path, why, offset});
    return resources::FormatString(kStringWlmRefusedInLevel, {path, why, std::to_string(error.level), offset});
}

// A whole non-negative decimal number, or false.
bool ParseCount(const std::string& text, int32_t& value) {
    // Nine digits at most keep the number inside int32_t (999999999 is below 2147483647), so
    // neither strtol nor the cast can lose anything. Leading zeros count towards the nine. On
    // failure `value` keeps what it had.
    if (text.empty() || text.size() > 9) return false;
    // strtol alone would skip leading spaces, take a sign and stop quietly at the first letter, so
    // "12abc" would read as 12.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

bool ParseSize(const std::string& text, int32_t& w, int32_t& h) {
    // The text is split at the first 'x': "64x32" gives 64 and 32. "64x" fails on its empty second
    // half, and "64x32x8" fails because "32x8" is not all digits. `w` may already be set when the
    // result is false.
    const size_t x = text.find('x');
    return x != std::string::npos && ParseCount(text.substr(0, x), w) && ParseCount(text.substr(x + 1), h) &&
           w > 0 && h > 0;
}

Texture TextureFromImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Texture texture;
    // A texture without rows is how a failed allocation reaches Encode, which tests hasRows()
    // before using it.
    if (!Allocate(texture, rgb.width(), rgb.height())) return texture;
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes: five RGB pixels take 15 bytes but the line takes 16.
    for (int32_t y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3, texture.row(y));
    return texture;
}

// Whether any pixel is less than opaque: a WLM file keeps colour only.
bool HasTransparency(const QImage& image) {
    // This only asks whether the format can hold alpha, and spares the others the conversion. The
    // scan below is still needed, since an image with an alpha channel may be opaque throughout.
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return true;
    }
    return false;
}

// The two files come first, then pairs of flag and value. The options are checked before the image
// is loaded; only the level count for --base has to wait, because it depends on the image's size.
// When a flag is repeated, the last value holds.
int Encode(int argc, char** argv) {
    if (argc < 4) return UsageError(Text(kStringWlmEncodeNeedsFiles));
    const std::string in = argv[2], out = argv[3];
    WlmEncodeOptions options;
    bool levelsGiven = false;
    int32_t baseWidth = 0, baseHeight = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string flag = argv[i];
        // Every flag takes a value, so this test comes before the name is looked at: an unknown
        // flag at the very end is reported as lacking its value.
        if (i + 1 >= argc) return UsageError(resources::FormatString(kStringWlmNeedsValue, {flag}));
        const std::string value = argv[++i];
        if (flag == "--levels") {
            // ParseCount has already refused a sign, so only the upper limit is left to test, and
            // zero passes.
            if (!ParseCount(value, options.levelCount) || options.levelCount > kWlmMaxLevelCount)
                return UsageError(
                    resources::FormatString(kStringWlmBadLevels, {std::to_string(kWlmMaxLevelCount), value}));
            levelsGiven = true;
        } else if (flag == "--quant") {
            if (!ParseCount(value, options.quantFactor) || options.quantFactor > kWlmMaxQuantFactor)
                return UsageError(
                    resources::FormatString(kStringWlmBadQuant, {std::to_string(kWlmMaxQuantFactor), value}));
        } else if (flag == "--base") {
            if (!ParseSize(value, baseWidth, baseHeight))
                return UsageError(resources::FormatString(kStringWlmBadBase, {value}));
        } else {
            return UsageError(resources::FormatString(kStringWlmUnknownOption, {flag}));
        }
    }
    // A positive `baseWidth` means --base was given, since ParseSize accepts positive sizes only.
    // Both flags set the level count, so they cannot be combined.
    if (levelsGiven && baseWidth > 0) return UsageError(Text(kStringWlmLevelsOrBase));

    QImage image;
    if (!image.load(QString::fromStdString(in))) return Failure(resources::FormatString(kStringWlmNotAnImage, {in}));
    // This is a warning: encoding goes on, and the exit code can still be 0.
    if (HasTransparency(image)) std::fprintf(stderr, "vistrel wlm: %s\n", resources::FormatString(kStringWlmAlphaDropped, {in}).c_str());
    const Texture texture = TextureFromImage(image);
    if (!texture.hasRows())
        return Failure(resources::FormatString(kStringWlmCannotHold,
                                               {in, std::to_string(image.width()), std::to_string(image.height())}));
    if (baseWidth > 0) {
        // A negative count is a refusal and must not reach WriteWlm as an option.
        options.levelCount = LevelCountForBase(texture.width, texture.height, baseWidth, baseHeight);
        if (options.levelCount < 0)
            return UsageError(resources::FormatString(kStringWlmBaseTooManyLevels,
                                                      {std::to_string(baseWidth), std::to_string(baseHeight)}));
    }
    WlmEncodeError error;
    if (!WriteWlm(texture, out, options, error)) return Failure(in + ": " + ProblemText(error.problem, error.details));
    return 0;
}

bool LoadWlm(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    if (!ReadWholeFile(path, bytes)) {
        error = resources::FormatString(kStringWlmCannotRead, {path});
        return false;
    }
    return true;
}

int Decode(int argc, char** argv) {
    if (argc != 4) return UsageError(Text(kStringWlmDecodeNeedsFiles));
    const std::string in = argv[2], out = argv[3];
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!LoadWlm(in, bytes, readError)) return Failure(readError);
    Texture texture;
    WlmError error;
    if (!DecodeWlm(bytes, texture, error)) return Failure(Refusal(in, error));
    // The QImage uses the texture's pixels without copying them, so `texture` must outlive it. The
    // row length is passed because the rows are packed: at width 5 they are 15 bytes apart, where
    // QImage would otherwise assume 16.
    const QImage image(texture.pixels.data(), texture.width, texture.height, texture.width * 3,
                       QImage::Format_RGB888);
    if (!SavePicture(image, out)) return Failure(resources::FormatString(kStringWlmCannotWriteImage, {out}));
    return 0;
}

int Info(int argc, char** argv) {
    if (argc != 3) return UsageError(Text(kStringWlmInfoNeedsFile));
    const std::string in = argv[2];
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!LoadWlm(in, bytes, readError)) return Failure(readError);
    WlmByteSource source(bytes);
    WlmHeader header;
    WlmError error;
    // The header is read by itself first, so its line is printed even when DecodeWlm then refuses
    // a level.
    if (!ReadWlmHeader(source, header, error)) return Failure(Refusal(in, error));
    using std::to_string;
    std::printf("%s\n", resources::FormatString(kStringWlmInfoHeader,
                                                {in, to_string(header.width), to_string(header.height),
                                                 to_string(header.baseWidth), to_string(header.baseHeight),
                                                 to_string(header.levelCount), to_string(header.quantFactor),
                                                 to_string(bytes.size())})
                             .c_str());
    Texture texture;
    std::vector<WlmLevelRecord> records;
    // The result is kept and tested only after the loop, so a file that fails partway still lists
    // the levels recorded for it before the refusal is printed and 1 returned.
    const bool decoded = DecodeWlm(bytes, texture, error, &records);
    for (const WlmLevelRecord& r : records) {
        const std::string line =
            r.level == 0
                ? resources::FormatString(kStringWlmInfoBaseLevel, {to_string(r.width), to_string(r.height),
                                                                     to_string(r.lumaByteCount), to_string(r.offset),
                                                                     to_string(r.byteCount)})
                : resources::FormatString(kStringWlmInfoLevel,
                                          {to_string(r.level), to_string(r.width), to_string(r.height),
                                           to_string(r.lumaPackedSize), to_string(r.chromaPackedSize),
                                           to_string(r.lumaByteCount), to_string(r.chromaByteCount),
                                           to_string(r.offset), to_string(r.byteCount)});
        std::printf("  %s\n", line.c_str());
    }
    if (!decoded) return Failure(Refusal(in, error));
    return 0;
}

} // namespace

// The subcommands get the whole argv, which is why their own arguments start at argv[2].
int RunWlmCommand(int argc, char** argv) {
    if (argc < 2) return UsageError(Text(kStringWlmMissingSubcommand));
    const std::string sub = argv[1];
    if (sub == "--help" || sub == "-h" || sub == "help") {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    // "--help" anywhere after the subcommand wins over running it, even where a file name or a
    // value was expected. "-h" counts only in the subcommand's place.
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(Usage().c_str(), stdout);
            return 0;
        }
    if (sub == "encode") return Encode(argc, argv);
    if (sub == "decode") return Decode(argc, argv);
    if (sub == "info") return Info(argc, argv);
    return UsageError(resources::FormatString(kStringWlmUnknownSubcommand, {sub}));
}

} // namespace vistrel
