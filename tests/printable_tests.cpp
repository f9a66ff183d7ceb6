/*
 * Checks that printable escapes control bytes as \n, \r, \t or uppercase \xHH, with DEL included,
 * and leaves every other byte as it was, backslashes and bytes above 0x7F among them.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/printable.h"

namespace {

TEST(Printable, EscapesControlCharactersAndKeepsEverythingElse)
{
    const struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/tmp/plain name.spn", "/tmp/plain name.spn"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("\x01\x1b[2J\x1f\x7f", 7), "\\x01\\x1B[2J\\x1F\\x7F"},
        {"C:\\x\\y.spn", "C:\\x\\y.spn"},
        {"\xc5\x82\xc3\xb3" "d\xc5\xba \x80\xff", "\xc5\x82\xc3\xb3" "d\xc5\xba \x80\xff"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printable(c.text), c.shown);
    }
}

}  // namespace
