#include "platform/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

// Found by fuzzing: the framework's own check takes overlong forms and
// surrogates for text, and its text functions read them as other characters.
TEST (Utf8Text, AcceptsShortestFormsOnly)
{
    const struct
    {
        std::string bytes;
        bool valid;
    } cases[] = {
        { "", true },
        { "plain ASCII;/", true },
        { std::string ("zero\0inside", 11), true },
        { "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true }, // 2, 3 and 4 bytes
        { "\xf4\x8f\xbf\xbf", true }, // U+10FFFF
        { "\xc0\xbb", false }, // ';' in two bytes
        { "\xc0\xaf", false }, // '/' in two bytes
        { "\xe0\x80\xaf", false }, // '/' in three bytes
        { "\xf0\x80\x80\xaf", false }, // '/' in four bytes
        { "\xed\xa0\x80", false }, // a UTF-16 surrogate
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xff\xfe", false },
        { "\x80", false }, // a continuation byte alone
        { "\xc3", false }, // cut short
        { "\xe2\x82", false },
        { "\xc3(", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (Utf8Text::isValid (c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}
