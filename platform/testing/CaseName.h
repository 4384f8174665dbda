#pragma once
// For parameterized tests: each case named by what it is, the same in every build, so that a
// failure reads and a test's name stays put. A name holds letters, digits and "_" only.

#include <QString>
#include <string>
#include <string_view>

namespace testing_support {

// A name from a text that says what the case is ("page too narrow" gives "page_too_narrow"):
// letters and digits stay, every run of other characters becomes one "_".
std::string caseName(const QString& description);
std::string caseName(std::string_view description);
inline std::string caseName(const char* description) { return caseName(std::string_view(description)); }

// A name from the very text a case works on, where its punctuation tells cases apart: each
// punctuation mark is spelled out ("C:\.." gives "C_colon_backslash_dot_dot"), another
// character is given by its code ("U00E9"), and an empty text is "empty".
std::string spelledName(const QString& text);

// Names each case by its member `name`, a description.
struct ByName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return caseName(info.param.name);
    }
};

}  // namespace testing_support
