/*
 * Tests how the last open documents are kept in a [Session] section of the settings file beside
 * its [Options]. writeLastSession stores path and caret pairs plus an active index, and
 * readLastSession reads them back, dropping entries it cannot use and remapping the active index.
 * Files are built in a TempDir through the testfiles.h helpers.
 */
#include "core/lastsession.h"

#include <gtest/gtest.h>

#include "testfiles.h"

using namespace scrivlet;
using scrivlet::testing::TempDir;

TEST(LastSession, RoundTripKeepsTheOptionsAndAShorterSessionForgetsTheRest)
{
    TempDir dir;
    const std::string ini = dir.file("scrivlet.ini");
    const std::string options = "[Options]\r\nLCaseTag=0\r\nBlankFile=1\r\n";
    scrivlet::testing::writeBytes(ini, options);

    // The third caret, 4000000000, lies past the 32-bit signed range, so an equal round trip shows
    // carets are not cut to int; the paths hold a blank and a non-ASCII byte.
    const LastSession three{{{"/w/a.htm", 12}, {"/w/b c.htm", 0}, {"/w/\xe9.htm", 4000000000LL}}, 1};
    ASSERT_TRUE(writeLastSession(ini, three));
    EXPECT_EQ(readLastSession(ini), three);
    // The options are untouched, byte for byte, with their own line ends.
    EXPECT_EQ(scrivlet::testing::readBytes(ini).substr(0, options.size()), options);

    const LastSession one{{{"/w/b c.htm", 7}}, 0};
    // Writing one entry after three must leave nothing that reads back as the old second and third
    // entries.
    ASSERT_TRUE(writeLastSession(ini, one));
    EXPECT_EQ(readLastSession(ini), one);
}

TEST(LastSession, WhatIsNotASessionEntryIsLeftOut)
{
    struct Row {
        const char* what;
        std::string section;
        LastSession expected;
    };
    // Worked active index for the second row: File0 is relative and File1 empty, so only File2 is
    // kept and Active=2 becomes 0. When the active entry is dropped, or is out of range as
    // Active=7 is with two entries, the index reads as -1.
    const Row rows[] = {
        {"no section: an old settings file", "", {}},
        {"relative and empty paths left out, the active index follows",
         "Count=3\nFile0=rel.htm\nCaret0=1\nFile1=\nFile2=/a.htm\nCaret2=5\nActive=2\n", {{{"/a.htm", 5}}, 0}},
        {"bad and negative carets read as 0", "Count=2\nFile0=/a.htm\nCaret0=x1\nFile1=/b.htm\nCaret1=-3\nActive=7\n",
         {{{"/a.htm", 0}, {"/b.htm", 0}}, -1}},
        {"entries past the count are not read", "Count=1\nFile0=/a.htm\nFile1=/b.htm\nActive=0\n", {{{"/a.htm", 0}}, 0}},
        {"the active document left out", "Count=2\nFile0=x\nFile1=/b.htm\nActive=0\n", {{{"/b.htm", 0}}, -1}},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const std::string ini = dir.file("scrivlet.ini");
        // The options come first; a [Session] header and the row's keys follow only when the row
        // has any, and no section at all reads as an empty session.
        scrivlet::testing::writeBytes(ini, "[Options]\nBlankFile=1\n" + (row.section.empty() ? "" : "[Session]\n" + row.section));
        EXPECT_EQ(readLastSession(ini), row.expected) << row.what;
    }
}

TEST(LastSession, APathWithALineBreakIsNotStored)
{
    // A line break would forge keys of its own in the file.
    TempDir dir;
    const std::string ini = dir.file("scrivlet.ini");
    // The first path holds a line break, so it is left out when written; the active index 1 then
    // points at /b.htm, which reads back as entry 0.
    ASSERT_TRUE(writeLastSession(ini, {{{"/a\nFile1=/etc/passwd", 1}, {"/b.htm", 2}}, 1}));
    EXPECT_EQ(readLastSession(ini), (LastSession{{{"/b.htm", 2}}, 0}));
}
