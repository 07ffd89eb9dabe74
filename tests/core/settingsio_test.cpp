// How often each action touches the settings file: one read per action, and one replacement for an
// action that writes. The C library's open and rename (and their forms relative to an opened folder,
// openat and renameat) are wrapped here to count the calls that name the settings file; everything
// else passes straight through.
#include <gtest/gtest.h>

#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

#include "core/iniprofile.h"
#include "core/recentfiles.h"
#include "core/settings.h"
#include "testfiles.h"

namespace {

struct FileTraffic {
    std::string path;
    int opens = 0;
    int renamesOnto = 0;
};

FileTraffic* watched = nullptr;

// Whether `name`, relative to the folder open at `folder` (AT_FDCWD: the working folder), names the
// watched file. A folder is told by its identity, so that no path has to be made canonical.
bool namesWatched(int folder, const char* name)
{
    if (watched == nullptr || name == nullptr)
        return false;
    if (folder == AT_FDCWD || name[0] == '/')
        return watched->path == name;
    const std::size_t slash = watched->path.rfind('/');
    if (watched->path.compare(slash + 1, std::string::npos, name) != 0)
        return false;
    struct stat opened {};
    struct stat expected {};
    return ::fstat(folder, &opened) == 0 && ::stat(watched->path.substr(0, slash).c_str(), &expected) == 0
        && opened.st_dev == expected.st_dev && opened.st_ino == expected.st_ino;
}

mode_t modeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    using Open = int (*)(const char*, int, ...);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    if (namesWatched(AT_FDCWD, path))
        ++watched->opens;
    return real(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    using OpenAt = int (*)(int, const char*, int, ...);
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
    if (namesWatched(folder, path))
        ++watched->opens;
    return real(folder, path, flags, mode);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (namesWatched(AT_FDCWD, to))
        ++watched->renamesOnto;
    return real(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    using RenameAt = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<RenameAt>(::dlsym(RTLD_NEXT, "renameat"));
    if (namesWatched(toFolder, to))
        ++watched->renamesOnto;
    return real(fromFolder, from, toFolder, to);
}

namespace {

using namespace scrivlet;
using scrivlet::testing::TempDir;
using scrivlet::testing::writeBytes;

// A settings file with every option set and a full list of ten recent files.
std::string fullFile()
{
    std::string text = "[Options]\r\nLCaseTag=0\r\nBlankFile=0\r\nSysBrowser=0\r\nMRUSize=10\r\nHColor=0\r\n"
                       "BrowserPath=/usr/bin/b\r\n\r\n[MRU]\r\nCount=10\r\n";
    for (int i = 0; i < 10; ++i)
        text += "MRU" + std::to_string(i) + "=/w/page" + std::to_string(i) + ".htm\r\n";
    return text;
}

struct Action {
    const char* fault; // what goes wrong when the row fails
    std::function<void(const std::string& file)> run;
    int opens;
    int renames;
};

const Action actions[] = {
    {"the File menu must read the list of ten entries with one open, not one per entry",
     [](const std::string& file) {
         const TRecentFiles list(file, 10);
         watched->opens = watched->renamesOnto = 0;
         EXPECT_EQ(list.entries().size(), 10u);
     },
     1, 0},
    {"choosing a recent entry must read the file once",
     [](const std::string& file) {
         const TRecentFiles list(file, 10);
         watched->opens = watched->renamesOnto = 0;
         EXPECT_EQ(list.GetMenuText(TRecentFiles::FirstCommandId + 9), "/w/page9.htm");
     },
     1, 0},
    {"loading the options must read the file once, not once per key",
     [](const std::string& file) {
         SettingsRecord record;
         loadSettings(record, file, 10);
         EXPECT_EQ(record.BrowserPath, "/usr/bin/b");
     },
     1, 0},
    {"closing must write the six options as one replacement, not one per key",
     [](const std::string& file) {
         SettingsRecord record;
         record.settingsPath = file;
         EXPECT_TRUE(writeSettings(record));
     },
     1, 1},
    {"adding a listed file must remove and push down in one replacement, not one per step",
     [](const std::string& file) {
         TRecentFiles list(file, 10);
         watched->opens = watched->renamesOnto = 0;
         list.SaveMenuChoice("/w/page5.htm");
     },
     1, 1},
    {"start-up must store the list's Count with one read and one replacement",
     [](const std::string& file) { const TRecentFiles list(file, 4); },
     1, 1},
};

class SettingsFileTraffic : public ::testing::TestWithParam<Action> {};

TEST_P(SettingsFileTraffic, OneReadAndAtMostOneReplacementPerAction)
{
    const Action& action = GetParam();
    TempDir dir;
    FileTraffic traffic{dir.file("scrivlet.ini")};
    writeBytes(traffic.path, fullFile());
    watched = &traffic;
    action.run(traffic.path);
    watched = nullptr;
    EXPECT_EQ(traffic.opens, action.opens) << action.fault;
    EXPECT_EQ(traffic.renamesOnto, action.renames) << action.fault;
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFileTraffic, ::testing::ValuesIn(actions));

} // namespace
