#include "authoring/IsolatedConversion.h"

#include "authoring/ConversionOutcome.h"
#include "scene/ElementArena.h"
#include "scene/SanitizedBuild.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>

namespace vistrel {
namespace {

// What the child sends, one message after another: a kind byte, then its payload.
constexpr uint8_t kProgressMessage = 'p'; // a double
constexpr uint8_t kResultMessage = 'r';   // a length (uint64), then the encoded outcome
constexpr uint8_t kOutOfMemoryMessage = 'm';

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
// Unused in the sanitizer builds, which set no budget.
[[maybe_unused]] uint64_t MappedBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// Until the import has ended (the first progress report), the child gets
// `seconds` of processor time; then as much as this process had.
void LimitImportTime(unsigned seconds, rlimit& before) {
    getrlimit(RLIMIT_CPU, &before);
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t limit = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + seconds;
    const rlimit importLimit{std::min(limit, before.rlim_max), before.rlim_max};
    setrlimit(RLIMIT_CPU, &importLimit);
    const rlimit noCore{0, 0}; // a child stopped for its time leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
}

// The meshes' element arena reserves as much address space as it can get the first time
// it is used (up to 16 GiB, none of it memory until used). Reserved under the limit, it
// would take nearly all of the budget, and a model of a few hundred thousand faces then
// failed as over budget as soon as the builder started its threads (each takes address
// space for its stack and its heap). So the range is reserved before the limit is set,
// and what the arena hands out is bounded by the budget on its own.
[[maybe_unused]] void ReserveElementArenaWithin(uint64_t budgetBytes) {
    element_arena::Free(element_arena::Allocate(64), 64);
    element_arena::LimitTo(element_arena::BytesInUse() + budgetBytes);
}

[[noreturn]] void RunChild(int fd, const std::string& inputPath, const ConversionSettings& settings, uint64_t budgetBytes,
                           unsigned importSeconds, int sceneDescriptor) {
#ifndef VISTREL_SANITIZED
    ReserveElementArenaWithin(budgetBytes);
    const uint64_t limitBytes = MappedBytes() + budgetBytes;
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
    rlimit cpuBefore{};
    LimitImportTime(importSeconds, cpuBefore);
    bool imported = false;
    int lastPermille = -1;
    const ProgressCallback report = [&](double fraction) {
        if (!imported) {
            imported = true;
            setrlimit(RLIMIT_CPU, &cpuBefore);
        }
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
        const bool converted = ConvertModel(inputPath, settings, report, result, error, sceneDescriptor);
        // Assimp turns an allocation that failed into its error text.
        if (!converted && error.problem == AuthoringProblem::MeshFileRefused && error.details.size() > 1 &&
            error.details[1].find("bad_alloc") != std::string::npos)
            error = {AuthoringProblem::ImportOverBudget, {inputPath, MiB(budgetBytes)}};
        const std::vector<uint8_t> outcome = EncodeConversionOutcome(converted, result, error);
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

uint64_t FileBytes(const std::string& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : std::min<uint64_t>(static_cast<uint64_t>(size), uint64_t{1} << 40);
}

} // namespace

uint64_t ConversionBudgetBytes(const std::string& inputPath) {
    return (uint64_t{2} << 30) + FileBytes(inputPath) * 64;
}

unsigned ImportSecondsAllowed(const std::string& inputPath) {
    return 15 + static_cast<unsigned>(FileBytes(inputPath) >> 20);
}

bool ConvertModelIsolated(const std::string& inputPath, const ConversionSettings& settings,
                          const ProgressCallback& progress, ConversionResult& result, AuthoringReport& error,
                          uint64_t budgetBytes, const std::atomic<bool>* cancel, unsigned importSeconds,
                          int sceneDescriptor) {
    result = ConversionResult{};
    if (importSeconds == 0) importSeconds = ImportSecondsAllowed(inputPath);
    int fds[2];
    if (::pipe(fds) != 0) return ConvertModel(inputPath, settings, progress, result, error, sceneDescriptor);
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return ConvertModel(inputPath, settings, progress, result, error, sceneDescriptor);
    }
    if (child == 0) {
        ::close(fds[0]);
        RunChild(fds[1], inputPath, settings, budgetBytes, importSeconds, sceneDescriptor);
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
            converted = DecodeConversionOutcome(outcome, result, error);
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
    else if (WTERMSIG(status) == SIGXCPU)
        error = {AuthoringProblem::ImportTooSlow, {inputPath, std::to_string(importSeconds)}};
    else
        error = {AuthoringProblem::ImportStopped, {inputPath, std::to_string(WTERMSIG(status))}};
    return false;
}

} // namespace vistrel
