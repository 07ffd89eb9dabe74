/*
 * Table tests for instanceSocketName, which maps a display string to a socket file name, and
 * isPrivateFolder, which judges a folder's facts against a user id.
 */
#include "core/instancename.h"

#include <gtest/gtest.h>

using namespace scrivlet;

TEST(InstanceName, OneSocketPerDisplayAndAPlainFileName)
{
    struct Row {
        const char* display;
        const char* socket;
    };
    const Row rows[] = {
        {":0", "scrivlet-_0"},
        {":0.1", "scrivlet-_0"},       // another screen of the same display
        {"unix:0", "scrivlet-_0"},     // the local host named
        {"localhost:0.0", "scrivlet-_0"},
        {":1", "scrivlet-_1"},
        {"remote:10.0", "scrivlet-remote_10"},
        {"wayland-0", "scrivlet-wayland-0"},
        {"", "scrivlet-default"},
        {"../../x/y", "scrivlet-.._.._x_y"}, // no slash survives: the socket stays in its folder
    };
    // Going by the rows: an empty, unix or localhost host part is dropped and any other host kept;
    // the screen number after the dot is dropped; ':' becomes '_'; an empty display gives default;
    // and '/' becomes '_' while dots stay, so ../../x/y turns into .._.._x_y.
    for (const Row& row : rows)
        EXPECT_EQ(instanceSocketName(row.display), row.socket) << "display \"" << row.display << '"';
}

TEST(InstanceName, OnlyTheUsersOwnClosedFolderIsPrivate)
{
    const unsigned me = 1000;
    struct Row {
        const char* what;
        FolderFacts folder;
        bool isPrivate;
    };
    // Each FolderFacts row gives, by its labels, whether the entry is a real folder, its owner id
    // and its mode bits. Among these rows only the folder owned by 1000 with mode 0700 passes;
    // losing owner write (0500) fails just as any group, other or sticky bit does.
    const Row rows[] = {
        {"own folder 0700", {true, me, 0700}, true},
        {"another user's folder", {true, 1001, 0700}, false},
        {"root's folder", {true, 0, 0700}, false},
        {"group may enter", {true, me, 0710}, false},
        {"anyone may write (sticky /tmp)", {true, me, 01777}, false},
        {"others may list", {true, me, 0704}, false},
        {"a link or a file, not a folder", {false, me, 0700}, false},
        {"owner cannot write into it", {true, me, 0500}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isPrivateFolder(row.folder, me), row.isPrivate) << row.what;
}
