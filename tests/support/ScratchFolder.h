#pragma once
// A fresh, empty folder for one test's files under the system's temporary folder. Its name
// carries the process id and the running test's name, so tests run side by side (several
// ctest runs on one machine included) never share one; it goes, with everything in it,
// when the object does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vistrel::testing {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose)
        : path_(std::filesystem::temp_directory_path() / ("vistrel-" + purpose + "-" + std::to_string(::getpid()) + "-" +
                                                           RunningTestName())) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored; // a test may have left a folder it cannot enter
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    static std::string RunningTestName() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test == nullptr) return "outside-a-test";
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/') c = '_'; // parameterised names
        return name;
    }

    std::filesystem::path path_;
};

} // namespace vistrel::testing
