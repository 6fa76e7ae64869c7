#include "authoring/IsolatedConversion.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VISTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VISTREL_SANITIZED 1
#endif
#endif

namespace vistrel {
namespace {

// What the child sends, one message after another: a kind byte, then its payload.
constexpr uint8_t kProgressMessage = 'p'; // a double
constexpr uint8_t kResultMessage = 'r';   // a length (uint64), then the encoded outcome
constexpr uint8_t kOutOfMemoryMessage = 'm';

// ---- Encoding the outcome (little-endian lengths, as the host writes them) ----

class Encoder {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    void U64(uint64_t value) { Bytes(&value, sizeof value); }
    void I64(int64_t value) { Bytes(&value, sizeof value); }
    void Blob(std::span<const uint8_t> bytes) {
        U64(bytes.size());
        Bytes(bytes.data(), bytes.size());
    }
    void Text(const std::string& text) { Blob({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
    void Report(const AuthoringReport& report) {
        U64(static_cast<uint64_t>(report.problem));
        U64(report.details.size());
        for (const std::string& detail : report.details) Text(detail);
    }
    void Reports(const std::vector<AuthoringReport>& reports) {
        U64(reports.size());
        for (const AuthoringReport& report : reports) Report(report);
    }
    std::vector<uint8_t> out;
};

class Decoder {
public:
    explicit Decoder(std::span<const uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    uint64_t U64() {
        uint64_t value = 0;
        Take(&value, sizeof value);
        return value;
    }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    std::vector<uint8_t> Blob() {
        const uint64_t size = U64();
        if (size > in_.size() - at_) ok_ = false;
        if (!ok_) return {};
        std::vector<uint8_t> bytes(in_.begin() + static_cast<long>(at_), in_.begin() + static_cast<long>(at_ + size));
        at_ += size;
        return bytes;
    }
    std::string Text() {
        const std::vector<uint8_t> bytes = Blob();
        return std::string(bytes.begin(), bytes.end());
    }
    AuthoringReport Report() {
        AuthoringReport report;
        report.problem = static_cast<AuthoringProblem>(U64());
        const uint64_t count = U64();
        for (uint64_t i = 0; ok_ && i < count; ++i) report.details.push_back(Text());
        return report;
    }
    std::vector<AuthoringReport> Reports() {
        std::vector<AuthoringReport> reports;
        const uint64_t count = U64();
        for (uint64_t i = 0; ok_ && i < count; ++i) reports.push_back(Report());
        return reports;
    }

private:
    void Take(void* out, size_t size) {
        if (!ok_ || size > in_.size() - at_) {
            ok_ = false;
            return;
        }
        std::memcpy(out, in_.data() + at_, size);
        at_ += size;
    }
    std::span<const uint8_t> in_;
    size_t at_ = 0;
    bool ok_ = true;
};

std::vector<uint8_t> EncodeOutcome(bool converted, const ConversionResult& result, const AuthoringReport& error) {
    Encoder encoder;
    encoder.U64(converted ? 1 : 0);
    if (!converted) {
        encoder.Report(error);
        return std::move(encoder.out);
    }
    encoder.Blob(result.scene);
    encoder.U64(result.textures.size());
    for (const BakedTexture& texture : result.textures) {
        encoder.Text(texture.name);
        encoder.Blob(texture.wlm);
    }
    encoder.Reports(result.warnings);
    encoder.Reports(result.notes);
    encoder.I64(result.objectCount);
    encoder.I64(result.inputFaces);
    encoder.I64(result.baseFaces);
    encoder.I64(result.splitCount);
    return std::move(encoder.out);
}

bool DecodeOutcome(std::span<const uint8_t> bytes, ConversionResult& result, AuthoringReport& error) {
    Decoder decoder(bytes);
    const bool converted = decoder.U64() == 1;
    if (!converted) {
        error = decoder.Report();
        return false;
    }
    result.scene = decoder.Blob();
    const uint64_t textureCount = decoder.U64();
    for (uint64_t i = 0; decoder.ok() && i < textureCount; ++i) {
        BakedTexture texture;
        texture.name = decoder.Text();
        texture.wlm = decoder.Blob();
        result.textures.push_back(std::move(texture));
    }
    result.warnings = decoder.Reports();
    result.notes = decoder.Reports();
    result.objectCount = static_cast<int32_t>(decoder.I64());
    result.inputFaces = decoder.I64();
    result.baseFaces = decoder.I64();
    result.splitCount = decoder.I64();
    return decoder.ok();
}

// ---- The pipe ----

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads exactly `size` bytes; false at the end of the pipe, on an error, or when
// `cancel` turns true (checked every tenth of a second while nothing arrives).
bool ReadAll(int fd, void* data, size_t size, const std::atomic<bool>* cancel) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        if (cancel != nullptr) {
            if (cancel->load()) return false;
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 0) continue;
        }
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

std::string MiB(uint64_t bytes) { return std::to_string(bytes >> 20); }

// The address space this process has mapped already (a child inherits its parent's).
uint64_t MappedBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

[[noreturn]] void RunChild(int fd, const std::string& inputPath, const ConversionSettings& settings, uint64_t budgetBytes) {
#ifndef VISTREL_SANITIZED
    const uint64_t limitBytes = MappedBytes() + budgetBytes;
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
    int lastPermille = -1;
    const ProgressCallback report = [&](double fraction) {
        const int permille = static_cast<int>(fraction * 1000.0);
        if (permille == lastPermille) return;
        lastPermille = permille;
        uint8_t message[1 + sizeof(double)] = {kProgressMessage};
        std::memcpy(message + 1, &fraction, sizeof fraction);
        WriteAll(fd, message, sizeof message);
    };
    try {
        ConversionResult result;
        AuthoringReport error;
        const bool converted = ConvertModel(inputPath, settings, report, result, error);
        // Assimp turns an allocation that failed into its error text.
        if (!converted && error.problem == AuthoringProblem::MeshFileRefused && error.details.size() > 1 &&
            error.details[1].find("bad_alloc") != std::string::npos)
            error = {AuthoringProblem::ImportOverBudget, {inputPath, MiB(budgetBytes)}};
        const std::vector<uint8_t> outcome = EncodeOutcome(converted, result, error);
        const uint64_t size = outcome.size();
        const bool sent = WriteAll(fd, &kResultMessage, 1) && WriteAll(fd, &size, sizeof size) &&
                          WriteAll(fd, outcome.data(), outcome.size());
        ::_exit(sent ? 0 : 1);
    } catch (const std::bad_alloc&) {
        WriteAll(fd, &kOutOfMemoryMessage, 1);
        ::_exit(1);
    } catch (...) {
        ::_exit(1);
    }
}

} // namespace

uint64_t ConversionBudgetBytes(const std::string& inputPath) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(inputPath, error);
    const uint64_t fileBytes = error ? 0 : static_cast<uint64_t>(size);
    return (uint64_t{2} << 30) + std::min<uint64_t>(fileBytes, uint64_t{1} << 40) * 64;
}

bool ConvertModelIsolated(const std::string& inputPath, const ConversionSettings& settings,
                          const ProgressCallback& progress, ConversionResult& result, AuthoringReport& error,
                          uint64_t budgetBytes, const std::atomic<bool>* cancel) {
    result = ConversionResult{};
    int fds[2];
    if (::pipe(fds) != 0) return ConvertModel(inputPath, settings, progress, result, error);
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return ConvertModel(inputPath, settings, progress, result, error);
    }
    if (child == 0) {
        ::close(fds[0]);
        RunChild(fds[1], inputPath, settings, budgetBytes);
    }
    ::close(fds[1]);

    bool converted = false, decided = false, outOfMemory = false;
    const auto receive = [&](void* data, size_t size) { return ReadAll(fds[0], data, size, cancel); };
    for (uint8_t kind = 0; !decided && receive(&kind, 1);) {
        if (kind == kProgressMessage) {
            double fraction = 0;
            if (!receive(&fraction, sizeof fraction)) break;
            if (progress) progress(fraction);
        } else if (kind == kResultMessage) {
            uint64_t size = 0;
            std::vector<uint8_t> outcome;
            if (!receive(&size, sizeof size) || size > (uint64_t{1} << 40)) break;
            try {
                outcome.resize(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                break;
            }
            if (!receive(outcome.data(), outcome.size())) break;
            converted = DecodeOutcome(outcome, result, error);
            decided = true;
        } else {
            outOfMemory = kind == kOutOfMemoryMessage;
            break;
        }
    }
    ::close(fds[0]);
    if (cancel != nullptr && cancel->load()) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (decided) return converted;
    result = ConversionResult{};
    if (outOfMemory || !WIFSIGNALED(status))
        error = {AuthoringProblem::ImportOverBudget, {inputPath, MiB(budgetBytes)}};
    else
        error = {AuthoringProblem::ImportStopped, {inputPath, std::to_string(WTERMSIG(status))}};
    return false;
}

} // namespace vistrel
