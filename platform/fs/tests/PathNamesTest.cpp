/*
 * Checks applyNames, which applies a Windows-style relative path in place to a list of names, and
 * isSeparator, which accepts both slashes.
 */
#include "platform/fs/PathNames.h"

#include <gtest/gtest.h>

namespace {

TEST(PathNames, DotsApplyAsWindowsAppliesThemAndNeverClimbAboveTheFirstName)
{
    const struct {
        const char* start;   // names joined by "/"
        const char* path;
        const char* names;   // the names afterwards, joined by "/"
        bool staysBelow;
    } cases[] = {
        {"", "a\\b/c", "a/b/c", true},
        {"", "\\\\a//.\\b\\", "a/b", true},
        {"w", "..\\x", "x", true},
        {"w/v", "..\\..", "", true},
        {"w", "a\\..\\..\\b", "b", true},
        {"", "..", "", false},
        {"", "a/../../b", "b", false},
        {"w", "../../../x/./y", "x/y", false},
        {"", ".../..", "", true},   // "..." is a name like any other
        {"", "", "", true},
    };
    // Empty names and '.' vanish, and '..' removes the last name, even one from start. A '..' with
    // nothing left to remove is dropped and makes the result false, but the rest of the path still
    // applies.
    for (const auto& test : cases) {
        QStringList names = QString::fromLatin1(test.start).split(u'/', Qt::SkipEmptyParts);
        EXPECT_EQ(fs::applyNames(names, QString::fromLatin1(test.path)), test.staysBelow) << test.path;
        EXPECT_EQ(names.join(u'/'), QString::fromLatin1(test.names)) << test.path;
    }
}

TEST(PathNames, BothSlashesSeparate)
{
    EXPECT_TRUE(fs::isSeparator(u'\\'));
    EXPECT_TRUE(fs::isSeparator(u'/'));
    EXPECT_FALSE(fs::isSeparator(u':'));
}

}  // namespace
