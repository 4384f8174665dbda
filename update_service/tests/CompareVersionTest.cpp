// CompareVersion: which offered versions count as newer than the installed one.

#include "platform/error/RuntimeError.h"
#include "platform/testing/CaseName.h"
#include "update_service/CompareVersion.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// A test name for a case: both versions, spelled out.
template <typename Info>
std::string versionsName(const Info& info)
{
    using testing_support::spelledName;
    // Joins the two spelled-out versions with "_vs_", so each case's name shows both operands.
    return spelledName(QString::fromUtf8(info.param.offered)) + "_vs_" + spelledName(QString::fromUtf8(info.param.installed));
}

// Shared by both case types, which need only the offered and installed members.
template <typename Case>
void printVersions(const Case& c, std::ostream* os)
{
    *os << '"' << c.offered << "\" against \"" << c.installed << '"';
}

// result is 1 when offered is newer, -1 when older and 0 when equal, as the cases below use it.
struct VersionCase {
    const char* offered;
    const char* installed;
    int result;
};

void PrintTo(const VersionCase& c, std::ostream* os) { printVersions(c, os); }

class CompareVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionTest, ComparesPartByPartAsNumbers)
{
    const VersionCase& c = GetParam();
    // Offered comes first and installed second; the sign is taken from the offered version's side.
    EXPECT_EQ(CompareVersion(QString::fromUtf8(c.offered), QString::fromUtf8(c.installed)), c.result)
        << c.offered << " against " << c.installed;
}

// Parts are compared as numbers from the left, only as far as the offered version has parts. "2.0"
// against "2.0.5" is 0 because the third installed part is never reached, while "2.0.1" against
// "2.0" is 1 because a missing installed part counts as 0. Parts beyond 16-bit and even 64-bit
// integer range still compare correctly.
INSTANTIATE_TEST_SUITE_P(
    Versions, CompareVersionTest,
    ::testing::Values(VersionCase{"2.10", "2.9", 1},          // numeric parts, not text
                      VersionCase{"2.9", "2.10", -1},
                      VersionCase{"2.0", "2.0.5", 0},          // the extra installed part is not compared
                      VersionCase{"2.0.1", "2.0", 1},          // a missing installed part is 0
                      VersionCase{"4.2.1", "", 1},              // no Version: any part above 0 is newer
                      VersionCase{"0.0", "", 0},
                      VersionCase{"4.2.1", "4.2.1", 0},
                      VersionCase{"4.1.9", "4.2.0", -1},
                      VersionCase{"3.40000", "3.100000", -1},   // parts above 32767
                      VersionCase{"3.100000", "3.40000", 1},
                      VersionCase{"1.99999999999999999999", "1.99999999999999999998", 1},
                      VersionCase{"010", "9", 1},               // leading zeros do not count
                      VersionCase{"007", "7", 0},
                      VersionCase{"4..1", "4.0.0", 1},          // an empty part is 0
                      VersionCase{"4..", "4.0.0", 0},
                      VersionCase{"4.2.", "4.2.1", -1},
                      VersionCase{"", "4.2", -1},               // an empty offered version is never newer
                      VersionCase{"", "", 0},
                      VersionCase{"", "0.3", 0}),
    [](const auto& info) { return versionsName(info); });

struct MismatchCase {
    const char* offered;
    const char* installed;
};

void PrintTo(const MismatchCase& c, std::ostream* os) { printVersions(c, os); }

class VersionMismatchTest : public ::testing::TestWithParam<MismatchCase> {};

// A part that is not plain ASCII digits raises a type-mismatch run-time error, including signs,
// spaces, suffixes and non-ASCII digits. FAIL is reached only if no error was thrown.
TEST_P(VersionMismatchTest, APartThatIsNoNumberIsATypeMismatch)
{
    try {
        CompareVersion(QString::fromUtf8(GetParam().offered), QString::fromUtf8(GetParam().installed));
        FAIL() << "no error for " << GetParam().offered << " against " << GetParam().installed;
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::TypeMismatch);
        EXPECT_EQ(error.description(), QStringLiteral("Type mismatch"));
    }
}

// The bad part can be on either side: in the second case it is in the installed version, "4.x.0".
INSTANTIATE_TEST_SUITE_P(Versions, VersionMismatchTest,
                         ::testing::Values(MismatchCase{"4.2.a", "4.2.0"}, MismatchCase{"4.2.1", "4.x.0"},
                                           MismatchCase{"4.-2", "4.1"}, MismatchCase{"4.+2", "4.1"},
                                           MismatchCase{"4. 2", "4.1"}, MismatchCase{"4.2beta", "4.1"},
                                           MismatchCase{"\u0664.2", "4.1"}),   // an Arabic-Indic four
                         [](const auto& info) { return versionsName(info); });

}  // namespace
