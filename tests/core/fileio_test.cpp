// The file operations every write is built on: a temporary file is private from its first byte,
// never opens a name someone planted, and either replaces its target whole or leaves no trace;
// writes go on until every piece is out; locks exclude as flock does; work relative to an opened
// folder stays in that folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/fileio.h"
#include "testfiles.h"

namespace {

using namespace scrivlet::fileio;
using scrivlet::testing::TempDir;
using scrivlet::testing::readBytes;
using scrivlet::testing::writeBytes;

// Uses lstat so a symbolic link reports its own mode rather than its target's. Masking with 07777
// keeps the permission, set-id and sticky bits and drops the file-type bits, so results compare
// directly with values like 0600.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sets the umask for the life of the object.
class Umask {
public:
    // umask returns the mask it replaces; keeping that value lets the destructor put it back when
    // the object leaves scope.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(TemporaryFile, HasItsModeFromTheFirstByteAndReplacesTheTargetWhole)
{
    // The expected column is the requested mode with the umask bits removed. With umask 022, 0666
    // & ~022 = 0644, while 0600 holds none of the masked bits and stays 0600.
    const struct {
        const char* label;
        mode_t mode;
        mode_t expected; // under umask 022
    } rows[] = {
        {"a private copy: no one else may read it while it is written", 0600, 0600},
        {"a document: the umask decides", 0666, 0644},
    };
    const Umask umask(022);
    for (const auto& row : rows) {
        TempDir dir;
        const std::string target = dir.file("page.htm");
        writeBytes(target, "old");
        const FileDescriptor folder = openFolder(dir.path());
        ASSERT_TRUE(folder.isOpen());

        TemporaryFile temp(folder, "page.htm", row.mode);
        ASSERT_TRUE(temp.isOpen()) << row.label;
        // rfind starting at position 0 can match only at the very start, so this checks that the
        // name begins with a dot, the target name, ".tmp", the process id and a dot.
        EXPECT_EQ(temp.name().rfind(".page.htm.tmp" + std::to_string(::getpid()) + ".", 0), 0u)
            << "the name must be hidden and say whose it is: " << temp.name();
        EXPECT_EQ(modeOf(dir.file(temp.name())), row.expected) << row.label;
        EXPECT_EQ(readBytes(target), "old") << "the target must be untouched until it is replaced";

        const std::string_view pieces[] = {"new ", "text"};
        // The file is written and synced before the rename, so the target is replaced only by
        // content that has already been flushed.
        ASSERT_TRUE(writeAll(temp.file(), pieces));
        ASSERT_TRUE(sync(temp.file()));
        ASSERT_TRUE(temp.replaceTarget()) << row.label;
        EXPECT_EQ(readBytes(target), "new text");
        EXPECT_EQ(modeOf(target), row.expected);
        // A listing holding only the target shows that the temporary file was renamed onto it, not
        // copied and left behind.
        EXPECT_EQ(dir.listing(), std::vector<std::string>{"page.htm"}) << row.label;
    }
}

TEST(TemporaryFile, LeavesNoTraceWhenItDoesNotReplaceItsTarget)
{
    const struct {
        const char* label;
        void (*end)(TemporaryFile& temp);
        bool replaced;
    } rows[] = {
        {"discarded", [](TemporaryFile& temp) { temp.discard(); }, false},
        {"dropped half written (an error on the way out)", [](TemporaryFile&) {}, false},
        {"the rename fails: the target is a folder with files in it",
         [](TemporaryFile& temp) { EXPECT_FALSE(temp.replaceTarget()); }, false},
    };
    for (const auto& row : rows) {
        TempDir dir;
        // The target is a folder that is not empty, so renaming a file over it fails. The file
        // inside lets each row check that the folder was left untouched.
        ASSERT_EQ(::mkdir(dir.file("page.htm").c_str(), 0755), 0);
        writeBytes(dir.file("page.htm/inside"), "kept");
        const FileDescriptor folder = openFolder(dir.path());
        {
            TemporaryFile temp(folder, "page.htm", 0600);
            ASSERT_TRUE(temp.isOpen());
            ASSERT_TRUE(writeAll(temp.file(), std::string_view("half")));
            // Each row ends the temporary file its own way before the block closes and the
            // destructor runs. The middle row does nothing, which leaves all cleanup to the
            // destructor.
            row.end(temp);
        }
        EXPECT_EQ(dir.listing(), std::vector<std::string>{"page.htm"}) << row.label;
        EXPECT_EQ(readBytes(dir.file("page.htm/inside")), "kept") << row.label;
    }
}

// The names are predictable; whoever plants a link under the next ones must not get the text.
TEST(TemporaryFile, NeverOpensANamePlantedBeforeIt)
{
    TempDir dir;
    const std::string victim = dir.file("victim");
    writeBytes(victim, "victim's own");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const FileDescriptor folder = openFolder(dir.path());

    std::string next;
    {
        // A first probe reveals the naming scheme. The number after its last dot is read, and
        // links to the victim are planted under the next three numbers before the real temporary
        // file is made.
        const TemporaryFile probe(folder, "page.htm", 0600);
        ASSERT_TRUE(probe.isOpen());
        const std::size_t dot = probe.name().rfind('.');
        const unsigned count = std::stoul(probe.name().substr(dot + 1));
        for (unsigned n = count + 1; n <= count + 3; ++n) {
            const std::string planted = dir.file(probe.name().substr(0, dot + 1) + std::to_string(n));
            ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
        }
    }
    TemporaryFile temp(folder, "page.htm", 0600);
    ASSERT_TRUE(temp.isOpen());
    ASSERT_TRUE(writeAll(temp.file(), std::string_view("secret")));
    ASSERT_TRUE(temp.replaceTarget());
    EXPECT_EQ(readBytes(victim), "victim's own") << "the text went through a planted link";
    EXPECT_EQ(modeOf(victim), 0600u);
    EXPECT_EQ(readBytes(dir.file("page.htm")), "secret");
}

TEST(WriteAll, EveryPieceInOrder)
{
    // 3 << 20 is 3,145,728 bytes.
    const std::string big(3 << 20, 'x'); // more than a pipe takes at once: the writes come back short
    const struct {
        const char* label;
        std::vector<std::string_view> pieces;
        std::string expected;
    } rows[] = {
        {"nothing", {}, ""},
        {"empty pieces between", {"", "ab", "", "cd", ""}, "abcd"},
        {"an editor's two runs", {"<p>bef", "ore gap</p>"}, "<p>before gap</p>"},
        {"short writes", {big, "end"}, big + "end"},
    };
    for (const auto& row : rows) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const FileDescriptor in(ends[0]);
        FileDescriptor out(ends[1]);
        std::string received;
        // The reader drains the pipe while writeAll runs; without it, writeAll would block once
        // the pipe's buffer filled. The reader's loop ends only at end of file, which is why out
        // is closed before join.
        std::thread reader([&] {
            char chunk[65536];
            ssize_t n;
            while ((n = ::read(in.get(), chunk, sizeof chunk)) > 0)
                received.append(chunk, static_cast<std::size_t>(n));
        });
        EXPECT_TRUE(writeAll(out, row.pieces)) << row.label;
        out.close();
        reader.join();
        EXPECT_TRUE(received == row.expected) << row.label << ": " << received.size() << " bytes arrived";
    }
}

TEST(WriteAll, AFullDiskIsAFailure)
{
    const FileDescriptor full = openFile("/dev/full", O_WRONLY);
    if (!full.isOpen())
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(writeAll(full, std::string_view("text")));
    // errno is read straight after the call, so writeAll must leave the write's ENOSPC in place
    // rather than overwrite it.
    EXPECT_EQ(errno, ENOSPC);
}

TEST(TryLock, ExcludesAsReadersAndWritersDo)
{
    const struct {
        const char* label;
        LockKind held;
        LockKind wanted;
        bool granted;
    } rows[] = {
        {"readers share", LockKind::Shared, LockKind::Shared, true},
        {"a writer waits for a reader", LockKind::Shared, LockKind::Exclusive, false},
        {"a reader waits for a writer", LockKind::Exclusive, LockKind::Shared, false},
        {"one writer at a time", LockKind::Exclusive, LockKind::Exclusive, false},
    };
    TempDir dir;
    const std::string file = dir.file("lock");
    writeBytes(file, "");
    for (const auto& row : rows) {
        // Two opens are two holders, even in one process.
        const FileDescriptor holder = openFile(file, O_RDONLY);
        const FileDescriptor other = openFile(file, O_RDONLY);
        // Each row opens fresh descriptors inside the loop body. The check after the loop relies
        // on the last pair having let go of their locks when they went out of scope.
        ASSERT_TRUE(tryLock(holder, row.held));
        EXPECT_EQ(tryLock(other, row.wanted), row.granted) << row.label;
    }
    // Closing lets go: the last row's holder is gone.
    const FileDescriptor after = openFile(file, O_RDONLY);
    EXPECT_TRUE(tryLock(after, LockKind::Exclusive)) << "a closed descriptor still held its lock";
}

TEST(FolderRelative, StaysInTheOpenedFolderWhateverHappensToItsName)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("run").c_str(), 0700), 0);
    writeBytes(dir.file("victim"), "not ours");
    const FileDescriptor run = openFolder(dir.file("run"));
    ASSERT_TRUE(run.isOpen());

    // The folder is moved away and a link to another folder put in its place.
    ASSERT_EQ(::rename(dir.file("run").c_str(), dir.file("moved").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("run").c_str()), 0);
    {
        // O_CREAT | O_EXCL fails if victim already exists where the lookup lands. Looking the name
        // up under run's old name would therefore fail instead of overwriting the file outside.
        // The file must instead be created through the descriptor, inside moved.
        const FileDescriptor copy = openFileIn(run, "victim", O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_TRUE(copy.isOpen()) << "the file was looked for under the folder's old name";
        ASSERT_TRUE(writeAll(copy, std::string_view("copy")));
    }
    EXPECT_EQ(readBytes(dir.file("moved/victim")), "copy");
    EXPECT_EQ(readBytes(dir.file("victim")), "not ours");

    // Removing a link removes the link, never what it leads to.
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("moved/link").c_str()), 0);
    // Both names are removed through run. Afterwards moved must be empty while the victim outside
    // keeps its text.
    EXPECT_TRUE(removeFileIn(run, "link"));
    EXPECT_TRUE(removeFileIn(run, "victim"));
    EXPECT_EQ(readBytes(dir.file("victim")), "not ours");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("moved")));
}

} // namespace
