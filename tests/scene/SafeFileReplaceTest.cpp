// The crash-safe writer every file of the program goes through: a failed write keeps the
// old bytes and leaves no temporary file, the permission bits and symbolic links stay, and
// a new-only write never touches what is already there.

#include "scene/FileDescriptor.h"
#include "scene/SafeFileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a comparison with non-empty text also shows
// that the file exists.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The span only points into the text. A temporary, as in AsBytes("new"), lives until the end of
// the full expression, which covers the call it is passed to; a span kept longer would dangle.
std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

mode_t PermissionBits(const fs::path& path) {
    // Zeroed first, so a failed stat gives 0 rather than stray bits. The mask 07777 takes in the
    // set-id and sticky bits besides the usual 0777.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

struct SafeFileReplace : ::testing::Test {
    // Must stay above folder: members are initialised in the order of declaration, and folder is
    // taken from scratch.
    testing::ScratchFolder scratch{"replace"};
    fs::path folder = scratch.path();

    // Nothing but `expected` in the folder: no temporary file left behind.
    void ExpectOnly(std::vector<std::string> expected) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Directory entries come in no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
};

TEST_F(SafeFileReplace, AFailedWriteKeepsTheOldBytesAndLeavesNoTemporary) {
    const fs::path target = folder / "scene.3dp";
    WriteText(target, "old bytes");
    struct Case {
        const char* what;
        FileContentWriter write;
        SafeWriteFailure failure;
    };
    // Two ways to fail after the writer has begun: the callback itself gives up, or the system
    // refuses the bytes. Both must be reported as CannotWrite with the target unchanged.
    const std::vector<Case> cases = {
        {"the writer gives up half-way",
         [](int descriptor, std::string& error) {
             // Some bytes are written before the failure, so the target would show them if the
             // descriptor were the target itself.
             WriteAllBytes(descriptor, AsBytes("half of the new"));
             error = "gave up";
             return false;
         },
         SafeWriteFailure::CannotWrite},
        {"the disk refuses the bytes (file size limit)",
         [](int descriptor, std::string& error) {
             // Local to the callback, so the limit is in place only while the new bytes are
             // written: 65536 bytes against a limit of 4096.
             const testing::FileSizeLimit limit(4096);
             const std::string big(64 * 1024, 'n');
             if (WriteAllBytes(descriptor, AsBytes(big))) return true;
             error = "full";
             return false;
         },
         SafeWriteFailure::CannotWrite},
    };
    for (const Case& c : cases) {
        std::string error;
        SafeWriteFailure failure = SafeWriteFailure::None;
        EXPECT_FALSE(ReplaceFileSafely(target.string(), c.write, error, &failure)) << c.what;
        EXPECT_EQ(failure, c.failure) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(Contents(target), "old bytes") << c.what;
        ExpectOnly({"scene.3dp"});
    }

    std::string error;
    SafeWriteFailure failure = SafeWriteFailure::None;
    // The parent folder does not exist, so the write fails before there is a file to fill. That is
    // CannotCreate, and the message must include the path.
    EXPECT_FALSE(ReplaceFileWithBytes((folder / "missing" / "a.tga").string(), AsBytes("x"), error, &failure));
    EXPECT_EQ(failure, SafeWriteFailure::CannotCreate);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A normal write to the same target still succeeds after the failed ones; the failure argument
    // may be left out.
    ASSERT_TRUE(ReplaceFileWithBytes(target.string(), AsBytes("new bytes"), error)) << error;
    EXPECT_EQ(Contents(target), "new bytes");
    ExpectOnly({"scene.3dp"});
}

TEST_F(SafeFileReplace, TheReplacedFileKeepsItsModeOwnerAndGroupAndANewOneFollowsTheUmask) {
    const fs::path kept = folder / "kept.tga";
    WriteText(kept, "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    // Giving a file away normally needs root, so other users skip the ownership checks below. The
    // two ids differ so that a swap of owner and group would show.
    const bool mayGiveAway = ::geteuid() == 0 && ::chown(kept.c_str(), 4321, 4322) == 0;
    std::string error;
    ASSERT_TRUE(ReplaceFileWithBytes(kept.string(), AsBytes("new"), error)) << error;
    EXPECT_EQ(Contents(kept), "new");
    EXPECT_EQ(PermissionBits(kept), 0640u);
    if (mayGiveAway) {
        struct stat status {};
        ASSERT_EQ(::stat(kept.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 4322u);
    }

    // The umask belongs to the whole process, so it is put back before the ASSERT, which would
    // leave the test at once. With 027 a new file's usual 0666 becomes 0640.
    const mode_t previous = ::umask(027);
    const bool written = ReplaceFileWithBytes((folder / "fresh.tga").string(), AsBytes("new"), error);
    ::umask(previous);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(PermissionBits(folder / "fresh.tga"), 0640u);
}

TEST_F(SafeFileReplace, ASymbolicLinkStaysALinkAndItsFileGetsTheBytes) {
    fs::create_directories(folder / "real");
    WriteText(folder / "real" / "scene.3dp", "old");
    fs::create_symlink(folder / "real" / "scene.3dp", folder / "link.3dp");
    std::string error;
    ASSERT_TRUE(ReplaceFileWithBytes((folder / "link.3dp").string(), AsBytes("new"), error)) << error;
    // Renaming a new file over the path as given would turn the link into a plain file and leave
    // the real one with its old bytes.
    EXPECT_TRUE(fs::is_symlink(folder / "link.3dp"));
    EXPECT_EQ(Contents(folder / "real" / "scene.3dp"), "new");
    ExpectOnly({"link.3dp", "real"});
    // A temporary file could also be left beside the real file, so that folder is checked too.
    for (const auto& entry : fs::directory_iterator(folder / "real"))
        EXPECT_EQ(entry.path().filename(), "scene.3dp");
}

TEST_F(SafeFileReplace, ADeviceIsWrittenIntoNotReplaced) {
    std::string error;
    EXPECT_TRUE(ReplaceFileWithBytes("/dev/null", AsBytes("discarded"), error)) << error;
    struct stat status {};
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    // A rename over the path, possible when run as root, would leave an ordinary file here, so the
    // node must still be a character device.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(SafeFileReplace, ANewOnlyWriteNeverTouchesWhatIsThere) {
    WriteText(folder / "taken.wlm", "theirs");
    // The link's own name counts as taken. Following it would open a file outside the folder.
    fs::create_symlink("/etc/passwd", folder / "planted.wlm");
    // CreateNewFileSafely takes the folder as an open descriptor and a bare name within it, so the
    // descriptor must stay open through all the calls below.
    FileDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(open.valid());
    std::string error;
    EXPECT_EQ(CreateNewFileSafely(open.get(), "taken.wlm", AsBytes("ours"), error), NewFileResult::Exists);
    EXPECT_EQ(CreateNewFileSafely(open.get(), "planted.wlm", AsBytes("ours"), error), NewFileResult::Exists);
    EXPECT_EQ(Contents(folder / "taken.wlm"), "theirs");
    EXPECT_TRUE(fs::is_symlink(folder / "planted.wlm"));

    EXPECT_EQ(CreateNewFileSafely(open.get(), "new.wlm", AsBytes("ours"), error), NewFileResult::Written) << error;
    EXPECT_EQ(Contents(folder / "new.wlm"), "ours");
    // Covers the two refused writes as well as the successful one: none of them may leave a
    // temporary file.
    ExpectOnly({"new.wlm", "planted.wlm", "taken.wlm"});
}

} // namespace
} // namespace vistrel
