/*
 * Checks how settings are found, read, changed through the option table and written back.
 * settingsFilePath picks the file in the start folder. readMRUSize and TRecentFiles set up the
 * recent-files list, and loadSettings fills a SettingsRecord. writeSettings rewrites the file in
 * place, keeping stored keys where they are and adding missing ones in table order. The dialog's
 * path runs through OptionRows with takeOptionInput and optionInput. Since the list writes its
 * Count when built, the order of sections in a file depends on which of the two wrote first.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "core/recentfiles.h"
#include "testfiles.h"

using namespace scrivlet;
using scrivlet::testing::TempDir;
using scrivlet::testing::readBytes;
using scrivlet::testing::writeBytes;

namespace {

// The start-up sequence of the program: path, list size, recent-files list, then the options.
struct Startup {
    // The initializer list depends on member order: file is set first, then mruSize is read from
    // it, then the list is built with it. The list writes its [MRU] section before loadSettings
    // runs.
    explicit Startup(const std::string& startDir)
        : file(settingsFilePath(startDir))
        , mruSize(readMRUSize(file))
        , recent(file, mruSize)
    {
        loadSettings(record, file, mruSize);
    }
    std::string file;
    int mruSize;
    TRecentFiles recent;
    SettingsRecord record;
};

TEST(SettingsFilePath, FindsTheFileInAnyLetterCaseElseNamesANewOne)
{
    TempDir dir;
    EXPECT_EQ(settingsFilePath(dir.path()), dir.file("scrivlet.ini"));
    // A trailing slash on the folder must give the same path, without a doubled slash.
    EXPECT_EQ(settingsFilePath(dir.path() + "/"), dir.file("scrivlet.ini")) << "no doubled slash";

    // A folder named SCRIVLET.INI matches the name in another case but is not a file, so the
    // new-file name is still given.
    ASSERT_EQ(::mkdir(dir.file("SCRIVLET.INI").c_str(), 0755), 0);
    EXPECT_EQ(settingsFilePath(dir.path()), dir.file("scrivlet.ini")) << "a folder of that name is no file";

    writeBytes(dir.file("Scrivlet.ini"), "");
    EXPECT_EQ(settingsFilePath(dir.path()), dir.file("Scrivlet.ini")) << "the file from another system's case";
    writeBytes(dir.file("ScRiVlEt.InI"), "");
    // With two case variants present, the pick must be the same at each start.
    EXPECT_EQ(settingsFilePath(dir.path()), dir.file("ScRiVlEt.InI")) << "the same pick at every start";
    writeBytes(dir.file("scrivlet.ini"), "");
    EXPECT_EQ(settingsFilePath(dir.path()), dir.file("scrivlet.ini")) << "the exact name wins";

    const std::string cwd = std::filesystem::current_path().string();
    // The current folder is restored before any check, so a failure cannot leave later tests in
    // the temporary folder.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const std::string fromRelative = settingsFilePath(".");
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(fromRelative.front(), '/') << "the path must not depend on a later current directory";
    EXPECT_EQ(std::filesystem::canonical(fromRelative), std::filesystem::canonical(dir.file("scrivlet.ini")));
}

TEST(Settings, FirstStartWithoutFileGivesDefaultsAndWritesInOrder)
{
    TempDir dir;
    Startup start(dir.path());
    EXPECT_EQ(start.mruSize, 4);
    EXPECT_TRUE(start.record.LCTag);
    EXPECT_TRUE(start.record.blnk);
    EXPECT_TRUE(start.record.SysBrowser);
    EXPECT_TRUE(start.record.HColor);
    EXPECT_EQ(start.record.MRUSize, 4);
    EXPECT_EQ(start.record.BrowserPath, "");
    EXPECT_EQ(start.record.settingsPath, dir.file("scrivlet.ini"));
    // Before any options are written, the file holds only the [MRU] section the list wrote when
    // built.
    EXPECT_EQ(readBytes(start.file), "[MRU]\nCount=4\n") << "the list writes its capacity at once";

    EXPECT_TRUE(writeSettings(start.record));
    // The options are appended after the list's section, in table order, with booleans written as
    // 1 and an empty browser path kept as an empty value.
    EXPECT_EQ(readBytes(start.file), "[MRU]\nCount=4\n[Options]\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\n"
                                     "MRUSize=4\nHColor=1\nBrowserPath=\n");
}

TEST(Settings, RoundTripKeepsEveryOption)
{
    TempDir dir;
    SettingsRecord written;
    written.settingsPath = settingsFilePath(dir.path());
    written.LCTag = false;
    written.blnk = false;
    written.SysBrowser = true;
    written.HColor = false;
    written.MRUSize = 7;
    // A browser path with a space must come back whole.
    written.BrowserPath = "/opt/my browser/run";
    ASSERT_TRUE(writeSettings(written));

    SettingsRecord read;
    loadSettings(read, written.settingsPath, readMRUSize(written.settingsPath));
    EXPECT_EQ(read.LCTag, false);
    EXPECT_EQ(read.blnk, false);
    EXPECT_EQ(read.SysBrowser, true);
    EXPECT_EQ(read.HColor, false);
    EXPECT_EQ(read.MRUSize, 7);
    EXPECT_EQ(read.BrowserPath, "/opt/my browser/run");
    EXPECT_EQ(read.settingsPath, written.settingsPath);
}

TEST(Settings, OddStoredValuesReadAndWriteBackAsTheProgramKeepsThem)
{
    struct Row {
        const char* fault;
        std::string options; // the lines of section "Options" as found
        int capacity;        // the list's capacity and "Count"
        std::string after;   // the section after write-back
    };
    // 150 characters go in and the first 100 must come back.
    const std::string b150(150, 'b');
    const std::string b100(100, 'b');
    // Keys found in the file keep their place and missing ones follow in table order. For example,
    // MRUSize=25 stays first and is written back as 25, while the list's capacity is capped at 10.
    // Non-zero numbers read as true and are written as 1; "yes" reads as 0.
    const Row rows[] = {
        {"a large size must be capped for the list only, and written back as it was",
         "MRUSize=25\n", 10,
         "MRUSize=25\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\nHColor=1\nBrowserPath=\n"},
        {"size 0 gives an empty list", "MRUSize=0\n", 0,
         "MRUSize=0\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\nHColor=1\nBrowserPath=\n"},
        {"a negative size counts as 0 for the list", "MRUSize=-3\n", 0,
         "MRUSize=-3\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\nHColor=1\nBrowserPath=\n"},
        {"any non-zero number is true and written back as 1; text reads as 0",
         "LCaseTag=2\nBlankFile=yes\nSysBrowser=-1\nHColor=0\n", 4,
         "LCaseTag=1\nBlankFile=0\nSysBrowser=1\nHColor=0\nMRUSize=4\nBrowserPath=\n"},
        {"a browser path over 100 characters keeps its first 100", "BrowserPath=" + b150 + "\n", 4,
         "BrowserPath=" + b100 + "\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\nMRUSize=4\nHColor=1\n"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        writeBytes(dir.file("scrivlet.ini"), "[Options]\n" + row.options);
        Startup start(dir.path());
        EXPECT_EQ(start.recent.capacity(), row.capacity) << row.fault;
        EXPECT_LE(start.record.BrowserPath.size(), 100u) << row.fault;
        EXPECT_TRUE(writeSettings(start.record));
        // The file held only [Options], so the [MRU] section the list added at start-up comes
        // after it.
        EXPECT_EQ(readBytes(start.file),
                  "[Options]\n" + row.after + "[MRU]\nCount=" + std::to_string(row.capacity) + "\n")
            << row.fault;
    }
}

TEST(Settings, AnOptionAddedLaterIsWrittenOnlyOnceItIsUsed)
{
    // The file of a user who never set the option stays as the older program wrote it; once set, the
    // key is kept, switched off too.
    const std::string older = "[Options]\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\nMRUSize=4\nHColor=1\nBrowserPath=\n";
    const std::string list = "[MRU]\nCount=4\n";
    struct Row {
        const char* what;
        std::string stored; // lines after the older ones
        bool set;
        std::string after;
    };
    const Row rows[] = {
        {"never set: not written", "", false, ""},
        {"set: written", "", true, "ReopenSession=1\n"},
        {"stored, switched off: written as off", "ReopenSession=1\n", false, "ReopenSession=0\n"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        writeBytes(dir.file("scrivlet.ini"), older + row.stored + list);
        Startup start(dir.path());
        // In these rows the stored line is present only as "=1", so the option loads on exactly
        // when a line was stored.
        EXPECT_EQ(start.record.ReopenSession, !row.stored.empty()) << row.what;
        start.record.ReopenSession = row.set;
        EXPECT_TRUE(writeSettings(start.record));
        EXPECT_EQ(readBytes(start.file), older + row.after + list) << row.what;
    }
}

TEST(Settings, HelpWithHtmlIsOnAndStaysOutOfTheFileUntilSwitchedOff)
{
    TempDir dir;
    const std::string six = "[Options]\nLCaseTag=1\nBlankFile=1\nSysBrowser=1\nMRUSize=4\nHColor=1\nBrowserPath=\n";
    writeBytes(dir.file("scrivlet.ini"), six + "[MRU]\nCount=4\n");
    {
        // An older file: everything on, and written back as it was.
        Startup start(dir.path());
        // None of the four help options is in the file, so each loads as on, and writing back adds
        // no key for them.
        for (bool on : {start.record.closeTags, start.record.completeNames, start.record.matchTags,
                        start.record.foldElements})
            EXPECT_TRUE(on);
        EXPECT_TRUE(writeSettings(start.record));
        EXPECT_EQ(readBytes(start.file), six + "[MRU]\nCount=4\n");
        start.record.matchTags = false;
        start.record.foldElements = false;
        EXPECT_TRUE(writeSettings(start.record));
        // Only the two switched off get keys, added after the existing options.
        EXPECT_EQ(readBytes(start.file), six + "MatchTags=0\nFoldElements=0\n[MRU]\nCount=4\n");
    }
    Startup again(dir.path());
    EXPECT_TRUE(again.record.closeTags);
    EXPECT_TRUE(again.record.completeNames);
    EXPECT_FALSE(again.record.matchTags);
    EXPECT_FALSE(again.record.foldElements);
    // Switched on again, a key the file holds says so.
    again.record.matchTags = true;
    EXPECT_TRUE(writeSettings(again.record));
    // Once a key is in the file, switching it on is written as 1 instead of dropping the key.
    EXPECT_EQ(readBytes(again.file), six + "MatchTags=1\nFoldElements=0\n[MRU]\nCount=4\n");
}

TEST(Settings, NamesInOtherLetterCaseAreFoundAndRewrittenInPlace)
{
    TempDir dir;
    // The file's name, section names and keys are all in other cases, it uses CRLF line ends, and
    // a comment line comes first.
    writeBytes(dir.file("Scrivlet.INI"), "; mine\r\n[options]\r\nlcasetag=0\r\nmrusize=6\r\n\r\n[mru]\r\ncount=6\r\n");
    Startup start(dir.path());
    EXPECT_EQ(start.file, dir.file("Scrivlet.INI"));
    EXPECT_FALSE(start.record.LCTag);
    EXPECT_EQ(start.mruSize, 6);
    start.record.LCTag = true;
    EXPECT_TRUE(writeSettings(start.record));
    // lcasetag is rewritten under its own spelling. The missing keys are added in CRLF before the
    // blank line that ends the section, and the comment is kept.
    EXPECT_EQ(readBytes(start.file), "; mine\r\n[options]\r\nlcasetag=1\r\nmrusize=6\r\nBlankFile=1\r\n"
                                     "SysBrowser=1\r\nHColor=1\r\nBrowserPath=\r\n\r\n[mru]\r\ncount=6\r\n");
    // No second file is created under the exact name.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"Scrivlet.INI"}) << "one file for options and list";
}

// A value of every option other than its default, as the dialog would hand it over.
OptionInput otherThanDefault(const OptionRow& row)
{
    // Booleans are flipped, whole numbers are given as text three above their default the way a
    // dialog's field hands them over, and any other option gets a path.
    if (const bool* def = std::get_if<bool>(&row.def))
        return !*def;
    if (const int* def = std::get_if<int>(&row.def))
        return std::to_string(*def + 3);
    return std::string("/opt/my browser/run --new");
}

SettingsRecord everyOptionChanged(const std::string& file)
{
    SettingsRecord record;
    record.settingsPath = file;
    // Every table row is set through the dialog's input path, so a row that takeOptionInput
    // ignores would keep its default and fail the next test.
    for (const OptionRow& row : OptionRows)
        takeOptionInput(record, row, otherThanDefault(row));
    return record;
}

TEST(OptionTable, EveryRowRoundTripsAndAFileWithoutItsKeyGivesItsDefault)
{
    TempDir dir;
    const std::string file = dir.file("scrivlet.ini");
    const SettingsRecord written = everyOptionChanged(file);
    ASSERT_TRUE(writeSettings(written));
    const std::string full = readBytes(file);

    std::size_t previous = 0;
    for (const OptionRow& row : OptionRows) {
        SCOPED_TRACE(std::string(row.key));
        // Each written value must differ from the default, so the round trip below actually shows
        // the row's effect.
        EXPECT_NE(optionInput(written, row), optionInput(SettingsRecord{}, row)) << "the case changes nothing";
        const std::size_t at = full.find("\n" + std::string(row.key) + "=");
        ASSERT_NE(at, std::string::npos) << "not written back";
        // Keys must appear in the file in the rows' order.
        EXPECT_GT(at, previous) << "written out of the rows' order";
        previous = at;

        SettingsRecord read;
        loadSettings(read, file, readMRUSize(file));
        EXPECT_EQ(optionInput(read, row), optionInput(written, row)) << "not read back as written";

        // A file of an older version, without this key: the default, and every other option as stored.
        std::string older = full;
        // The erase starts at the key and runs through its newline. In "\nK=1\n" with `at` on the
        // first newline, the next newline is 4 bytes on, so "K=1\n" is removed.
        older.erase(at + 1, older.find('\n', at + 1) - at);
        const std::string olderFile = dir.file("older.ini");
        writeBytes(olderFile, older);
        SettingsRecord fromOlder;
        loadSettings(fromOlder, olderFile, readMRUSize(olderFile));
        for (const OptionRow& other : OptionRows)
            EXPECT_EQ(optionInput(fromOlder, other), optionInput(&other == &row ? SettingsRecord{} : written, other))
                << other.key;
    }
}

TEST(OptionTable, DialogInputsAreTakenAsTheProgramKeepsThem)
{
    // A key missing from the table throws, so a mistyped key fails the test instead of reading
    // another row.
    const auto rowOf = [](std::string_view key) -> const OptionRow& {
        for (const OptionRow& row : OptionRows)
            if (row.key == key)
                return row;
        throw std::logic_error("no such option");
    };
    const std::string p100(100, 'p');
    const struct {
        const char* fault;
        std::string_view key;
        OptionInput input;
        OptionInput kept;
    } cases[] = {
        {"a check state lost", "LCaseTag", false, false},
        {"a typed size not taken", "MRUSize", std::string("12"), std::string("12")},
        {"an empty size not 0", "MRUSize", std::string(""), std::string("0")},
        {"blanks, sign and trailing text not read as the leading number", "MRUSize", std::string(" -5x"),
         std::string("-5")},
        {"a size beyond int not held at its end", "MRUSize", std::string("99999999999"), std::to_string(INT_MAX)},
        {"a path over 100 bytes not cut to its first 100", "BrowserPath", p100 + "qqq", p100},
        {"a path cut inside a UTF-8 character", "BrowserPath", std::string(99, 'p') + "\xc3\xa9", std::string(99, 'p')},
        {"an input of the other kind taken", "MRUSize", true, std::string("4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SettingsRecord record;
        takeOptionInput(record, rowOf(c.key), c.input);
        EXPECT_EQ(optionInput(record, rowOf(c.key)), c.kept);
    }
}

TEST(Settings, WriteBackToAnUnwritablePlaceFailsQuietly)
{
    TempDir dir;
    SettingsRecord record;
    // The folder "gone" does not exist, so writing must return false and leave nothing behind in
    // the directory.
    record.settingsPath = dir.file("gone/scrivlet.ini");
    EXPECT_FALSE(writeSettings(record));
    EXPECT_TRUE(dir.listing().empty());
}

} // namespace
