/*
 * Checks TRecentFiles, a recent-files list stored in the settings file's MRU section as Count and
 * numbered MRU keys, newest first. Each fixture test gets a fresh directory and file path. A test
 * may first write the file to set the stored state, then builds the list and calls SaveMenuChoice.
 * It then compares entries(), GetMenuText for menu command ids and the exact bytes left in the
 * file. This shows both what the user sees and how the file is rewritten in place.
 */
#include "core/recentfiles.h"

#include <gtest/gtest.h>

#include "testfiles.h"

using namespace scrivlet;
using scrivlet::testing::TempDir;
using scrivlet::testing::readBytes;
using scrivlet::testing::writeBytes;

namespace {

using Paths = std::vector<std::string>;

// Keeps only the paths, in entries() order, so expectations compare plain path lists without slot
// indices.
Paths shown(const TRecentFiles& list)
{
    Paths paths;
    for (const TRecentFiles::Entry& e : list.entries())
        paths.push_back(e.path);
    return paths;
}

// `dir` is declared before `file` because members are initialised in declaration order, and file's
// initializer calls dir.file().
class RecentFiles : public ::testing::Test {
protected:
    TempDir dir;
    const std::string file = dir.file("scrivlet.ini");
};

TEST_F(RecentFiles, CapacityIsWrittenAsCountAtEveryStart)
{
    // Each pair is a requested size and the expected capacity: 25 is capped at 10 and a negative
    // size becomes 0. Only the Count line may change; MRUSize and MRU0 must stay byte for byte.
    const std::pair<int, int> sizes[] = {{25, 10}, {4, 4}, {0, 0}, {-5, 0}};
    for (const auto& [requested, capacity] : sizes) {
        writeBytes(file, "[Options]\nMRUSize=1\n[MRU]\nCount=7\nMRU0=/a\n");
        const TRecentFiles list(file, requested);
        EXPECT_EQ(list.capacity(), capacity) << requested;
        EXPECT_EQ(readBytes(file), "[Options]\nMRUSize=1\n[MRU]\nCount=" + std::to_string(capacity) + "\nMRU0=/a\n")
            << requested;
    }
}

TEST_F(RecentFiles, AddingPutsTheNewestFirstAndMovesAReopenedOneUp)
{
    TRecentFiles list(file, 4);
    list.SaveMenuChoice("/w/a.htm");
    list.SaveMenuChoice("/w/b.htm");
    list.SaveMenuChoice("/w/c.htm");
    EXPECT_EQ(shown(list), (Paths{"/w/c.htm", "/w/b.htm", "/w/a.htm"}));
    // Count holds the capacity, 4, not the three entries stored.
    EXPECT_EQ(readBytes(file), "[MRU]\nCount=4\nMRU0=/w/c.htm\nMRU1=/w/b.htm\nMRU2=/w/a.htm\n");

    // /a is already in slot MRU2, so reopening it takes it out there before putting it first; the
    // list still holds three paths, not four.
    list.SaveMenuChoice("/w/a.htm");
    EXPECT_EQ(shown(list), (Paths{"/w/a.htm", "/w/c.htm", "/w/b.htm"})) << "listed once, on top";
    EXPECT_EQ(readBytes(file), "[MRU]\nCount=4\nMRU0=/w/a.htm\nMRU1=/w/c.htm\nMRU2=/w/b.htm\nMRU3=\nMRU4=\n")
        << "removal moves a missing entry up as an empty value and empties the last";
}

TEST_F(RecentFiles, PathsDifferingInLetterCaseAreDifferentFiles)
{
    // Paths are compared byte for byte, so a case difference makes two entries.
    TRecentFiles list(file, 4);
    list.SaveMenuChoice("/w/Index.htm");
    list.SaveMenuChoice("/w/index.htm");
    EXPECT_EQ(shown(list), (Paths{"/w/index.htm", "/w/Index.htm"}));
}

TEST_F(RecentFiles, TheNamePushedOutStaysPastTheListUntilALargerCount)
{
    {
        // With capacity 2, the third save pushes /a to MRU2 in the file while the list shows only
        // two paths.
        TRecentFiles list(file, 2);
        for (const char* path : {"/a", "/b", "/c"})
            list.SaveMenuChoice(path);
        EXPECT_EQ(shown(list), (Paths{"/c", "/b"}));
        EXPECT_EQ(readBytes(file), "[MRU]\nCount=2\nMRU0=/c\nMRU1=/b\nMRU2=/a\n");
        EXPECT_EQ(list.GetMenuText(TRecentFiles::FirstCommandId + 2), "") << "past the list is no entry";
    }
    // A list built with capacity 3 over the same file shows /a again, since its slot was never
    // cleared.
    const TRecentFiles larger(file, 3);
    EXPECT_EQ(shown(larger), (Paths{"/c", "/b", "/a"}));
}

TEST_F(RecentFiles, SizeZeroShowsNothingButStillStoresTheNewestAsMRU0)
{
    // Capacity 0 shows nothing, but each save still writes the newest path to MRU0, replacing the
    // one before.
    TRecentFiles list(file, 0);
    list.SaveMenuChoice("/a");
    list.SaveMenuChoice("/b");
    EXPECT_TRUE(list.entries().empty());
    EXPECT_EQ(readBytes(file), "[MRU]\nCount=0\nMRU0=/b\n");
}

TEST_F(RecentFiles, EmptyMissingAndDefaultEntriesAreSkippedKeepingTheirIndex)
{
    // Count is 5. MRU1 is empty, MRU2 holds "Default", MRU3 is absent and MRU5 is beyond Count, so
    // only slots 0 and 4 are listed, each under its own index.
    writeBytes(file, "[MRU]\nCount=5\nMRU0=/a\nMRU1=\nMRU2=Default\nMRU4=/e\nMRU5=/past\n");
    const TRecentFiles list(file, 5);
    const std::vector<TRecentFiles::Entry> entries = list.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_EQ(entries[1].index, 4);
    EXPECT_EQ(entries[1].path, "/e");

    struct Row {
        int commandId;
        const char* path;
    };
    // Command ids follow slot indexes: 31990 reads MRU0 and 31994 reads MRU4. Ids for skipped
    // slots, for the slot past Count (31995) and for the id below the first (31989) all give empty
    // text.
    const Row rows[] = {
        {31990, "/a"}, {31994, "/e"}, {31991, ""}, {31992, ""}, {31993, ""}, {31995, ""}, {31989, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(list.GetMenuText(row.commandId), row.path) << row.commandId;
}

TEST_F(RecentFiles, ADefaultEntryIsNotCopiedDown)
{
    writeBytes(file, "[MRU]\nCount=3\nMRU0=/a\nMRU1=Default\nMRU2=/c\n");
    TRecentFiles list(file, 3);
    list.SaveMenuChoice("/n");
    // Inserting /n moves /a from MRU0 into MRU1 over "Default". MRU2 keeps /c instead of taking
    // the "Default" value from above, and /c is also copied into MRU3.
    EXPECT_EQ(readBytes(file), "[MRU]\nCount=3\nMRU0=/n\nMRU1=/a\nMRU2=/c\nMRU3=/c\n");
    EXPECT_EQ(shown(list), (Paths{"/n", "/a", "/c"}));
}

TEST_F(RecentFiles, DuplicatesFromAnEditedFileAllGiveWayToTheNewTop)
{
    // /x is stored twice; saving /x removes both copies before putting one on top, leaving /x and
    // /y.
    writeBytes(file, "[MRU]\nCount=3\nMRU0=/x\nMRU1=/y\nMRU2=/x\n");
    TRecentFiles list(file, 3);
    list.SaveMenuChoice("/x");
    EXPECT_EQ(shown(list), (Paths{"/x", "/y"}));
}

// The list is const and built once, yet each entries() call follows the Count then in the file.
TEST_F(RecentFiles, CountIsReadBackWheneverTheListIsUsed)
{
    std::string lines = "[MRU]\nCount=4\n";
    for (int i = 0; i < 12; ++i)
        lines += "MRU" + std::to_string(i) + "=/f" + std::to_string(i) + "\n";
    writeBytes(file, lines);
    const TRecentFiles list(file, 4);
    EXPECT_EQ(list.entries().size(), 4u);

    writeBytes(file, "[MRU]\nCount=2\n" + lines.substr(lines.find("MRU0")));
    EXPECT_EQ(list.entries().size(), 2u) << "another program's Count is followed";
    // With twelve stored paths and Count=50, the list stops at 10 entries.
    writeBytes(file, "[MRU]\nCount=50\n" + lines.substr(lines.find("MRU0")));
    EXPECT_EQ(list.entries().size(), 10u) << "never more entries than menu commands";
}

TEST_F(RecentFiles, LongPathsAreKeptWhole)
{
    // A path cut to a fixed buffer would open a different file.
    const std::string longPath = "/" + std::string(1000, 'd') + "/page.htm";
    TRecentFiles list(file, 4);
    list.SaveMenuChoice(longPath);
    EXPECT_EQ(list.GetMenuText(TRecentFiles::FirstCommandId), longPath);
    EXPECT_EQ(shown(list), Paths{longPath});
}

TEST_F(RecentFiles, APathThatCannotBeStoredLeavesTheListAsItWas)
{
    TRecentFiles list(file, 4);
    list.SaveMenuChoice("/a");
    const std::string before = readBytes(file);
    // A path holding newlines would write a new [Options] section into the file, and an empty path
    // names no file; both saves must leave the file byte for byte as before.
    list.SaveMenuChoice("/evil\n[Options]\nLCaseTag=0");
    list.SaveMenuChoice("");
    EXPECT_EQ(readBytes(file), before);
}

// Each row gets its own directory and a stored entry with a lone CR. One save must show the
// expected list and drop the CR from the file, and a second save must still put its path first.
TEST(RecentFilesBadEntry, IsDroppedAndNeverBlocksTheOthers)
{
    struct Row {
        const char* fault;
        std::string entries;
        std::string added;
        Paths shown;
    };
    const Row rows[] = {
        {"a lone CR in the newest entry refused every later update of the list",
         "MRU0=/a\rb\nMRU1=/c\n", "/d", {"/d", "/c"}},
        {"a lone CR in an entry moving up, as a listed file is opened again, refused the update",
         "MRU0=/c\nMRU1=/a\rb\nMRU2=/e\n", "/c", {"/c", "/e"}},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const std::string file = dir.file("scrivlet.ini");
        writeBytes(file, "[MRU]\nCount=4\n" + row.entries);
        TRecentFiles list(file, 4);
        list.SaveMenuChoice(row.added);
        EXPECT_EQ(shown(list), row.shown) << row.fault;
        EXPECT_EQ(readBytes(file).find('\r'), std::string::npos) << row.fault << ": the bad value must be dropped";
        list.SaveMenuChoice("/z");
        EXPECT_EQ(shown(list).front(), "/z") << row.fault;
    }
}

} // namespace
