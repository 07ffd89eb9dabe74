// Saving keeps what the file was (owner, group, permissions, ACL, extended attributes, hard links),
// saves where no temporary file can be made, fails cleanly where the text does not fit, and two
// programs changing the settings file at once lose none of each other's keys.
// Documents and the settings file are both written by the one save routine; every case runs for both.
// The tests run as root (as CI does): owners, ACLs and mounts need it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/atomicfile.h"
#include "core/iniprofile.h"
#include "core/recentfiles.h"
#include "testfiles.h"

namespace {

using namespace scrivlet;
using scrivlet::testing::TempDir;
using scrivlet::testing::readBytes;
using scrivlet::testing::writeBytes;

constexpr uid_t Nobody = 65534;
constexpr uid_t Daemon = 1;
constexpr const char* AclName = "system.posix_acl_access";

// The ACL of `setfacl -m u:daemon:rw` on a file of mode 0660, as the kernel stores it: version 2,
// then (tag, permissions, id) entries in little-endian order.
std::string daemonMayWriteAcl()
{
    std::string bytes;
    const auto put = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(2, 4);
    const std::uint32_t none = 0xffffffff;
    const std::uint32_t entries[][3] = {
        {0x01, 6, none},   // owner: rw
        {0x02, 6, Daemon}, // user daemon: rw
        {0x04, 6, none},   // group: rw
        {0x10, 6, none},   // mask: rw
        {0x20, 0, none},   // others: nothing
    };
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return bytes;
}

std::optional<std::string> attribute(const std::string& file, const char* name)
{
    char value[4096];
    const ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
    return n < 0 ? std::nullopt : std::optional<std::string>(std::string(value, static_cast<std::size_t>(n)));
}

// What a save must keep.
struct Kept {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    std::optional<std::string> acl;
    std::optional<std::string> comment;

    static Kept of(const std::string& file)
    {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino, st.st_nlink, attribute(file, AclName),
                attribute(file, "user.comment")};
    }
};

// A user's page: owner and group nobody, mode 0660, daemon allowed to write by the ACL, a comment.
bool dress(const std::string& file)
{
    const std::string acl = daemonMayWriteAcl();
    return ::chown(file.c_str(), Nobody, Nobody) == 0 && ::chmod(file.c_str(), 0660) == 0
        && ::setxattr(file.c_str(), AclName, acl.data(), acl.size(), 0) == 0
        && ::setxattr(file.c_str(), "user.comment", "kept", 4, 0) == 0;
}

// A fresh folder whose filesystem takes ACLs and user attributes: /tmp, else the build folder.
std::unique_ptr<TempDir> folderWithAttributes()
{
    for (const std::string& base : {std::string(), std::filesystem::current_path().string()}) {
        auto dir = base.empty() ? std::make_unique<TempDir>() : std::make_unique<TempDir>(base);
        const std::string probe = dir->file("probe");
        writeBytes(probe, "");
        const bool ok = dress(probe);
        ::unlink(probe.c_str());
        if (ok)
            return dir;
    }
    return nullptr;
}

// The immutable flag (chattr +i), set for the life of the object: nothing can be created, removed
// or renamed in a folder that has it, by root neither, while its files can still be written.
class Immutable {
public:
    explicit Immutable(const std::string& folder) : folder_(folder) { ok_ = set(true); }
    ~Immutable()
    {
        if (ok_)
            set(false);
    }
    bool ok() const { return ok_; }

private:
    bool set(bool on)
    {
        // FS_IOC_GETFLAGS, FS_IOC_SETFLAGS and FS_IMMUTABLE_FL of <linux/fs.h>, which clashes with
        // <sys/mount.h>.
        constexpr unsigned long GetFlags = _IOR('f', 1, long);
        constexpr unsigned long SetFlags = _IOW('f', 2, long);
        constexpr int ImmutableFlag = 0x10;
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, GetFlags, &flags) == 0;
        flags = on ? (flags | ImmutableFlag) : (flags & ~ImmutableFlag);
        done = done && ::ioctl(fd, SetFlags, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }
    std::string folder_;
    bool ok_ = false;
};

// A small tmpfs mounted over a folder for the life of the object.
class TinyDisk {
public:
    explicit TinyDisk(const std::string& folder) : folder_(folder)
    {
        ok_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyDisk()
    {
        if (ok_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }

private:
    std::string folder_;
    bool ok_ = false;
};

// The value changes near the start, so that a partial overwrite shows.
const std::string Before = "[Options]\nBrowserPath=/old\n";
std::string after(const std::string& browserPath)
{
    return "[Options]\nBrowserPath=" + browserPath + "\n";
}

// The two ways a file is saved; both turn Before into after(value).
struct Writer {
    const char* name;
    std::function<bool(const std::string& file, const std::string& value)> save;
};
const Writer writers[] = {
    {"Document",
     [](const std::string& file, const std::string& value) {
         // An editor's text lies in two runs around its gap.
         const std::string line = "BrowserPath=" + value + "\n";
         const std::string_view runs[] = {"[Options]\n", line};
         return fileio::writeFileSafely(file, runs);
     }},
    {"SettingsFile",
     [](const std::string& file, const std::string& value) {
         return ini::writeString(file, "Options", "BrowserPath", value);
     }},
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

class Save : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, as CI runs";
    }
    bool save(const std::string& file, const std::string& value = "/usr/bin/b") const
    {
        return GetParam().save(file, value);
    }
};

void expectKept(const Kept& before, const Kept& now, const char* fault)
{
    EXPECT_EQ(now.uid, before.uid) << fault;
    EXPECT_EQ(now.gid, before.gid) << fault;
    EXPECT_EQ(now.mode, before.mode) << fault;
    EXPECT_EQ(now.acl, before.acl) << fault;
    EXPECT_EQ(now.comment, before.comment) << fault;
}

TEST_P(Save, KeepsOwnerModeAclAndAttributes)
{
    const auto dir = folderWithAttributes();
    if (!dir)
        GTEST_SKIP() << "no filesystem here takes ACLs and user attributes";
    const std::string file = dir->file("page.htm");
    writeBytes(file, Before);
    ASSERT_TRUE(dress(file));
    const Kept before = Kept::of(file);
    ASSERT_TRUE(before.acl && before.comment);

    ASSERT_TRUE(save(file));
    expectKept(before, Kept::of(file), "saving as root handed the user's file to root and dropped its ACL and attributes");
    EXPECT_EQ(readBytes(file), after("/usr/bin/b"));
    EXPECT_EQ(dir->listing(), std::vector<std::string>{"page.htm"});
}

TEST_P(Save, AUserAllowedByTheAclSavesInPlaceKeepingTheOwner)
{
    const auto dir = folderWithAttributes();
    if (!dir)
        GTEST_SKIP() << "no filesystem here takes ACLs and user attributes";
    const std::string file = dir->file("page.htm");
    writeBytes(file, Before);
    ASSERT_TRUE(dress(file));
    ASSERT_EQ(::chmod(dir->path().c_str(), 0777), 0); // daemon can make a temporary file beside it
    const Kept before = Kept::of(file);

    // daemon may write the file (the ACL says so) but may not give a new file to nobody.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Daemon) != 0 || ::setuid(Daemon) != 0)
            ::_exit(2);
        ::_exit(save(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become daemon";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed";

    const Kept now = Kept::of(file);
    expectKept(before, now, "a user who may not keep the owner handed the file to themself and dropped its ACL");
    EXPECT_EQ(now.inode, before.inode) << "where the owner cannot be kept, the file must be written in place";
    EXPECT_EQ(readBytes(file), after("/usr/bin/b"));
    EXPECT_EQ(dir->listing(), std::vector<std::string>{"page.htm"}) << "no temporary file may be left";
}

TEST_P(Save, KeepsHardLinks)
{
    TempDir dir;
    const std::string file = dir.file("page.htm");
    const std::string other = dir.file("other.htm");
    writeBytes(file, Before);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const Kept before = Kept::of(file);

    ASSERT_TRUE(save(file));
    EXPECT_EQ(readBytes(other), after("/usr/bin/b")) << "saving broke the hard link: the other name kept the old text";
    EXPECT_EQ(Kept::of(file).inode, before.inode);
    EXPECT_EQ(Kept::of(file).links, 2u);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"other.htm", "page.htm"}));
}

// A drop folder (write and enter, but not list): a new file is made there and then replaced as usual.
TEST_P(Save, AFolderThatCannotBeListed)
{
    TempDir dir;
    const std::string file = dir.file("page.htm");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0333), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        ::_exit(save(file, "/first") && save(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save into a folder that cannot be listed failed";
    EXPECT_EQ(readBytes(file), after("/usr/bin/b"));
    EXPECT_EQ(Kept::of(file).uid, Nobody);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"page.htm"}) << "no temporary file may be left";
}

TEST_P(Save, WritableFileInAFolderThatCannotBeWritten)
{
    TempDir dir;
    const std::string file = dir.file("page.htm");
    writeBytes(file, Before);
    const Immutable frozen(dir.path());
    if (!frozen.ok())
        GTEST_SKIP() << "this filesystem has no immutable flag";
    const int probe = ::open(dir.file("probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_LT(probe, 0) << "the folder still takes new files";

    EXPECT_TRUE(save(file)) << "a writable file in a folder that takes no temporary file could not be saved";
    EXPECT_EQ(readBytes(file), after("/usr/bin/b"));
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"page.htm"});
}

TEST_P(Save, InPlaceTextThatDoesNotFitLeavesTheFileAsItWas)
{
    TempDir dir;
    const TinyDisk disk(dir.path());
    if (!disk.ok())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string file = dir.file("page.htm");
    const std::string other = dir.file("other.htm"); // a second name: the save writes in place
    writeBytes(file, Before);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    // Fill the disk to the last block.
    const std::string filler = dir.file("filler");
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

    const std::string big(16384, 'b');
    EXPECT_FALSE(save(file, big)) << "a save that did not fit was reported as done";
    EXPECT_EQ(readBytes(file), Before) << "a save that did not fit overwrote part of the file";
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"filler", "other.htm", "page.htm"}));

    ASSERT_EQ(::unlink(filler.c_str()), 0);
    EXPECT_TRUE(save(file, big)) << "with room again the save must succeed";
    EXPECT_EQ(readBytes(other), after(big));
}

INSTANTIATE_TEST_SUITE_P(Writers, Save, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer>& info) { return info.param.name; });

// Two programs (and the recent-files list of a third) changing the settings file at once, 200 times
// each: every key each of them wrote must be there at the end.
TEST(SettingsLock, ProgramsWritingAtOnceLoseNoKeys)
{
    struct Row {
        const char* fault;
        bool secondName;
    };
    const Row rows[] = {
        {"two programs closing at once lost keys of the settings file", false},
        {"a settings file with a second name is written in place: the lock must hold there too", true},
    };
    constexpr int Rounds = 200;
    for (const Row& row : rows) {
        TempDir dir;
        const std::string file = dir.file("scrivlet.ini");
        writeBytes(file, "[MRU]\nCount=4\n");
        if (row.secondName) {
            ASSERT_EQ(::link(file.c_str(), dir.file("linked.ini").c_str()), 0);
        }

        const std::function<bool()> programs[] = {
            [&] { // the options write-back at close
                for (int i = 0; i < Rounds; ++i) {
                    TProfile options("Options", file);
                    if (!options.WriteInt("A" + std::to_string(i), i) || !options.Flush())
                        return false;
                }
                return true;
            },
            [&] {
                for (int i = 0; i < Rounds; ++i) {
                    if (!ini::writeInt(file, "Other", "B" + std::to_string(i), i))
                        return false;
                }
                return true;
            },
            [&] { // files opened one after the other
                TRecentFiles list(file, 4);
                for (int i = 0; i < Rounds; ++i)
                    list.SaveMenuChoice("/p" + std::to_string(i));
                return true;
            },
        };
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (const auto& program : programs) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                char go;
                (void)::read(start[0], &go, 1); // all start together when the pipe closes
                ::_exit(program() ? 0 : 1);
            }
            children.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.fault << ": a write failed";
        }

        IniDocument result;
        ASSERT_EQ(IniDocument::read(file, result), fileio::ReadResult::Ok);
        int lost = 0;
        for (int i = 0; i < Rounds; ++i) {
            lost += result.getInt("Options", "A" + std::to_string(i), -1) != i;
            lost += result.getInt("Other", "B" + std::to_string(i), -1) != i;
        }
        EXPECT_EQ(lost, 0) << row.fault;
        EXPECT_EQ(result.getString("MRU", "MRU0", ini::WholeValue, ""), "/p199") << row.fault;
        EXPECT_EQ(result.getString("MRU", "MRU1", ini::WholeValue, ""), "/p198") << row.fault;
        EXPECT_EQ(result.getInt("MRU", "Count", -1), 4) << row.fault;
        if (row.secondName) {
            EXPECT_TRUE(readBytes(dir.file("linked.ini")) == readBytes(file)) << row.fault << ": the names differ";
        }
        EXPECT_EQ(dir.listing().size(), row.secondName ? 2u : 1u) << "no temporary or lock file may be left";
    }
}

TEST(SettingsLock, ALinkToNothingFailsAtOnce)
{
    TempDir dir;
    const std::string link = dir.file("scrivlet.ini");
    ASSERT_EQ(::symlink("gone/scrivlet.ini", link.c_str()), 0);
    EXPECT_FALSE(ini::writeInt(link, "Options", "LCaseTag", 1)) << "locking a link to nothing hung or wrote";
    TProfile options("Options", link);
    EXPECT_TRUE(options.WriteInt("LCaseTag", 1));
    EXPECT_FALSE(options.Flush());
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"scrivlet.ini"});
}

} // namespace
