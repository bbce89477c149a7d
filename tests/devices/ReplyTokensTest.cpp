/*
 * Tests copying a C string into the fixed-size token buffer, and splitting a reply line at any of
 * a set of delimiter characters. Tokens collects the split tokens in order, so one comparison
 * checks the split. The cases cover runs of delimiters, a line with no delimiter, empty lines, and
 * more tokens than are kept. Prefix matching is checked with StartWith.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/ReplyTokens.h"

namespace {

// The buffer is filled with 'Z' first, so strlen can only match if a terminator was written. 511
// characters fit, and 512 or 2000 are cut to 511. A null source copies nothing and still leaves an
// empty string.
TEST(CopyToTokenBuffer, CopiesAtMost511CharactersAndTerminates)
{
    const struct {
        size_t length;
        size_t copied;
    } cases[] = {{0, 0}, {1, 1}, {511, 511}, {512, 511}, {2000, 511}};
    for (const auto& c : cases) {
        char buffer[kTokenBufferSize];
        std::memset(buffer, 'Z', sizeof buffer);
        const std::string text(c.length, 'a');
        EXPECT_EQ(CopyToTokenBuffer(buffer, text.c_str()), c.copied) << c.length;
        EXPECT_EQ(std::strlen(buffer), c.copied) << c.length;
    }
    char buffer[kTokenBufferSize];
    EXPECT_EQ(CopyToTokenBuffer(buffer, nullptr), 0u);
    EXPECT_STREQ(buffer, "");
}

std::vector<std::string> Tokens(const ReplyTokens& t)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < t.Count(); ++i)
        out.emplace_back(t[i]);
    return out;
}

TEST(ReplyTokens, SplitsAtAnyDelimiterSkippingEmptyTokens)
{
    std::string many;
    // This builds "0,1,...,24," with 25 numbers, but only the first 20 tokens are kept.
    for (int i = 0; i < 25; ++i)
        many += std::to_string(i) + ",";
    const struct {
        std::string line;
        const char* delimiters;
        std::vector<std::string> tokens;
    } cases[] = {
        {"$> Save Complete", " ,\t", {"$>", "Save", "Complete"}},
        {"$>,,Save\t \tComplete,", " ,\t", {"$>", "Save", "Complete"}},
        {"$> Save Complete", ",", {"$> Save Complete"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {many, ",", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
                     "18", "19"}},
    };
    for (const auto& c : cases) {
        const ReplyTokens tokens(c.line.c_str(), c.delimiters);
        EXPECT_EQ(Tokens(tokens), c.tokens) << c.line;
        // Indexing one past the last token gives an empty string, even when there are no tokens.
        EXPECT_EQ(tokens[c.tokens.size()], "") << c.line;
    }
    const ReplyTokens t("$>JRAD,3,OK", ",");
    // StartWith is true when the given texts match the first tokens in order. It is false when
    // more texts are given than there are tokens, or when any one of them differs.
    EXPECT_TRUE(t.StartWith({"$>JRAD", "3"}));
    EXPECT_TRUE(t.StartWith({"$>JRAD", "3", "OK"}));
    EXPECT_FALSE(t.StartWith({"$>JRAD", "3", "OK", "more"}));
    EXPECT_FALSE(t.StartWith({"$>JRAD", "2"}));
}

}  // namespace
