// WLM benchmarks.
//  1. Decode speed in megapixels per second: a 1024 x 1024 photo-like picture with 4
//     levels, beside OpenJPEG's opj_decompress (one thread) on the same picture as a
//     lossless 5/3 JPEG 2000 file, in the same run, printed as a ratio. The peer's time is
//     a whole process (start-up, reading the file, writing a PPM), so it flatters us a
//     little on small pictures; at 1 megapixel start-up is a few milliseconds.
//  2. Rate/distortion: PSNR against bits per pixel for three pictures at --levels 0 and at
//     three --quant settings (4 levels), beside JPEG from Qt at the same file size.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchImages.h"
#include "WlmTestImages.h"
#include "image/TextureOps.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"

namespace vistrel::bench {
namespace {

constexpr int32_t kSide = 1024;

// Encodes the picture on the first call and keeps the bytes in a function-local static, so later
// calls return the same file without encoding it again.
const std::vector<uint8_t>& DecodeInput() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> bytes;
        std::string error;
        WlmEncodeOptions options;
        options.levelCount = 4;
        options.quantFactor = 8;
        EncodeWlm(PhotoLike(kSide, kSide), options, bytes, error);
        return bytes;
    }();
    return file;
}

// The input is fetched before the loop, so building it is not timed. Each iteration starts from an
// empty texture, so none reuses the pixels of the one before.
void BM_WlmDecode1024(benchmark::State& state) {
    const std::vector<uint8_t>& file = DecodeInput();
    for (auto _ : state) {
        Texture texture;
        WlmError error;
        if (!DecodeWlm(file, texture, error)) state.SkipWithError(error.ToString().c_str());
        // Makes the pixels count as used, so the compiler cannot drop the decode as dead work.
        benchmark::DoNotOptimize(texture.pixels.data());
    }
    // kIsRate divides the total by the measured time: 100 iterations in 2 seconds are 104.8576
    // megapixels / 2, about 52.4 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(kSide) * kSide / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WlmDecode1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Takes the fastest run, since other activity on the machine can only add time: 12, 10 and 11 ms
// give 0.010. A run that returns false ends the series with -1, which no real timing can give.
template <typename F>
double BestSeconds(int runs, F run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The row length is passed because QImage otherwise expects rows padded to 4 bytes, while these
// are packed: 5 pixels take 15 bytes, not 16. This constructor only borrows the pixels, so copy()
// is what lets the result outlive the texture.
QImage ToQImage(const Texture& t) {
    return QImage(t.pixels.data(), t.width, t.height, t.width * 3, QImage::Format_RGB888).copy();
}

Texture FromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Texture t;
    Allocate(t, rgb.width(), rgb.height());
    // Copies row by row because QImage may pad its rows, which a single block copy would carry
    // into the pixels.
    for (int y = 0; y < rgb.height(); ++y) std::copy_n(rgb.constScanLine(y), size_t(rgb.width()) * 3, t.row(y));
    return t;
}

void CompareWithOpenJpeg() {
    // If a filter skipped the benchmark, the first of these runs also builds the input; the best
    // of five leaves that out.
    const double ours = BestSeconds(5, [] {
        Texture t;
        WlmError e;
        return DecodeWlm(DecodeInput(), t, e);
    });
    const double megapixels = double(kSide) * kSide / 1e6;
    std::printf("\nWLM decode, %dx%d, 4 levels, %zu bytes: %.1f ms, %.1f MP/s\n", kSide, kSide, DecodeInput().size(),
                ours * 1e3, megapixels / ours);

    const std::string dir = "/tmp/vistrel_wlm_bench";
    std::system(("mkdir -p " + dir).c_str());
    ToQImage(PhotoLike(kSide, kSide)).save(QString::fromStdString(dir + "/photo.ppm"));
    if (std::system(("opj_compress -i " + dir + "/photo.ppm -o " + dir + "/photo.j2k > /dev/null 2>&1").c_str()) != 0) {
        std::printf("OpenJPEG: opj_compress not available (Debian package libopenjp2-tools); no ratio\n");
        return;
    }
    const std::string decode = "opj_decompress -threads 1 -i " + dir + "/photo.j2k -o " + dir + "/back.ppm > /dev/null 2>&1";
    const double peer = BestSeconds(5, [&] { return std::system(decode.c_str()) == 0; });
    if (peer < 0) {
        std::printf("OpenJPEG: opj_decompress failed; no ratio\n");
        return;
    }
    // Opening at the end makes tellg() return the file's size.
    std::ifstream j2k(dir + "/photo.j2k", std::ios::binary | std::ios::ate);
    std::printf("OpenJPEG lossless 5/3, 1 thread, %lld bytes: %.1f ms, %.1f MP/s\n",
                static_cast<long long>(j2k.tellg()), peer * 1e3, megapixels / peer);
    // Their time over ours, so a value above 1 means WLM is faster: 60 ms against 20 ms prints
    // 3.00x.
    std::printf("ratio WLM / OpenJPEG: %.2fx\n", peer / ours);
}

struct RatePoint {
    double bitsPerPixel, psnr;
};

// Tries the qualities upwards and keeps the last one that fits, which relies on the size growing
// with quality. With a target of 20000 bytes, 19800 at quality 40 and 20300 at 41, it reports
// quality 40.
RatePoint JpegAtSize(const Texture& image, size_t targetBytes) {
    const QImage q = ToQImage(image);
    RatePoint best{0, 0};
    size_t bestSize = 0;
    for (int quality = 1; quality <= 100; ++quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        q.save(&buffer, "JPEG", quality);
        const size_t size = size_t(bytes.size());
        // bestSize is still 0 on the first pass, so quality 1 is measured even when it is too
        // large and the row always has a JPEG to show.
        if (size > targetBytes && bestSize != 0) break;
        QImage back;
        back.loadFromData(bytes, "JPEG");
        bestSize = size;
        best = {8.0 * double(size) / (double(image.width) * image.height), test::Psnr(image, FromQImage(back))};
        if (size > targetBytes) break; // even quality 1 is larger: report it
    }
    return best;
}

void RateDistortion() {
    struct Named {
        const char* name;
        Texture image;
    };
    const Named images[] = {{"photo-like", PhotoLike(512, 512)}, {"texture-like", TextureLike(512, 512)},
                            {"flat", test::FlatImage(512, 512, 90, 140, 200)}};
    struct Setting {
        const char* name;
        int32_t levels, quant;
    };
    const Setting settings[] = {{"--levels 0", 0, 0}, {"--quant 0", 4, 0}, {"--quant 16", 4, 16}, {"--quant 64", 4, 64}};
    std::printf("\nRate/distortion, 512x512 (PSNR over R, G, B; JPEG from Qt at the largest quality not above WLM's size)\n");
    std::printf("%-13s %-11s %9s %9s %11s %11s\n", "image", "setting", "WLM bpp", "WLM dB", "JPEG bpp", "JPEG dB");
    for (const Named& n : images)
        for (const Setting& s : settings) {
            WlmEncodeOptions options;
            options.levelCount = s.levels;
            options.quantFactor = s.quant;
            std::vector<uint8_t> file;
            std::string error;
            Texture decoded;
            WlmError decodeError;
            if (!EncodeWlm(n.image, options, file, error) || !DecodeWlm(file, decoded, decodeError)) {
                std::printf("%-13s %-11s failed\n", n.name, s.name);
                continue;
            }
            // The pixel count is written out here, so it must change together with the picture
            // sizes above. 32768 bytes give exactly 1 bit per pixel.
            const double bpp = 8.0 * double(file.size()) / (512.0 * 512.0);
            const RatePoint jpeg = JpegAtSize(n.image, file.size());
            std::printf("%-13s %-11s %9.3f %9.2f %11.3f %11.2f\n", n.name, s.name, bpp, test::Psnr(n.image, decoded),
                        jpeg.bitsPerPixel, jpeg.psnr);
        }
}

} // namespace
} // namespace vistrel::bench

// Initialize takes the library's own flags out of argv. A benchmark filter affects only the
// registered benchmark; the two comparisons run every time.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    vistrel::bench::CompareWithOpenJpeg();
    vistrel::bench::RateDistortion();
    benchmark::Shutdown();
    return 0;
}
