// WLM benchmarks.
//  1. Decode speed in megapixels per second: a 1024 x 1024 photo-like picture with 4
//     levels, beside OpenJPEG's decoder (libopenjp2 in process, one thread) on the same
//     picture as a lossy JPEG 2000 file of the same size, with the PSNR of each, the two
//     taking turns, printed as a ratio of the medians.
//  2. Rate/distortion: PSNR against bits per pixel for three pictures at --levels 0 and at
//     three --quant settings (4 levels), beside JPEG from Qt at the same file size.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchImages.h"
#include "OpenJpegDecode.h"
#include "WlmTestImages.h"
#include "image/TextureOps.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"

namespace vistrel::bench {
namespace {

constexpr int32_t kSide = 1024;

// Encoded once, on the first call, and kept for the rest of the run. The benchmark fetches it
// before its loop, so encoding is not part of the measured time.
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

void BM_WlmDecode1024(benchmark::State& state) {
    const std::vector<uint8_t>& file = DecodeInput();
    for (auto _ : state) {
        // Built anew in each iteration, so the time includes allocating the picture, as it would
        // for a texture loaded once.
        Texture texture;
        WlmError error;
        if (!DecodeWlm(file, texture, error)) state.SkipWithError(error.ToString().c_str());
        benchmark::DoNotOptimize(texture.pixels.data());
    }
    // Total megapixels over all iterations, which kIsRate divides by the elapsed time. One picture
    // is about 1.05 MP, so 10 ms per decode reads as about 105 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(kSide) * kSide / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WlmDecode1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The row length is passed because Qt would otherwise assume rows padded to four bytes: 16 instead
// of 15 for a width of 5. The wrapped QImage only borrows the texture's pixels, and copy() gives
// the result its own.
QImage ToQImage(const Texture& t) {
    return QImage(t.pixels.data(), t.width, t.height, t.width * 3, QImage::Format_RGB888).copy();
}

Texture FromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Texture t;
    Allocate(t, rgb.width(), rgb.height());
    // Goes row by row because Qt may pad its scan lines, while the copy takes just the width * 3
    // bytes of picture data.
    for (int y = 0; y < rgb.height(); ++y) std::copy_n(rgb.constScanLine(y), size_t(rgb.width()) * 3, t.row(y));
    return t;
}

// A file that cannot be opened gives an empty vector, which the decoder is then left to refuse.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Median of the times, with the least and the most.
struct Times {
    // In the order measured. Median, Min and Max need at least one entry.
    std::vector<double> seconds;
    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        // Eleven times give index 5, the sixth in order. An even count would give the upper of the
        // middle two.
        return sorted[sorted.size() / 2];
    }
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Max() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

// Stores a time only when the run succeeds. Whatever the callable creates is destroyed before the
// clock is read again, so freeing the decoded picture counts for both decoders alike.
template <typename F>
bool TimeOnce(Times& times, F run) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) return false;
    times.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

// Both decoders in process, one thread each, from bytes in memory to 8-bit RGB, at equal
// file size: WLM at a quantisation, JPEG 2000 (irreversible 9/7, opj_compress -r) at the
// ratio that gives the same bytes. The two take turns, eleven times each.
void CompareWithOpenJpeg() {
    constexpr int kTurns = 11;
    const Texture photo = PhotoLike(kSide, kSide);
    const double megapixels = double(kSide) * kSide / 1e6;
    // The process id keeps runs at the same time out of each other's files.
    const std::string dir = "/tmp/vistrel_wlm_bench." + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // The uncompressed source for opj_compress, written once and read again for each quantisation.
    ToQImage(photo).save(QString::fromStdString(dir + "/photo.ppm"));
    std::printf("\nDecode at equal file size, %dx%d photo-like, in process, one thread each, %d interleaved turns "
                "(min / median / max ms)\n",
                kSide, kSide, kTurns);
    for (const int32_t quant : {4, 8, 16, 32}) {
        WlmEncodeOptions options;
        options.levelCount = 4;
        options.quantFactor = quant;
        std::vector<uint8_t> wlm;
        std::string error;
        Texture decoded;
        WlmError decodeError;
        // This untimed decode supplies the picture for the PSNR column. A failure skips just this
        // quantisation.
        if (!EncodeWlm(photo, options, wlm, error) || !DecodeWlm(wlm, decoded, decodeError)) {
            std::printf("WLM --quant %d: encoding failed\n", quant);
            continue;
        }
        // opj_compress takes its rate as raw size over compressed size. The raw picture is
        // 3,145,728 bytes, so a WLM file of 314,573 bytes asks for a ratio of about 10. The option
        // -I selects the irreversible transform.
        const double rawBytes = double(kSide) * kSide * 3;
        const std::string j2kPath = dir + "/photo.j2k";
        const std::string compress = "opj_compress -I -r " + std::to_string(rawBytes / double(wlm.size())) + " -i " +
                                     dir + "/photo.ppm -o " + j2kPath + " > /dev/null 2>&1";
        // A missing tool shows up as a non-zero status from the shell. Later quantisations would
        // need the same tool, so the loop ends here.
        if (std::system(compress.c_str()) != 0) {
            std::printf("OpenJPEG: opj_compress not available (Debian package libopenjp2-tools); no ratio\n");
            break;
        }
        const std::vector<uint8_t> j2k = ReadFile(j2kPath);
        Texture peerDecoded;
        if (!DecodeJpeg2000(j2k, peerDecoded)) {
            std::printf("OpenJPEG: the decoder refused its own file\n");
            break;
        }
        // Fresh for each quantisation, so medians do not mix settings.
        Times ours, peer;
        for (int turn = 0; turn < kTurns; ++turn) {
            auto wlmTurn = [&] {
                return TimeOnce(ours, [&] {
                    Texture t;
                    WlmError e;
                    return DecodeWlm(wlm, t, e);
                });
            };
            auto j2kTurn = [&] {
                return TimeOnce(peer, [&] {
                    Texture t;
                    return DecodeJpeg2000(j2k, t);
                });
            };
            // WLM goes first on even turns and JPEG 2000 on odd ones, so neither always runs on
            // the caches the other left behind, and slow drift in machine speed falls on both.
            if (turn % 2 == 0 ? !(wlmTurn() && j2kTurn()) : !(j2kTurn() && wlmTurn())) return;
        }
        // Times are kept in seconds and printed in milliseconds. The speed ratio on the second
        // line is OpenJPEG's median over WLM's: 30 ms against 10 ms prints 3.00x, so above 1 means
        // WLM is faster.
        std::printf("  WLM --quant %-2d  %7zu bytes, %5.2f dB: %6.1f / %6.1f / %6.1f ms (%.1f MP/s)\n", quant, wlm.size(),
                    test::Psnr(photo, decoded), ours.Min() * 1e3, ours.Median() * 1e3, ours.Max() * 1e3,
                    megapixels / ours.Median());
        std::printf("  JPEG 2000 9/7   %7zu bytes, %5.2f dB: %6.1f / %6.1f / %6.1f ms (%.1f MP/s); WLM / OpenJPEG "
                    "speed %.2fx (medians)\n",
                    j2k.size(), test::Psnr(photo, peerDecoded), peer.Min() * 1e3, peer.Median() * 1e3,
                    peer.Max() * 1e3, megapixels / peer.Median(), peer.Median() / ours.Median());
    }
    std::filesystem::remove_all(dir);
}

struct RatePoint {
    double bitsPerPixel, psnr;
};

// Tries qualities upward from 1 and returns the last point before the size first exceeds the
// target, taking sizes to grow with quality. For a target of 20,000 bytes, with 18,000 at quality
// 40 and 20,500 at 41, it reports quality 40. If quality 100 still fits, that is the result.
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
        // A bestSize of 0 marks the first pass, which must go on to record a point even when it is
        // too large.
        if (size > targetBytes && bestSize != 0) break;
        QImage back;
        back.loadFromData(bytes, "JPEG");
        bestSize = size;
        // Bits per pixel, not per channel: 32,768 bytes for 512 x 512 pixels make 1.0. The PSNR
        // comes from decoding the JPEG again and comparing it with the source.
        best = {8.0 * double(size) / (double(image.width) * image.height), test::Psnr(image, FromQImage(back))};
        if (size > targetBytes) break; // even quality 1 is larger: report it
    }
    return best;
}

// Prints one row for each pairing of picture and setting, twelve in all. The pictures are
// generated once and shared by the four settings.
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
    // The label is only printed; the numbers after it, levels and then quant, drive the encoder.
    // Change the two together.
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
            // The 512s repeat the size the pictures are generated with above and must follow it.
            const double bpp = 8.0 * double(file.size()) / (512.0 * 512.0);
            // The target is this row's own WLM size, so each JPEG figure belongs to the setting
            // beside it.
            const RatePoint jpeg = JpegAtSize(n.image, file.size());
            std::printf("%-13s %-11s %9.3f %9.2f %11.3f %11.2f\n", n.name, s.name, bpp, test::Psnr(n.image, decoded),
                        jpeg.bitsPerPixel, jpeg.psnr);
        }
}

} // namespace
} // namespace vistrel::bench

// Written out instead of BENCHMARK_MAIN because the two comparisons print their own tables and are
// not registered benchmarks. They run after the registered ones, whatever filter is given on the
// command line. Initialize comes first, as it takes the library's own flags out of argv.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    vistrel::bench::CompareWithOpenJpeg();
    vistrel::bench::RateDistortion();
    benchmark::Shutdown();
    return 0;
}
