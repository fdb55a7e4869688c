// The text table: look-up, the digit pattern, broken table files, picture
// twins, and the language reaching what is drawn and what a play reads.
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/autoplay/script.h"
#include "support/temp_folder.h"
#include "unit/engine_fixture.h"

namespace tk {
namespace {

using namespace enginetest;

// A content folder of the test's own with a few English table files.
class TextsTest : public ::testing::Test {
protected:
    LogCapture log;
    testing::TempFolder dir{"tk_texts"};

    // Makes the parent folders first, since an ofstream opens no file in a folder that isn't
    // there. Binary mode keeps the bytes as given, and the temporary stream closes at the end of
    // its statement, so the file is complete before a table loads it.
    void write(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Both files translate "开始游戏", one as "Play" and one as "Start", so the order of the groups
    // given to load decides which shows. In these raw strings \n reaches the file as a JSON escape
    // and becomes a real line break only when parsed, which is how it meets the C++ source text.
    void SetUp() override {
        write("lang/en/game.json", R"({"texts": {
            "开始游戏": "Play",
            "关卡{}": "Level {}",
            "识破套路 {}/{}": "Tricks seen: {} of {}",
            "第一行\n第二行": "Line one\nline two"
        }})");
        write("lang/en/level1.json", R"({"texts": {"娃儿": "the baby", "开始游戏": "Start"}})");
    }
    Resources resources() { return Resources(std::make_shared<StdFileReader>(), dir.path()); }
    // Counts lines, not occurrences: a line holding the part twice still counts once.
    int linesWith(const std::string& part) const {
        int n = 0;
        for (const std::string& l : log.lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(TextsTest, ChineseIsTheSourceItselfAndReadsNoTable) {
    Resources r = resources();
    TextTable t;
    // No file exists for "absent", so reading tables for Chinese would log a missing file; the
    // empty log checked below shows that none was tried.
    t.load(r, kChinese, {"game", "absent"});
    const std::string source = "开始游戏";
    // Compares addresses, not contents: for Chinese the very string passed in comes back by
    // reference, so a caller must keep it alive while using the result.
    EXPECT_EQ(&t.shown(source), &source) << "no copy, no look-up";
    EXPECT_TRUE(t.entries().empty());
    EXPECT_EQ(t.picture("art/ui/coin"), "art/ui/coin");
    EXPECT_TRUE(log.lines.empty()) << log.all();
}

TEST_F(TextsTest, WholeTextThenDigitPatternThenTheSourceLoggedOnce) {
    Resources r = resources();
    TextTable t;
    t.load(r, kEnglish, {"game"});
    struct Case {
        const char* source;
        const char* shown;
    } cases[] = {
        {"开始游戏", "Play"},
        {"关卡12", "Level 12"},
        {"关卡7", "Level 7"},
        {"识破套路 3/28", "Tricks seen: 3 of 28"},
        {"第一行\n第二行", "Line one\nline two"},
        {"没有的", "没有的"},
        {"没有的3", "没有的3"},
        {"", ""},
        {"3/28", "3/28"},
        {"OK", "OK"},
    };
    // The second round must give the same answer as the first and add no log line, which the
    // counts below rely on.
    for (const Case& c : cases)
        for (int again = 0; again < 2; ++again) EXPECT_EQ(t.shown(c.source), c.shown) << c.source;
    // The two are "没有的" and "没有的3". The empty text, "3/28" and "OK" also have no entry, yet they
    // come back unchanged without a line.
    EXPECT_EQ(linesWith("untranslated text: "), 2) << log.all();
    EXPECT_EQ(linesWith("untranslated text: 没有的3"), 1);
    // Both "没有的3" and "没有的4" reduce to "没有的{}", and it is the pattern that is remembered as
    // reported, so a running counter can't flood the log.
    t.shown("没有的4");  // the same pattern: said once already
    EXPECT_EQ(linesWith("untranslated text: "), 2) << log.all();
    // A clock's values never end: the filled texts kept are bounded, and
    // each value is still right after they are let go.
    for (int n = 0; n < 3000; ++n) ASSERT_EQ(t.shown("关卡" + std::to_string(n)), "Level " + std::to_string(n));
}

TEST_F(TextsTest, DigitPatternAndItsFilling) {
    struct Case {
        const char* text;
        const char* pattern;
        std::vector<std::string> numbers;
    } cases[] = {
        {"关卡12", "关卡{}", {"12"}}, {"识破套路 3/28", "识破套路 {}/{}", {"3", "28"}},
        {"007", "{}", {"007"}},       {"无数字", "无数字", {}},
        {"１２", "１２", {}},  // full-width digits are characters, not numbers
    };
    // Splits and refills each text, which must return exactly. The numbers are kept as strings, so
    // "007" comes back with its zeros.
    for (const Case& c : cases) {
        std::vector<std::string> numbers;
        EXPECT_EQ(digitPattern(c.text, &numbers), c.pattern) << c.text;
        EXPECT_EQ(numbers, c.numbers) << c.text;
        EXPECT_EQ(fillDigits(c.pattern, numbers), c.text) << c.text;
    }
    // With one number for two braces, the first becomes 3 and the second is left as it stands.
    EXPECT_EQ(fillDigits("{} of {}", {"3"}), "3 of {}") << "a brace past the numbers stays";
}

TEST(Language, OfASystemLocale) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {
        {"zh", "zh"}, {"zh_CN", "zh"}, {"zh_Hant_TW", "zh"}, {"en", "en"}, {"en_GB", "en"}, {"fr", "en"}, {"ja", "en"},
        {"", ""},     {"C", ""},       {"POSIX", ""},
    };
    // Any locale here that names a language but isn't Chinese gives English, so "fr" is "en"; the
    // empty, "C" and "POSIX" locales name none and give an empty string.
    for (const Case& c : cases) EXPECT_EQ(languageOfLocale(c.locale), c.language) << c.locale;
}

// A table that cannot be read costs its own texts and nothing else.
TEST_F(TextsTest, ABrokenOrMissingFileIsOneLineAndItsTextsShowInChinese) {
    struct Case {
        const char* content;  // null: no file
        const char* said;
    } cases[] = {
        {nullptr, "text table lang/en/level2.json: missing; its texts show in Chinese"},
        {"{\"texts\": {\"a\": ", "text table lang/en/level2.json: not JSON"},
        {"[1, 2]", "text table lang/en/level2.json: no \"texts\" object at the top"},
        {"{\"texts\": {\"娃儿他爹\": 3}}", "the text for \"娃儿他爹\" is not a string"},
        {"{\"texts\": {\"\": \"x\"}}", "an empty key"},
    };
    for (const Case& c : cases) {
        // The null case needs the file gone; removing one that isn't there is no error, so the
        // first round passes too.
        std::filesystem::remove(dir.file("lang/en/level2.json"));
        if (c.content) write("lang/en/level2.json", c.content);
        // Drops the lines of the case before, so that the count of one covers this load alone.
        log.lines.clear();
        Resources r = resources();
        TextTable t;
        // The broken group stands between two good ones: "娃儿" comes from level1, so it shows only
        // if loading went on past level2.
        t.load(r, kEnglish, {"game", "level2", "level1"});
        EXPECT_EQ(linesWith(c.said), 1) << log.all();
        // "娃儿" is a key and begins this text, but a text is matched whole, so no part of it is
        // translated.
        EXPECT_EQ(t.shown("娃儿他爹"), "娃儿他爹");
        EXPECT_EQ(t.shown("娃儿"), "the baby") << "the files after it still read";
    }
    std::filesystem::remove(dir.file("lang/en/level2.json"));
    // A folder under the file's name exists but can't be read as a file, which is reported
    // differently from a missing one. The last case's file has to be removed first, or the folder
    // couldn't be made.
    std::filesystem::create_directories(dir.file("lang/en/level2.json"));
    Resources r = resources();
    TextTable t;
    t.load(r, kEnglish, {"level2"});
    EXPECT_EQ(linesWith("text table refused: "), 1) << log.all();
}

TEST_F(TextsTest, TwoTranslationsOfOneTextAreSaidAndTheFirstIsShown) {
    Resources r = resources();
    TextTable t;
    t.load(r, kEnglish, {"game", "level1"});
    EXPECT_EQ(t.shown("开始游戏"), "Play");
    EXPECT_EQ(linesWith("text table lang/en/level1.json: \"开始游戏\" has another translation in lang/en/game.json"), 1)
        << log.all();
}

TEST_F(TextsTest, APictureIsDrawnFromItsEnglishTwinWhereThereIsOne) {
    write("art/sign.svg", "<svg/>");
    write("art/sign.en.svg", "<svg/>");
    write("art/plain.svg", "<svg/>");
    Resources r = resources();
    TextTable t;
    t.load(r, kEnglish, {"game"});
    EXPECT_EQ(t.picture("art/sign"), "art/sign.en");
    EXPECT_EQ(t.picture("art/plain"), "art/plain");
    std::filesystem::remove(dir.file("art/sign.en.svg"));
    // The twin's file is gone by now, so this answer can only come from what the first look-up
    // kept.
    EXPECT_EQ(t.picture("art/sign"), "art/sign.en") << "looked for once";
    // Loading again on the same table changes its language, and the remembered English twin must
    // not show through.
    t.load(r, kChinese, {});
    EXPECT_EQ(t.picture("art/sign"), "art/sign");
}

// Stands in for the screen and records what is drawn. The lists are emptied as each frame begins,
// so they hold the latest frame only, while repaints counts on across frames.
class Words : public Graphics {
public:
    std::vector<std::string> texts, pictures;
    void beginFrame(Color) override {
        texts.clear();
        pictures.clear();
    }
    void endFrame() override {}
    bool drawPicture(const std::string& path, const DrawQuad&, Color, Vec2, Vec2) override {
        pictures.push_back(path);
        return true;
    }
    void fillQuad(const DrawQuad&, Color) override {}
    void drawText(const std::string& utf8, const DrawQuad&, const TextStyle&) override { texts.push_back(utf8); }
    // Counts bytes, not characters: a Chinese character is three bytes in UTF-8, so "开始游戏" at size
    // 10 measures 120.
    int measureText(const std::string& s, int size) override { return static_cast<int>(s.size()) * size; }
    bool savePng(const std::string&) override { return false; }
    void repaintAll() override { ++repaints; }
    int repaints = 0;
};

class Titles : public Device {
public:
    // Never emptied, so a check on the whole list also shows that no other title was set before.
    std::vector<std::string> titles;
    void openUrl(const std::string&) override {}
    void quit() override {}
    void keepAwake(bool) override {}
    void setTitle(const std::string& title) override { titles.push_back(title); }
};

// The game keeps its Chinese strings; the player sees, and a play reads,
// the language chosen, from the frame after the switch.
TEST_F(TextsTest, TheLanguageReachesWhatIsDrawnWhatAPlayReadsAndTheTitle) {
    // Replaces the game.json from SetUp, since the window title needs a translation too.
    write("lang/en/game.json", R"({"texts": {"开始游戏": "Play", "二十八个套路": "Twenty-Eight Tricks"}})");
    write("art/sign.svg", "<svg/>");
    write("art/sign.en.svg", "<svg/>");
    Titles device;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = dir.path();
    auto words = std::make_unique<Words>();
    // Taken before the pointer is moved into the drivers; moving a unique_ptr leaves the object
    // where it is, so the reference stays good while the engine lives.
    Words& g = *words;
    d.graphics = std::move(words);
    d.device = &device;
    d.title = "二十八个套路";
    Engine e(std::move(d), table());
    e.setTextGroups({"game"});
    Object& label = e.scene().createObject("Label");
    label.size = {200, 40};
    label.addText().text = "开始游戏";
    label.addImage().picture.path = "art/sign";
    // The plays below find the label by this component, as @Life.
    label.addComponent<Life>();

    e.draw();
    EXPECT_EQ(g.texts, std::vector<std::string>{"开始游戏"});
    // Taken again after the switch with the scene itself untouched, so a difference can only come
    // from the text table.
    const uint64_t chinese = sceneSignature(e.scene(), nullptr, &e.texts());
    e.setLanguage(kEnglish);
    EXPECT_EQ(e.language(), kEnglish);
    EXPECT_EQ(device.titles, std::vector<std::string>{"Twenty-Eight Tricks"});
    EXPECT_EQ(g.repaints, 1) << "nothing of the Chinese frame may stay";
    EXPECT_NE(sceneSignature(e.scene(), nullptr, &e.texts()), chinese) << "a switch is a change to draw";
    e.draw();
    EXPECT_EQ(g.texts, std::vector<std::string>{"Play"});
    EXPECT_EQ(g.pictures, std::vector<std::string>{"art/sign.en"});
    EXPECT_EQ(label.text()->text, "开始游戏") << "the game's own string stays";

    const std::string play = dir.file("read.play");
    // The temporary stream closes here, so the play is fully written before runScript opens it.
    std::ofstream(play) << "expect text @Life == \"Play\"\n";
    script::RunContext ctx;
    EXPECT_EQ(script::runScript(e, play, ctx), 0) << log.all();
    e.setLanguage(kChinese);
    // Opening the file again empties it, so the play now holds only the Chinese expectation.
    std::ofstream(play) << "expect text @Life == \"开始游戏\"\n";
    EXPECT_EQ(script::runScript(e, play, ctx), 0) << log.all();
    EXPECT_EQ(device.titles.back(), "二十八个套路");
}

}  // namespace
}  // namespace tk
