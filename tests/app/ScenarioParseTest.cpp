// Scenario text: words, quotes and escapes, object paths, field references and numbers.

#include "ScenarioParse.h"

#include <gtest/gtest.h>

using namespace scenario;

namespace {
std::vector<std::string> texts(const std::vector<Word>& words) {
    std::vector<std::string> out;
    for (auto& w : words)
        out.push_back(w.quoted ? "<" + w.text + ">" : w.text);
    return out;
}
} // namespace

TEST(ScenarioParse, SplitsWordsQuotesAndEscapes) {
    struct Case {
        const char* line;
        std::vector<std::string> words; // quoted words shown as <text>
    };
    // The rows fix what later steps rely on: runs of spaces and tabs separate words, a trailing
    // carriage return is dropped, "" is one empty word, and an empty line has no words. Inside
    // quotes a backslash takes the next quote or backslash literally.
    const Case cases[] = {
        {"frames 10", {"frames", "10"}},
        {"  expect\t/A:B.c   ==  3  ", {"expect", "/A:B.c", "==", "3"}},
        {R"(expect-text "//Main Camera:LevelManeger.ScoreText" "1020")",
         {"expect-text", "<//Main Camera:LevelManeger.ScoreText>", "<1020>"}},
        {R"(echo "say \"hi\"" "back\\slash")", {"echo", R"(<say "hi">)", R"(<back\slash>)"}},
        {R"(set /A:B.s "")", {"set", "/A:B.s", "<>"}},
        {"expect /A:B.h == none", {"expect", "/A:B.h", "==", "none"}},
        {R"(expect /A:B.s == "none")", {"expect", "/A:B.s", "==", "<none>"}},
        {"tap /Canvas/[0]/Jump\r", {"tap", "/Canvas/[0]/Jump"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<Word> words;
        std::string error;
        ASSERT_TRUE(splitLine(c.line, words, error)) << c.line << ": " << error;
        EXPECT_EQ(texts(words), c.words) << c.line;
    }
}

TEST(ScenarioParse, RejectsBrokenQuotes) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Columns count from 1. In the first row echo fills 1 to 4, the space is 5 and the quote is 6;
    // in the last row the quote after /Canvas/ is at 13. In the second row the backslash escapes
    // the final quote, so the word has no end.
    const Case cases[] = {
        {R"(echo "open)", "unterminated quote starting at column 6"},
        {R"(echo "ends with backslash\)", "unterminated quote"},
        {R"(echo "tab\t")", "unknown escape \\t"},
        {R"(echo "a"b)", "a space must follow the closing quote"},
        {R"(tap /Canvas/"Main Panel")", "a quote inside a word at column 13"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words;
        std::string error;
        EXPECT_FALSE(splitLine(c.line, words, error)) << c.line;
        // Each row names a distinctive fragment, so a line refused for some other reason still
        // fails the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " gave: " << error;
    }
}

TEST(ScenarioParse, ObjectPaths) {
    ObjectPath p;
    std::string error;
    ASSERT_TRUE(parseObjectPath("/Main Camera/[0]/Jump", p, error)) << error;
    EXPECT_FALSE(p.anywhere);
    // Stops the test on a wrong count, since the lines below index into steps.
    ASSERT_EQ(p.steps.size(), 3u);
    EXPECT_EQ(p.steps[0].name, "Main Camera");
    // A step is either a name or a position among the children; [0] sets index, and the names on
    // either side set name.
    EXPECT_EQ(p.steps[1].index, 0);
    EXPECT_EQ(p.steps[2].name, "Jump");

    // p is used again, so the parser has to replace the three earlier steps and not add to them.
    // The two slashes set anywhere, and [12] shows that an index may have several digits.
    ASSERT_TRUE(parseObjectPath("//GameOverPopUp/[1]/[12]", p, error)) << error;
    EXPECT_TRUE(p.anywhere);
    EXPECT_EQ(p.steps[0].name, "GameOverPopUp");
    EXPECT_EQ(p.steps[2].index, 12);

    // Brackets that hold no index are part of a name.
    ASSERT_TRUE(parseObjectPath("/[Hero]/[x1]", p, error)) << error;
    EXPECT_EQ(p.steps[0].name, "[Hero]");
    EXPECT_EQ(p.steps[1].name, "[x1]");

    // A path needs a leading slash and at least one step, and no step may be empty. The last entry
    // fails because a search anywhere has to begin with a name, not a position.
    for (const char* bad : {"Player", "", "/", "//", "/A//B", "/A/", "//[0]"}) {
        EXPECT_FALSE(parseObjectPath(bad, p, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ScenarioParse, FieldReferences) {
    FieldPath f;
    std::string error;
    ASSERT_TRUE(parseFieldPath("/Main Camera:CameraMovement.pos.x", f, error)) << error;
    EXPECT_FALSE(f.isStatic);
    // The owner keeps its path as text. What follows the colon is split into the component, its
    // field, and the members reached inside that field.
    EXPECT_EQ(f.owner, "/Main Camera");
    EXPECT_EQ(f.component, "CameraMovement");
    EXPECT_EQ(f.field, "pos");
    ASSERT_EQ(f.members.size(), 1u);
    EXPECT_EQ(f.members[0].name, "x");

    // The prefix static: takes the place of an object path, so there is no object to look up. The
    // empty members below also show that x from the previous parse is gone.
    ASSERT_TRUE(parseFieldPath("static:LevelManeger.CurrentLevel", f, error)) << error;
    EXPECT_TRUE(f.isStatic);
    EXPECT_EQ(f.component, "LevelManeger");
    EXPECT_EQ(f.field, "CurrentLevel");
    EXPECT_TRUE(f.members.empty());

    // The last colon splits: the owner is itself a reference to a handle.
    ASSERT_TRUE(parseFieldPath("//Main Camera:Initialization.LevelUpPopup:LevelUpPopup.TempMagnet", f, error))
        << error;
    // Splitting at the first colon would give the owner //Main Camera and leave two more names
    // joined by a colon for the rest.
    EXPECT_EQ(f.owner, "//Main Camera:Initialization.LevelUpPopup");
    EXPECT_EQ(f.component, "LevelUpPopup");
    EXPECT_EQ(f.field, "TempMagnet");

    // Everything after the field name becomes a member in reading order: index 2, then pos, then
    // y.
    ASSERT_TRUE(parseFieldPath("/A:B.list[2].pos.y", f, error)) << error;
    ASSERT_EQ(f.members.size(), 3u);
    EXPECT_EQ(f.members[0].index, 2);
    EXPECT_EQ(f.members[1].name, "pos");
    EXPECT_EQ(f.members[2].name, "y");

    // Indexes may follow one another directly, giving one member each for [1] and [0].
    ASSERT_TRUE(parseFieldPath("/A:B.grid[1][0]", f, error)) << error;
    ASSERT_EQ(f.members.size(), 2u);
    EXPECT_EQ(f.members[1].index, 0);

    struct Bad {
        const char* text;
        const char* error;
    };
    // The rows move from left to right through a reference: no colon, an empty owner, a missing
    // component or field, an empty member, then the three ways an index can be malformed.
    const Bad bad[] = {
        {"/A", "a field reference is"},
        {":B.c", "nothing before the colon"},
        {"/A:B", "expected Component.field"},
        {"/A:.c", "expected Component.field"},
        {"/A:B.", "expected a field name"},
        {"/A:B.c.", "expected a member name"},
        {"/A:B.c[x]", "expected [index]"},
        {"/A:B.c[1", "expected [index]"},
        {"/A:B.c[1]z", "unexpected text after ]"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(parseFieldPath(b.text, f, error)) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.text << " gave: " << error;
    }
}

TEST(ScenarioParse, NumbersAndOperators) {
    // Neither variable has a starting value, so each may be read only after a parse that
    // succeeded.
    long long i;
    double d;
    EXPECT_TRUE(parseInt("-42", i));
    EXPECT_EQ(i, -42);
    // The whole text has to be the number: a fraction, trailing letters or an empty text are
    // refused, not cut short to the part that fits.
    EXPECT_FALSE(parseInt("4.5", i));
    EXPECT_FALSE(parseInt("12abc", i));
    EXPECT_FALSE(parseInt("", i));
    EXPECT_TRUE(parseNumber("0.25", d));
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_TRUE(parseNumber("1e-3", d));
    // A unit after the number is refused, so seconds are written as 1.5 and not 1.5s.
    EXPECT_FALSE(parseNumber("1.5s", d));
    EXPECT_FALSE(parseNumber("true", d));

    CompareOp op;
    for (const char* text : {"==", "!=", "<", "<=", ">", ">="}) {
        ASSERT_TRUE(parseCompareOp(text, op)) << text;
        // Turning the operator back into text checks that each spelling maps to its own value and
        // that messages print what the script said.
        EXPECT_STREQ(opText(op), text);
    }
    // A single = is refused instead of being read as ==, and the reversed => is no synonym for >=.
    EXPECT_FALSE(parseCompareOp("=", op));
    EXPECT_FALSE(parseCompareOp("=>", op));
}
