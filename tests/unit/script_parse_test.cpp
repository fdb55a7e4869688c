/*
 * Checks the parser of play scripts from the smallest piece up: literals, the splitting of a line
 * into words, selectors, then the targets, values and operands built from them. Each parse
 * function returns whether it succeeded and fills an object passed in; apart from parseNumber,
 * they also take a string for the error. Those for targets, values and operands read from a list
 * of words and move an index past what they used, so that calls can follow one another along a
 * line.
 */
#include <gtest/gtest.h>

#include "platform/autoplay/script.h"

namespace tk::script {
namespace {

TEST(ScriptParse, LiteralsAndTheirMistakes) {
    struct Case {
        const char* word;
        Value want;
    };
    // A sign, a missing whole part and an exponent are all taken: +.5e1 is .5 times 10, so 5. The
    // raw strings hand the backslashes to the parser undecoded, and a comma inside quotes does not
    // split a list, so the last case has three items.
    const Case good[] = {
        {"12", Value::number(12)},
        {"-3.5", Value::number(-3.5)},
        {"+.5e1", Value::number(5)},
        {"true", Value::boolean(true)},
        {"null", Value::null()},
        {"menu", Value::string("menu")},
        {"art/ui/coin", Value::string("art/ui/coin")},
        {R"("a b\r\n\"q\"\\")", Value::string("a b\r\n\"q\"\\")},
        {R"("")", Value::string("")},
        {R"([1,"x,y",false])", Value::listOf({Value::number(1), Value::string("x,y"), Value::boolean(false)})},
    };
    for (const auto& c : good) {
        Value v;
        std::string err;
        ASSERT_TRUE(parseLiteral(c.word, v, err)) << c.word << ": " << err;
        EXPECT_EQ(v, c.want) << c.word;
    }
    // Anything that starts like a number must be one; quotes must close
    // at the end of the word; only the four escapes exist.
    for (const char* bad : {"1.2.3", "1O", "-", "1e", ".", "0x10", "-inf", R"("abc)", R"("a\q")", R"("a"b)", "[1,2"}) {
        Value v;
        std::string err;
        EXPECT_FALSE(parseLiteral(bad, v, err)) << bad;
        // A refusal must also say why; an empty message would leave the script's writer with
        // nothing to go on.
        EXPECT_FALSE(err.empty()) << bad;
    }
    double d;
    // parseNumber is asked directly here. The C library's strtod would accept nan and inf, so
    // these must be turned away, as must a decimal comma and an empty word.
    for (const char* notNumber : {"nan", "inf", "1,5", ""}) EXPECT_FALSE(parseNumber(notNumber, d)) << notNumber;
}

// Lists nest as deep as any check needs, and no deeper: a line of ten
// thousand brackets is an error, not a stack overflow.
TEST(ScriptParse, ListsNestAtMost64Deep) {
    // Wraps a 1 in the given number of brackets: nested(2) is [[1]].
    auto nested = [](size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
    Value v;
    std::string err;
    ASSERT_TRUE(parseLiteral(nested(64), v, err)) << err;
    // 65 is the first depth past the limit.
    for (size_t depth : {65u, 10000u}) {
        EXPECT_FALSE(parseLiteral(nested(depth), v, err)) << depth;
        EXPECT_NE(err.find("nested deeper than 64"), std::string::npos) << err;
    }
}

TEST(ScriptParse, CommentsAndWords) {
    struct Case {
        const char* raw;
        std::vector<std::string> words;
    };
    // A # followed by a space starts a comment, but #Hello is a word, and a # inside a word or
    // quotes belongs to it. Blank and comment lines succeed with no words. A quoted word keeps its
    // quotes and backslashes, and the carriage return of a Windows line ending is dropped.
    const Case cases[] = {
        {"# a whole comment", {}},
        {"#! args: --scene demo/demo", {}},
        {"   ", {}},
        {"click #Hello   # the name selector stays", {"click", "#Hello"}},
        {"press @level7_Point#index=3", {"press", "@level7_Point#index=3"}},
        {R"(expect log "a # b \" c"  # note)", {"expect", "log", R"("a # b \" c")"}},
        {"frames 3\r", {"frames", "3"}},
    };
    for (const auto& c : cases) {
        Line line;
        std::string err;
        ASSERT_TRUE(splitLine(c.raw, line, err)) << c.raw;
        EXPECT_EQ(line.words, c.words) << c.raw;
    }
    Line line;
    std::string err;
    ASSERT_TRUE(splitLine("expect log  two  spaces kept # gone", line, err));
    // starts[2] is where the third word, two, begins in text. From there the rest of the line can
    // be taken with its double spaces intact, which the separate words have lost; the comment and
    // the space before it are gone.
    EXPECT_EQ(line.text.substr(line.starts[2]), "two  spaces kept");
    EXPECT_FALSE(splitLine(R"(expect log "open)", line, err));
}

TEST(ScriptParse, Selectors) {
    using K = Selector::Kind;
    struct Case {
        const char* word;
        K kind;
        const char* cls;
        int index;
        const char* field;
        int fieldIndex;
        const char* extra;  // match word, or name
    };
    // An index left out reads as 0. In a match the text after the = is kept whole, with its own
    // brackets and dots, and is not taken apart here.
    const Case good[] = {
        {"@demoTarget", K::Component, "demoTarget", 0, "", 0, ""},
        {"@level7_Point[2]", K::Component, "level7_Point", 2, "", 0, ""},
        {"@demoButton.audClick", K::FieldRef, "demoButton", 0, "audClick", 0, ""},
        {"@level8[1].items[3]", K::FieldRef, "level8", 1, "items", 3, ""},
        {"@level7_Point#index=level7_Point[0].otherIndex[1]", K::Match, "level7_Point", 0, "index", 0,
         "level7_Point[0].otherIndex[1]"},
        {"#HelloLabel", K::Name, "", 0, "", 0, "HelloLabel"},
    };
    for (const auto& c : good) {
        Selector s;
        std::string err;
        ASSERT_TRUE(parseSelector(c.word, s, err)) << c.word << ": " << err;
        EXPECT_EQ(s.kind, c.kind) << c.word;
        EXPECT_EQ(s.cls, c.cls) << c.word;
        EXPECT_EQ(s.index, c.index) << c.word;
        EXPECT_EQ(s.field, c.field) << c.word;
        EXPECT_EQ(s.fieldIndex, c.fieldIndex) << c.word;
        // One column serves two members: a name selector is checked by name, the others by match,
        // which must be empty unless the selector has a # condition.
        EXPECT_EQ(c.kind == K::Name ? s.name : s.match, c.extra) << c.word;
    }
    // Besides broken brackets and empty parts, these show the limits of the form: one field at
    // most, no field together with a match, no negative index, and no class starting with a digit.
    for (const char* bad : {"demoTarget", "@", "#", "@a[x]", "@a[-1]", "@a[1", "@a.b.c", "@a.b[1].c", "@a#b", "@a#=1",
                            "@a.b#c=1", "@9a"}) {
        Selector s;
        std::string err;
        EXPECT_FALSE(parseSelector(bad, s, err)) << bad;
    }
}

TEST(ScriptParse, TargetsTakeOneOrTwoWords) {
    // The first target is one word: the + separates the selector from its offset, so +-150,2.5
    // means x -150 and y 2.5. The next takes two words as a point, moving i from 1 to 3, and
    // leaves the 7 without a partner.
    std::vector<std::string> w{"@level8_Window+-150,2.5", "10", "-20", "7"};
    size_t i = 0;
    Target t;
    std::string err;
    ASSERT_TRUE(parseTarget(w, i, t, err)) << err;
    EXPECT_EQ(i, 1u);
    EXPECT_FALSE(t.point);
    EXPECT_EQ(t.sel.cls, "level8_Window");
    EXPECT_DOUBLE_EQ(t.x, -150);
    EXPECT_DOUBLE_EQ(t.y, 2.5);
    // The same t is filled again, so point has to be set anew and not left over from the selector
    // before it.
    ASSERT_TRUE(parseTarget(w, i, t, err)) << err;
    EXPECT_EQ(i, 3u);
    EXPECT_TRUE(t.point);
    EXPECT_DOUBLE_EQ(t.y, -20);
    EXPECT_FALSE(parseTarget(w, i, t, err)) << "X without Y";

    for (std::vector<std::string> bad : {std::vector<std::string>{"@a+1,x"}, {"@a+,1"}, {"ten", "20"}, {"10", "2O"}}) {
        size_t j = 0;
        EXPECT_FALSE(parseTarget(bad, j, t, err)) << bad[0];
    }
}

TEST(ScriptParse, ValuesAndOperands) {
    using K = ValueRef::Kind;
    // Five values in seven words: text and shown each take a selector as a second word, the others
    // stand alone. The calls below must run in this order, as each starts where the last one
    // stopped.
    std::vector<std::string> w{"level7_Point[1].pos[2].y", "store.level", "text", "#Status", "mode", "shown", "@a"};
    size_t i = 0;
    ValueRef v;
    std::string err;
    ASSERT_TRUE(parseValue(w, i, v, err)) << err;
    EXPECT_EQ(v.kind, K::Field);
    EXPECT_EQ(v.cls, "level7_Point");
    EXPECT_EQ(v.index, 1);
    EXPECT_EQ(v.field, "pos");
    // What follows the field is a list of steps in written order: first the index 2, then the axis
    // y, numbered 1.
    ASSERT_EQ(v.access.size(), 2u);
    EXPECT_EQ(v.access[0].index, 2);
    EXPECT_EQ(v.access[1].axis, 1);
    ASSERT_TRUE(parseValue(w, i, v, err));
    EXPECT_EQ(v.kind, K::Store);
    EXPECT_EQ(v.key, "level");
    ASSERT_TRUE(parseValue(w, i, v, err));
    EXPECT_EQ(v.kind, K::Text);
    EXPECT_EQ(v.sel.name, "Status");
    ASSERT_TRUE(parseValue(w, i, v, err));
    EXPECT_EQ(v.kind, K::Name);
    ASSERT_TRUE(parseValue(w, i, v, err));
    EXPECT_EQ(v.kind, K::Shown);
    EXPECT_EQ(i, w.size());

    // Every value read from an object is its word and a selector.
    for (auto [word, kind] :
         {std::pair{"position", K::Where}, std::pair{"rotation", K::Turn}, std::pair{"mass", K::Mass},
          std::pair{"gravityScale", K::Gravity}, std::pair{"enabled", K::Enabled}}) {
        std::vector<std::string> two{word, "@level8_Tri#index=2"};
        size_t j = 0;
        ASSERT_TRUE(parseValue(two, j, v, err)) << word << ": " << err;
        EXPECT_EQ(v.kind, kind) << word;
        EXPECT_EQ(v.sel.kind, Selector::Kind::Match) << word;
        EXPECT_EQ(j, 2u) << word;
    }

    // In turn: an index with no field after it, a last step that is no axis, an index that is no
    // number, and a store key left empty.
    for (const char* bad : {"a[1]", "a.b.w", "a[x].b", "store."}) {
        std::vector<std::string> one{bad};
        size_t j = 0;
        EXPECT_FALSE(parseValue(one, j, v, err)) << bad;
    }

    // The right side of a check: literals stay literals, paths are values,
    // a bare name may be either and keeps its literal reading.
    struct Case {
        const char* word;
        bool literal;
        bool named;
    };
    // Quotes decide for mode: bare, it is a value word in the test above, but quoted it is plain
    // text. A slash makes a word a literal, while a.b[0] is a path and so neither a literal nor a
    // bare name.
    for (const Case& c : {Case{"3", true, false}, Case{"\"mode\"", true, false}, Case{"null", true, false},
                          Case{"menu", false, true}, Case{"a.b[0]", false, false}, Case{"art/ui/coin", true, false}}) {
        std::vector<std::string> one{c.word};
        size_t j = 0;
        Operand op;
        ASSERT_TRUE(parseOperand(one, j, op, err)) << c.word << ": " << err;
        EXPECT_EQ(op.isLiteral, c.literal) << c.word;
        EXPECT_EQ(!op.isLiteral && op.ref.kind == K::Name, c.named) << c.word;
    }
    std::vector<std::string> bad{"a[x].b"};
    size_t j = 0;
    Operand op;
    EXPECT_FALSE(parseOperand(bad, j, op, err)) << "a malformed index is an error, not a word";
}

}  // namespace
}  // namespace tk::script
