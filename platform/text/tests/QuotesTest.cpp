/*
 * Checks withoutQuotes against a table. Only a text with a quote at both ends loses them, and then
 * only the outer pair, so """a""" keeps ""a"". A blank outside the quotes keeps them too.
 */
#include "platform/text/Quotes.h"

#include <gtest/gtest.h>

namespace {

TEST(Quotes, OnlyATextQuotedAtBothEndsLosesItsQuotes)
{
    const struct {
        const char16_t* text;
        const char16_t* stripped;
    } cases[] = {
        {u"\"x\"", u"x"},
        {u"\"\"", u""},
        {u"\"", u"\""},
        {u"", u""},
        {u"\"C:\\Program Files\\x.exe\"", u"C:\\Program Files\\x.exe"},
        {u"\"left only", u"\"left only"},
        {u"right only\"", u"right only\""},
        {u"\"\"\"a\"\"\"", u"\"\"a\"\""},
        {u" \"x\" ", u" \"x\" "},
    };
    // The input text goes into the failure message.
    for (const auto& test : cases)
        EXPECT_EQ(text::withoutQuotes(test.text), QString::fromUtf16(test.stripped)) << QString::fromUtf16(test.text).toStdString();
}

}  // namespace
