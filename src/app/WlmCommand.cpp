// `vistrel wlm`: encodes common image files to WLM with our encoder, decodes WLM files to
// PNG, and lists a WLM file's header and levels. Image files are read and written by Qt.

#include "app/WlmCommand.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/TextureOps.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"

namespace vistrel {

namespace {

constexpr const char* kUsage =
    "usage: vistrel wlm encode IN OUT.wlm [--levels N] [--quant F] [--base WxH]\n"
    "       vistrel wlm decode IN.wlm OUT.png\n"
    "       vistrel wlm info IN.wlm\n"
    "  encode  IN is a PNG, JPEG, BMP or TGA image. --levels N: refinement levels (0..16,\n"
    "          default 4; 0 stores the image as its base alone). --base WxH: instead of\n"
    "          --levels, as few levels as bring the base within W x H. --quant F: growth of\n"
    "          the detail step towards the finest level (0..4096, default 8; 0 is finest).\n"
    "  decode  writes the decoded image (PNG, or any format Qt writes, by OUT's extension).\n"
    "  info    prints the header and each level's size, packed sizes and byte counts.\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "vistrel wlm: %s\n%s", message.c_str(), kUsage);
    return 2;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "vistrel wlm: %s\n", message.c_str());
    return 1;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A whole non-negative decimal number, or false.
bool ParseCount(const std::string& text, int32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

bool ParseSize(const std::string& text, int32_t& w, int32_t& h) {
    const size_t x = text.find('x');
    return x != std::string::npos && ParseCount(text.substr(0, x), w) && ParseCount(text.substr(x + 1), h) &&
           w > 0 && h > 0;
}

Texture TextureFromImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Texture texture;
    if (!Allocate(texture, rgb.width(), rgb.height())) return texture;
    for (int32_t y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3, texture.row(y));
    return texture;
}

int Encode(int argc, char** argv) {
    if (argc < 4) return UsageError("encode needs IN and OUT.wlm");
    const std::string in = argv[2], out = argv[3];
    WlmEncodeOptions options;
    bool levelsGiven = false;
    int32_t baseWidth = 0, baseHeight = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return UsageError(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--levels") {
            if (!ParseCount(value, options.levelCount) || options.levelCount > kWlmMaxLevelCount)
                return UsageError("--levels takes 0.." + std::to_string(kWlmMaxLevelCount) + ", not '" + value + "'");
            levelsGiven = true;
        } else if (flag == "--quant") {
            if (!ParseCount(value, options.quantFactor) || options.quantFactor > kWlmMaxQuantFactor)
                return UsageError("--quant takes 0.." + std::to_string(kWlmMaxQuantFactor) + ", not '" + value + "'");
        } else if (flag == "--base") {
            if (!ParseSize(value, baseWidth, baseHeight)) return UsageError("--base takes WxH, not '" + value + "'");
        } else {
            return UsageError("unknown option '" + flag + "'");
        }
    }
    if (levelsGiven && baseWidth > 0) return UsageError("give either --levels or --base, not both");

    QImage image;
    if (!image.load(QString::fromStdString(in))) return Failure(in + ": not an image Qt can read");
    const Texture texture = TextureFromImage(image);
    if (!texture.hasRows()) return Failure(in + ": cannot hold " + std::to_string(image.width()) + " x " +
                                           std::to_string(image.height()) + " pixels");
    if (baseWidth > 0) {
        options.levelCount = LevelCountForBase(texture.width, texture.height, baseWidth, baseHeight);
        if (options.levelCount < 0) return UsageError("--base " + std::to_string(baseWidth) + "x" +
                                                      std::to_string(baseHeight) + " needs too many levels");
    }
    std::string error;
    if (!WriteWlm(texture, out, options, error)) return Failure(in + ": " + error);
    return 0;
}

bool LoadWlm(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    if (!ReadFileBytes(path, bytes)) {
        error = path + ": cannot read the file";
        return false;
    }
    return true;
}

int Decode(int argc, char** argv) {
    if (argc != 4) return UsageError("decode needs IN.wlm and OUT.png");
    const std::string in = argv[2], out = argv[3];
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!LoadWlm(in, bytes, readError)) return Failure(readError);
    Texture texture;
    WlmError error;
    if (!DecodeWlm(bytes, texture, error)) return Failure(in + ": " + error.ToString());
    const QImage image(texture.pixels.data(), texture.width, texture.height, texture.width * 3,
                       QImage::Format_RGB888);
    if (!image.save(QString::fromStdString(out))) return Failure(out + ": cannot write the image");
    return 0;
}

int Info(int argc, char** argv) {
    if (argc != 3) return UsageError("info needs IN.wlm");
    const std::string in = argv[2];
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!LoadWlm(in, bytes, readError)) return Failure(readError);
    WlmByteSource source(bytes);
    WlmHeader header;
    WlmError error;
    if (!ReadWlmHeader(source, header, error)) return Failure(in + ": " + error.ToString());
    std::printf("%s: WLM %d x %d, base %d x %d, %d refinement levels, quant factor %d, %zu bytes\n", in.c_str(),
                header.width, header.height, header.baseWidth, header.baseHeight, header.levelCount,
                header.quantFactor, bytes.size());
    Texture texture;
    std::vector<WlmLevelRecord> records;
    const bool decoded = DecodeWlm(bytes, texture, error, &records);
    for (const WlmLevelRecord& r : records) {
        if (r.level == 0)
            std::printf("  level 0: %d x %d, coded block L=%d, record at byte %llu, %llu bytes\n", r.width, r.height,
                        r.lumaByteCount, static_cast<unsigned long long>(r.offset),
                        static_cast<unsigned long long>(r.byteCount));
        else
            std::printf("  level %d: %d x %d, packed luma %d chroma %d, coded L1=%d L2=%d, record at byte %llu, "
                        "%llu bytes\n",
                        r.level, r.width, r.height, r.lumaPackedSize, r.chromaPackedSize, r.lumaByteCount,
                        r.chromaByteCount, static_cast<unsigned long long>(r.offset),
                        static_cast<unsigned long long>(r.byteCount));
    }
    if (!decoded) return Failure(in + ": " + error.ToString());
    return 0;
}

} // namespace

int RunWlmCommand(int argc, char** argv) {
    if (argc < 2) return UsageError("missing subcommand");
    const std::string sub = argv[1];
    if (sub == "--help" || sub == "-h" || sub == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (sub == "encode") return Encode(argc, argv);
    if (sub == "decode") return Decode(argc, argv);
    if (sub == "info") return Info(argc, argv);
    return UsageError("unknown subcommand '" + sub + "'");
}

} // namespace vistrel
