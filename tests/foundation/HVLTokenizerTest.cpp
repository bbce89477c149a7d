/*
 * Checks HVLTokenizer both in the loop its callers use, HasMoreTokens before each NextToken, and
 * when called directly. Through the loop, a text without any delimiter gives no tokens. A trailing
 * or leading delimiter yields an empty token, and the text after the last delimiter still comes
 * out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/HVLTokenizer.h"

namespace {

std::vector<std::string> Loop(const std::string& text, const char* delimiter)
{
    HVLTokenizer tokenizer(text);
    if (delimiter)
        tokenizer.SetDelimiter(delimiter);
    std::vector<std::string> tokens;
    // The 100-token cap ends the loop should HasMoreTokens never turn false.
    while (tokenizer.HasMoreTokens() && tokens.size() < 100)
        tokens.push_back(tokenizer.NextToken());
    return tokens;
}

TEST(HVLTokenizer, TheCallingLoopGivesTheTokens)
{
    const struct {
        std::string text;
        const char* delimiter;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",a", ",", {"", "a"}},
        {"abc", ",", {}},
        {"", ",", {}},
        {"one two", nullptr, {"one", "two"}},  // a blank unless changed
        {"$>JBAUD,19200\n$>JSAVE,OK", "\n", {"$>JBAUD,19200", "$>JSAVE,OK"}},
        {"Blend*12.5*kg", "*", {"Blend", "12.5", "kg"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Loop(c.text, c.delimiter), c.tokens) << c.text;
}

TEST(HVLTokenizer, CalledDirectlyOnATextWithoutDelimiter)
{
    HVLTokenizer tokenizer("whole");
    tokenizer.SetDelimiter(",");
    EXPECT_FALSE(tokenizer.HasMoreTokens());
    // The first direct call returns an empty token. After it, the whole text is still waiting as
    // one more token.
    EXPECT_EQ(tokenizer.NextToken(), "");
    EXPECT_TRUE(tokenizer.HasMoreTokens());
    EXPECT_EQ(tokenizer.NextToken(), "whole");
    EXPECT_FALSE(tokenizer.HasMoreTokens());
}

}  // namespace
