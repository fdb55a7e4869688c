#include "platform/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every code point is 10 px wide, so widths below read as "characters x 10".
int tenPerCodePoint(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n * 10;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, NormalisesLineBreaks) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\r\nb", "a\nb"},           {"a\rb", "a\nb"},     {"a\r\rb", "a\n\nb"},
        {"a\r\n\r\nb\r", "a\n\nb\n"}, {"a\n\rb", "a\n\nb"}, {"关卡\r\n一", "关卡\n一"},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::normaliseLineBreaks(c.in), c.out) << c.in;
}

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    bool wrap;
    Lines expected;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << '"' << c.text << "\" in " << c.width << " px"; }

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, BreaksWhereTheRulesAllow) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(tk::layoutLines(c.text, c.width, c.wrap, tenPerCodePoint), c.expected);
}

const WrapCase kWrapCases[] = {
    // explicit breaks, with and without wrapping
    {"Empty", "", 100, true, {""}},
    {"NoWrapKeepsLongLine", "hello world again", 30, false, {"hello world again"}},
    {"NoWrapStillBreaksAtNewline", "ab\ncd", 10, false, {"ab", "cd"}},
    {"NewlinesKeepEmptyLines", "ab\n\ncd\n", 100, true, {"ab", "", "cd", ""}},
    {"CarriageReturnsBreakToo", "ab\r\ncd\ref", 100, true, {"ab", "cd", "ef"}},
    // Chinese breaks anywhere
    {"CjkFitsExactly", "关卡一二三", 50, true, {"关卡一二三"}},
    {"CjkAnywhere", "关卡一二三四五", 30, true, {"关卡一", "二三四", "五"}},
    // closing marks stay with the character before them
    {"CommaPullsPreviousDown", "你好你，好", 30, true, {"你好", "你，好"}},
    {"SeveralMarksTogether", "一二三！？四", 30, true, {"一二", "三！？", "四"}},
    {"EllipsisAndQuote", "一二三…」四", 40, true, {"一二", "三…」四"}},
    {"MixedDigitsAndMarks", "关卡1，你好！", 40, true, {"关卡1，", "你好！"}},
    {"MixedDigitsAndMarksNarrow", "关卡1，你好！", 30, true, {"关卡", "1，", "你好！"}},
    {"OpeningMarkGoesDown", "一二「三」", 30, true, {"一二", "「三」"}},
    // a line ends after a phrase mark in its second half when that costs no extra line
    {"PhraseEndPreferred", "一二三四五六，七八九十甲", 80, true, {"一二三四五六，", "七八九十甲"}},
    {"PhraseEndInTheFirstHalfIgnored", "一二，三四五六七八九十", 80, true, {"一二，三四五六七", "八九十"}},
    {"PhraseEndNotWorthAnExtraLine", "一二三四五，六七八九十甲乙丙", 70, true, {"一二三四五，六", "七八九十甲乙丙"}},
    {"LineEndingAtAMarkStays", "一二三，四五六七", 40, true, {"一二三，", "四五六七"}},
    // Latin words break at spaces
    {"WordsAtSpaces", "hello world foo", 110, true, {"hello world", "foo"}},
    {"TrailingSpaceDoesNotCount", "hello world foo", 50, true, {"hello", "world", "foo"}},
    {"AsciiCommaStaysWithWord", "ab cd,", 50, true, {"ab", "cd,"}},
    {"LongWordByCharacters", "abcdefghij", 40, true, {"abcd", "efgh", "ij"}},
    {"LongWordThenShortOnes", "abcdefghij k", 40, true, {"abcd", "efgh", "ij k"}},
    {"LongWordKeepsItsComma", "abcd,", 40, true, {"abc", "d,"}},
    {"LatinBetweenCjk", "第1关 start游戏", 60, true, {"第1关", "start游", "戏"}},
    // English: a word moves down whole, with its marks, whatever they are
    {"EnglishMarksStayWithTheirWord", "Dad: a gong, quick!", 100, true, {"Dad: a", "gong,", "quick!"}},
    {"HyphenatedWordIsOneWord", "Twenty-Eight Tricks", 120, true, {"Twenty-Eight", "Tricks"}},
    {"CurlyQuotesAndApostrophe", "“Don’t!” he said", 80, true, {"“Don’t!”", "he said"}},
    {"DashStaysWithTheWordBefore", "wait — no", 60, true, {"wait —", "no"}},
    {"EllipsisStaysWithItsWord", "So… what?", 50, true, {"So…", "what?"}},
    {"NumbersAreWords", "Level 12 of 28", 80, true, {"Level 12", "of 28"}},
    {"EnglishNeverSplitsAWordThatFits", "a bb ccc dddd", 40, true, {"a bb", "ccc", "dddd"}},
    // never an endless loop, never a lost character
    {"NarrowerThanOneCharacter", "ab你", 5, true, {"a", "b", "你"}},
    {"NarrowKeepsMarkCluster", "你，", 5, true, {"你，"}},
    {"LeadingSpacesKept", "  ab", 100, true, {"  ab"}},
    {"InvalidBytesSurvive",
     "a\xff"
     "b",
     100,
     true,
     {"a\xff"
      "b"}},
};

INSTANTIATE_TEST_SUITE_P(TextLayout, Wrapping, ::testing::ValuesIn(kWrapCases),
                         [](const ::testing::TestParamInfo<WrapCase>& i) { return std::string(i.param.name); });

// Real fonts are not additive (kerning), so the breaker must measure whole
// candidate lines, not sum pieces.
TEST(TextLayout, MeasuresWholeCandidateLines) {
    auto kerned = [](const std::string& s) {
        const int w = tenPerCodePoint(s);
        return s.find("AV") != std::string::npos ? w + 15 : w;
    };
    EXPECT_EQ(tk::layoutLines("xx AV", 50, true, kerned), (Lines{"xx", "AV"}));
    EXPECT_EQ(tk::layoutLines("xx AB", 50, true, kerned), (Lines{"xx AB"}));
}

}  // namespace
