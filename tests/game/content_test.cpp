// Content checks: every template under content/ loads and builds, every
// field a template must wire is wired, every picture and sound it names
// exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/component_table.h"
#include "core/levelCatalogue.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "support/log_capture.h"
#include "ui/gamePanel.h"

namespace fs = std::filesystem;
using namespace tk;

namespace {

const std::string kContent = TRICKS_CONTENT_DIR;

// Gives template names as the engine loads them: relative to content/, with forward slashes and no
// extension, so content/Level/Level10.json becomes "Level/Level10". The per-template test and the
// sound checks below all work from this list.
std::vector<std::string> templatePaths() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(kContent)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), kContent).replace_extension("").generic_string();
        // rfind with position 0 can match only at the very start, so this asks whether the path
        // begins with the folder.
        if (rel.rfind("sounds/", 0) == 0) continue;  // synth patches, not templates
        if (rel == "levels") continue;               // the level catalogue
        if (rel.rfind("lang/", 0) == 0) continue;    // text tables
        out.push_back(rel);
    }
    // Directory iteration has no set order; sorting keeps the order of the tests the same on every
    // machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Content names files without an extension, so each allowed one is tried in turn and a single hit
// is enough.
bool resourceExists(const std::string& path, std::initializer_list<const char*> exts) {
    for (auto* ext : exts)
        if (fs::exists(kContent + "/" + path + ext)) return true;
    return false;
}

// Walks the tree depth first and lists each object before its children, with the root itself
// first.
void collect(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (auto* c : o.children()) collect(*c, out);
}

class ContentTest : public ::testing::TestWithParam<std::string> {};

// Runs once per template, with an engine of its own, so one broken template fails under its own
// name and leaves the others to be checked. The template is built without running a frame: what is
// checked is what the file wired, before any step could change it.
TEST_P(ContentTest, LoadsWiredAndComplete) {
    const std::string path = GetParam();
    // Declared before the engine, so it is destroyed after it and catches the lines of the whole
    // run. The assertions below quote the first line when loading fails and the last when building
    // fails.
    LogCapture log;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = kContent;
    Engine engine(std::move(d), gameComponents());

    const TemplateDef* def = engine.loadTemplate(path);
    ASSERT_NE(def, nullptr) << (log.lines.empty() ? "" : log.lines.front());
    Object* root = engine.instantiate(*def, nullptr);
    ASSERT_NE(root, nullptr) << (log.lines.empty() ? "" : log.lines.back());

    std::vector<Object*> all;
    collect(*root, all);
    auto expectPicture = [&](const std::string& pic, const std::string& what) {
        EXPECT_TRUE(resourceExists(pic, {".svg", ".png"}))
            << path << ": " << what << " names a missing picture " << pic;
    };
    for (Object* o : all) {
        if (Image* im = o->image(); im && !im->picture.empty()) expectPicture(im->picture.path, "node " + o->name);
        if (Sound* s = o->sound(); s && !s->clip.empty()) {
            EXPECT_TRUE(resourceExists(s->clip, {".json", ".wav", ".ogg"}))
                << path << ": node " << o->name << " plays a missing sound " << s->clip;
        }
        // Only keys that carry a picture are looked up; the other keys of a clip name no file.
        if (Animator* a = o->animator()) {
            for (auto& clip : a->clips)
                for (auto& k : clip.keys)
                    if (k.hasPicture) expectPicture(k.picture, "an animation of " + o->name);
        }
        for (auto& c : o->components()) {
            for (auto& f : c->type().fields) {
                // Wiring is demanded only of public reference fields. Those marked filledByCode
                // are left out because the template is not where they get their value.
                if (!f.isPublic || !f.isReference || f.filledByCode) continue;
                std::string id = c->type().name + "." + f.name;
                EXPECT_TRUE(f.wired(*c)) << path << ": node " << o->name << ": " << id << " is not wired";
                Value v = f.get(*c);
                if (f.kind == "picture" && v.kind == Value::Kind::String) expectPicture(v.s, id);
                if (f.kind != "list") continue;
                // A list may mix pictures with other references, and the slash tells them apart:
                // "levelPic/open/3" is looked up as a picture, a plain name without a slash is
                // not.
                for (auto& e : v.list)
                    if (e.kind == Value::Kind::String && e.s.find('/') != std::string::npos) expectPicture(e.s, id);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, ContentTest, ::testing::ValuesIn(templatePaths()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "Level/Level10" becomes "Level_Level10". The names must also differ
                             // from each other: paths "a/b" and "a_b" would collide.
                             std::string n = i.param;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A level whose code takes whatever is tagged "Tri" for one of its own
// pieces needs that piece's component on every such object; the droppings
// of level 11 need theirs and something that makes them fall.
TEST(Content, TaggedPiecesCarryTheirLevelsComponent) {
    struct Case {
        const char* path;
        const char* tag;
        const char* component;
    };
    // The component names are compared letter by letter, case included: "level10_catch" and
    // "level11_Catch" are both spelled as their classes are registered.
    const Case cases[] = {
        {"Level/Level10", "Tri", "level10_catch"}, {"Level/Level11", "Tri", "level11_Catch"},
        {"Level/Level14", "Tri", "level14_Catch"}, {"Level/Level19", "Tri", "level19_Catch"},
        {"Level/Level20", "Tri", "level20_Touch"}, {"Level/Level13", "Tri", "level13_Move"},
    };
    LogCapture log;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = kContent;
    Engine engine(std::move(d), gameComponents());
    // Gives null when the template does not load, so the ASSERT after each call covers both
    // loading and building.
    auto build = [&](const std::string& path) -> Object* {
        const TemplateDef* def = engine.loadTemplate(path);
        return def ? engine.instantiate(*def, nullptr) : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Object* root = build(c.path);
        ASSERT_NE(root, nullptr);
        std::vector<Object*> all;
        collect(*root, all);
        // Counted so that the check cannot pass on nothing: without any object of that tag the
        // loop would test no component at all.
        int tagged = 0;
        for (Object* o : all) {
            if (o->tag != c.tag) continue;
            ++tagged;
            bool carries = false;
            for (auto& comp : o->components()) carries = carries || comp->type().name == c.component;
            EXPECT_TRUE(carries) << o->name << " is tagged " << c.tag << " without " << c.component;
        }
        EXPECT_GT(tagged, 0);
    }
    Object* dropping = build("other/imgFaeces");
    ASSERT_NE(dropping, nullptr);
    bool faeces = false;
    for (auto& comp : dropping->components()) faeces = faeces || comp->type().name == "level11_Faeces";
    EXPECT_TRUE(faeces);
    // An ASSERT, since the next line reads through the pointer.
    ASSERT_NE(dropping->body(), nullptr);
    EXPECT_GT(dropping->body()->gravityScale, 0) << "it falls by itself";
}

// A file that cannot be read comes back as empty text. The sound search then finds nothing in it,
// and the JSON parse of the button check throws, which fails that test.
std::string fileText(const fs::path& p) {
    return StdFileReader().readFile(p.string(), ContentKind::templateFile).bytes.value_or("");
}

// A patch that no template names is a sound nobody hears: give it its
// event or drop it. Templates name sounds only as "sounds/NAME".
TEST(Content, EverySoundPatchIsPlayed) {
    // All templates are joined into one text, as it does not matter which of them names the sound.
    std::string templates;
    for (auto& path : templatePaths()) templates += fileText(kContent + "/" + path + ".json");
    for (auto& e : fs::directory_iterator(kContent + "/sounds")) {
        // The quotes are part of the search: without them "sounds/hit" would also be found inside
        // "sounds/hit2".
        const std::string clip = "\"sounds/" + e.path().stem().string() + "\"";
        EXPECT_NE(templates.find(clip), std::string::npos) << clip << " is played by no template";
    }
}

// A sound on a button is the button's click sound, started by the click
// itself, unless a component takes it as one of its sound sources (aud...)
// and plays it in code. Neither means the player never hears it.
void expectButtonSoundsPlay(const nlohmann::json& node, const std::set<std::string>& playedByCode,
                            const std::string& file) {
    if (!node.is_object()) return;
    const auto sound = node.find("sound");
    // Sounds on nodes that are not buttons are outside this check; a missing "button" counts as
    // false.
    if (sound != node.end() && node.value("button", false)) {
        // The name links the two walks: collectSoundSources gathers the names that components
        // point at, and the button's own name is looked up among them.
        const std::string name = node.value("name", "");
        EXPECT_TRUE(sound->value("playOnClick", false) || playedByCode.count(name))
            << file << ": the sound of button '" << name << "' is never played";
    }
    if (auto kids = node.find("children"); kids != node.end())
        for (auto& kid : *kids) expectButtonSoundsPlay(kid, playedByCode, file);
}

// Gathers the text value of every component field whose name starts with "aud". A field "audHit"
// holding "btnDoor" adds "btnDoor", so a button of that name may have a sound without playOnClick.
void collectSoundSources(const nlohmann::json& node, std::set<std::string>& out) {
    if (!node.is_object()) return;
    if (auto comps = node.find("components"); comps != node.end())
        for (auto& comp : *comps)
            for (auto& [field, value] : comp.items())
                if (field.rfind("aud", 0) == 0 && value.is_string()) out.insert(value.get<std::string>());
    if (auto kids = node.find("children"); kids != node.end())
        for (auto& kid : *kids) collectSoundSources(kid, out);
}

TEST(Content, EveryButtonSoundIsHeard) {
    for (auto& path : templatePaths()) {
        const auto doc = nlohmann::json::parse(fileText(kContent + "/" + path + ".json"));
        std::set<std::string> playedByCode;
        // The whole tree is gathered before any button is judged, because a component may name a
        // button that stands anywhere in the template, even earlier than itself.
        collectSoundSources(doc["root"], playedByCode);
        expectButtonSoundsPlay(doc["root"], playedByCode, path);
    }
}

// A catalogue that does not parse is reported here, but ADD_FAILURE does not end the test; the
// caller receives a default-built catalogue and must check count() itself.
LevelCatalogue readCatalogue() {
    std::string error;
    auto text = StdFileReader().readFile(kContent + "/levels.json", ContentKind::catalogue);
    auto parsed = LevelCatalogue::parse(text.bytes.value_or(""), "levels.json", error);
    if (!parsed) ADD_FAILURE() << error;
    return parsed.value_or(LevelCatalogue());
}

// The catalogue has a row for every level button of level selection; each
// built level names its template, and every template on disk has its row.
// Rows of levels not built yet name none: the check counts them.
TEST(Content, LevelCatalogueMatchesTheGame) {
    const LevelCatalogue catalogue = readCatalogue();
    ASSERT_GT(catalogue.count(), 0);
    EXPECT_FALSE(catalogue.defaultFail().empty());

    LogCapture log;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = kContent;
    Engine engine(std::move(d), gameComponents());
    // The main scene has to be loaded first: level selection and the game panel are looked up in
    // it.
    ASSERT_TRUE(engine.loadScene("main"));
    Component* selection = engine.scene().firstComponent("closeLevelPanel");
    Component* panel = engine.scene().firstComponent("gamePanel");
    ASSERT_TRUE(selection && panel);
    // The list is read through the field table, by the name the component describes it with, and
    // not through the class itself.
    Value buttons = selection->type().field("btnLevel")->get(*selection);
    EXPECT_EQ(static_cast<int>(buttons.list.size()), catalogue.count()) << "a row per level button";

    int unbuilt = 0;
    for (int i = 0; i < catalogue.count(); ++i) {
        // Rows count from 0 and levels from 1: row 0 belongs to level 1, with the pictures
        // "levelPic/open/1" and "levelPic/close/1".
        const LevelRow& row = *catalogue.row(i);
        const std::string n = std::to_string(i + 1);
        SCOPED_TRACE("level " + n);
        EXPECT_TRUE(resourceExists("levelPic/open/" + n, {".svg", ".png"}));
        EXPECT_TRUE(resourceExists("levelPic/close/" + n, {".svg", ".png"}));
        EXPECT_FALSE(row.win.empty());
        // Comparing the two empty() answers for inequality means exactly one hint is set: text and
        // picture together fail, and so does neither.
        EXPECT_NE(row.hint.empty(), row.hintPicture.empty());
        if (!row.hintPicture.empty()) {
            // The cast relies on firstComponent having searched by the name "gamePanel". The image
            // is demanded only when some row has a picture hint to show in it.
            EXPECT_TRUE(static_cast<gamePanel*>(panel)->imgHint) << "no picture-hint image for " << row.hintPicture;
        }
        // A level without a template is allowed, but then none may lie on disk under its number.
        // Skipping the rest also means that its hint picture may still be missing.
        if (row.templatePath.empty()) {
            ++unbuilt;
            EXPECT_FALSE(resourceExists("Level/Level" + n, {".json"}))
                << "a template on disk the catalogue does not name";
            continue;
        }
        EXPECT_EQ(row.templatePath, "Level/Level" + n);
        EXPECT_TRUE(resourceExists(row.templatePath, {".json"}));
        if (!row.hintPicture.empty()) {
            EXPECT_TRUE(resourceExists(row.hintPicture, {".svg", ".png"}));
        }
    }
    std::cout << "level catalogue: " << catalogue.count() << " levels, " << unbuilt << " without a template yet\n";
    // The number goes into the test report and fails nothing, however large it is.
    RecordProperty("levelsWithoutTemplate", unbuilt);
    EXPECT_TRUE(resourceExists("other/level2_coin", {".json"}));
    EXPECT_TRUE(resourceExists("main", {".json"}));
}

// A damaged catalogue is refused with a line that names the row at fault.
TEST(Content, LevelCatalogueRefusesDamage) {
    // The smallest catalogue that parses. It is read at the end to show that the refusals above it
    // come from the damage and not from the short form.
    const std::string good = R"({"format":1,"defaultFail":"x","levels":[{"win":"w","hint":"h"}]})";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each row pairs a damaged text with a piece its message must contain. Levels are named from
    // 1, so a fault in the second row has to say "level 2". The number 1e400 is valid JSON in form
    // but too large for a double, and must end in a refusal that names the file.
    const Case cases[] = {
        {"not JSON", "{", "levels.json"},
        {"other format", R"({"format":2,"defaultFail":"x","levels":[]})", "'format' must be 1"},
        {"no default fail", R"({"format":1,"levels":[]})", "defaultFail"},
        {"empty win", R"({"format":1,"defaultFail":"x","levels":[{"win":"","hint":"h"}]})", "level 1"},
        {"two hints", R"({"format":1,"defaultFail":"x","levels":[{"win":"w","hint":"h","hintPicture":"p"}]})",
         "exactly one"},
        {"no hint", R"({"format":1,"defaultFail":"x","levels":[{"win":"w","hint":"h"},{"win":"w"}]})", "level 2"},
        {"huge number", R"({"format":1e400,"defaultFail":"x","levels":[]})", "levels.json"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LevelCatalogue::parse(c.text, "levels.json", error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    auto parsed = LevelCatalogue::parse(good, "levels.json", error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->count(), 1);
    // The row gives no fail text of its own, so the catalogue's defaultFail "x" is expected in its
    // place.
    EXPECT_EQ(parsed->failText(0), "x");
    // With one row the only valid index is 0; the index just past the end must give null.
    EXPECT_EQ(parsed->row(1), nullptr);
}

}  // namespace
