// Templates: parsing JSON into definitions, building objects from them, and
// broken inputs, each of which must fail with one log line that names the
// file and the node, and leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace tk {
namespace {

// Journal of hook calls in the order they happen. It is a global shared by each Hook in the
// process, so a test that reads it clears it first; otherwise entries left by an earlier test
// would fail the exact comparisons.
std::vector<std::string> gHooks;

// Probe for the order of creation. onCreate writes the object's name with ":wired" or ":unwired",
// onStart writes it with ":start", so one look at gHooks tells whether references were set before
// the hook ran and which hooks ran at all.
class Hook : public Component {
public:
    static constexpr const char* kName = "Hook";
    static void describe(Fields<Hook>& f) { f.pub("partner", &Hook::partner); }
    Ref<Object> partner;
    // The partner is tested at the moment the hook runs. If creation hooks ran before references
    // were resolved, the entry would read ":unwired" even though the partner is set later.
    void onCreate() override { gHooks.push_back(object().name + (partner ? ":wired" : ":unwired")); }
    void onStart() override { gHooks.push_back(object().name + ":start"); }
};

// A field of every kind.
class Probe : public Component {
public:
    static constexpr const char* kName = "Probe";
    // Ties each JSON key to a member. The strings here are what templates and the "Probe.count"
    // style of error text use, so renaming one means changing the JSON in the tests too. The field
    // given to priv can be looked up by name, but a template that sets it must fail to build, as
    // the PrivateField case checks.
    static void describe(Fields<Probe>& f) {
        f.pub("count", &Probe::count)
            .pub("speed", &Probe::speed)
            .pub("flag", &Probe::flag)
            .pub("words", &Probe::words)
            .pub("point", &Probe::point)
            .pub("pic", &Probe::pic)
            .pub("target", &Probe::target)
            .pub("button", &Probe::button)
            .pub("label", &Probe::label)
            .pub("peer", &Probe::peer)
            .pub("hook", &Probe::hook)
            .pub("items", &Probe::items)
            .pub("pics", &Probe::pics)
            .pub("numbers", &Probe::numbers)
            .pub("points", &Probe::points)
            .priv("secret", &Probe::secret);
    }
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string words;
    Vec3 point;
    Picture pic;
    // The references differ in what the named node must have: target takes the node itself, button
    // and label need that part on it, peer and hook need that component class on it. A node
    // without the wanted part makes the build fail.
    Ref<Object> target;
    Ref<Button> button;
    Ref<Text> label;
    Ref<Probe> peer;
    Ref<Hook> hook;
    std::vector<Ref<Object>> items;
    std::vector<Picture> pics;
    std::vector<int> numbers;
    std::vector<Vec3> points;
    int secret = 0;
};

// Component classes that templates in these tests may name. It is built on the first call and
// stays for the rest of the run, so each engine can be handed the same table. Builder, further
// down, is left out because it is added from code and not named in JSON.
const ComponentTable& table() {
    static const ComponentTable t = [] {
        ComponentTable c;
        c.add<Hook>().add<Probe>();
        return c;
    }();
    return t;
}

// Owns a fresh directory that serves as the content folder of one test and is removed with all its
// files when the object goes out of scope.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tk_template_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and afterwards pattern
        // holds the real name. On failure the path is left empty, which tells the destructor that
        // there is nothing to remove.
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the process if it left a destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Writes content/<resourcePath>.json.
    std::string write(const std::string& resourcePath, const std::string& text) const {
        // A resource path may hold folders: "broken/BadShape" becomes broken/BadShape.json under
        // the temporary directory, and the missing folder is made first.
        std::filesystem::path file = std::filesystem::path(path_) / (resourcePath + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller can ask the engine to read the file. Binary mode keeps line ends as
        // given.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::string path_;
};

// Parses text that must be good. The checks are EXPECTs, so a failure is recorded with the
// parser's message and the test goes on; the default TemplateDef returned then saves callers from
// reading an empty optional. A success that still leaves text in error counts as a failure too.
TemplateDef parseOk(const std::string& json) {
    std::string error;
    auto def = parseTemplate(json, "t.json", error);
    EXPECT_TRUE(def) << error;
    EXPECT_TRUE(error.empty()) << error;
    return def ? *def : TemplateDef{};
}

// ---- parsing ---------------------------------------------------------------------

TEST(TemplateParse, ANodeWithOnlyANameGetsTheDefaults) {
    TemplateDef def = parseOk(R"({"format": 1, "root": {"name": "Lonely"}})");
    EXPECT_EQ(def.format, kTemplateFormat);
    EXPECT_EQ(def.file, "t.json");
    const NodeDef& n = def.root;
    EXPECT_EQ(n.name, "Lonely");
    // A root's path is just its name; children add "/" and their own name to their parent's path.
    EXPECT_EQ(n.path, "Lonely");
    EXPECT_EQ(n.tag, "");
    EXPECT_TRUE(n.shown);
    EXPECT_EQ(n.position, Vec3(0, 0, 0));
    EXPECT_EQ(n.rotation, Vec3(0, 0, 0));
    EXPECT_EQ(n.scale, Vec3(1, 1, 1));
    EXPECT_EQ(n.size.x, 0);
    EXPECT_FALSE(n.image || n.text || n.collider || n.body || n.sound || n.animator);
    EXPECT_FALSE(n.button);
    EXPECT_TRUE(n.components.empty());
    EXPECT_TRUE(n.children.empty());

    // A part given as {} takes its own defaults.
    TemplateDef parts = parseOk(
        R"({"format": 1, "root": {"name": "R", "image": {}, "text": {}, "collider": {}, "body": {}, "sound": {}}})");
    // ASSERT ends the test here if a part is absent, since the lines below dereference each of
    // these optionals.
    ASSERT_TRUE(parts.root.image && parts.root.text && parts.root.collider && parts.root.body && parts.root.sound);
    EXPECT_TRUE(parts.root.image->drawn);
    EXPECT_TRUE(parts.root.image->takesPresses);
    EXPECT_EQ(parts.root.image->color.a, 255);
    // Compared with a default TextStyle and not a literal, so the check follows the type if its
    // default size changes.
    EXPECT_EQ(parts.root.text->style.size, TextStyle().size);
    EXPECT_EQ(parts.root.collider->shape, Collider::Shape::Box);
    EXPECT_TRUE(parts.root.collider->trigger);
    EXPECT_EQ(parts.root.body->mass, 1);
    EXPECT_EQ(parts.root.body->gravityScale, 1);
    EXPECT_EQ(parts.root.sound->volume, 1);
    EXPECT_FALSE(parts.root.sound->playOnCreate);
}

TEST(TemplateParse, EveryKeyOfANode) {
    // Most values differ from the defaults checked in the test above, so a key that is parsed but
    // not stored shows up. Several sequences count upwards for the same reason: swapped axes or
    // colour channels would give a wrong number.
    TemplateDef def = parseOk(R"({"format": 1, "comment": "all of it", "root": {
        "name": "Root", "tag": "Tri", "shown": false, "comment": "a note",
        "position": [1, 2, 3], "rotation": [4, 5, 6], "scale": [7, 8], "size": [9, 10],
        "image": {"picture": "art/ui/coin", "color": "#01020304", "drawn": false, "presses": false,
                  "uvOffset": [0.5, 0.25], "uvScale": [2, 3]},
        "text": {"text": "你好\r\n世界", "size": 30, "color": "#ff8000", "align": "right", "wrap": false,
                 "lineSpacing": 1.5, "presses": true},
        "button": true,
        "collider": {"shape": "circle", "size": [11, 12], "trigger": false},
        "body": {"mass": 2.5, "gravityScale": 0.5, "damping": 0.1, "fixedRotation": true, "friction": 0,
                 "freezeY": true},
        "sound": {"clip": "sounds/click", "loop": true, "volume": 0.5, "playOnCreate": true},
        "animator": {"clips": [{"param": "open", "target": "Kid", "duration": 2, "loop": true,
                                "keys": [{"t": 0, "position": [1, 2], "rotation": [0, 0, 90], "scale": [2, 2],
                                          "picture": "art/ui/coin"},
                                         {"t": 1.5}]}]},
        "components": [{"class": "Probe", "count": 3, "speed": 1.5, "flag": true, "words": "hi",
                        "point": [1, 2], "target": "Kid", "items": ["Kid", null], "nothing": null}],
        "children": [{"name": "Kid", "children": [{"name": "Grandkid"}]}, {"name": "Second"}]
    }})");
    const NodeDef& n = def.root;
    EXPECT_EQ(n.tag, "Tri");
    EXPECT_FALSE(n.shown);
    EXPECT_EQ(n.position, Vec3(1, 2, 3));
    EXPECT_EQ(n.rotation, Vec3(4, 5, 6));
    EXPECT_EQ(n.scale, Vec3(7, 8, 1)) << "a scale without z keeps z at 1";
    EXPECT_EQ(n.size.x, 9);
    EXPECT_EQ(n.size.y, 10);

    ASSERT_TRUE(n.image);
    EXPECT_EQ(n.image->picture, "art/ui/coin");
    EXPECT_EQ(n.image->color.r, 1);
    EXPECT_EQ(n.image->color.g, 2);
    EXPECT_EQ(n.image->color.b, 3);
    EXPECT_EQ(n.image->color.a, 4);
    EXPECT_FALSE(n.image->drawn);
    EXPECT_FALSE(n.image->takesPresses);
    EXPECT_EQ(n.image->uvOffset.x, 0.5f);
    EXPECT_EQ(n.image->uvOffset.y, 0.25f);
    EXPECT_EQ(n.image->uvScale.y, 3);

    ASSERT_TRUE(n.text);
    // In the raw string above, \r and \n are still backslash escapes that the JSON parser has to
    // decode. In this ordinary literal the compiler decodes them, so both sides should hold a real
    // carriage return and line feed.
    EXPECT_EQ(n.text->text, "你好\r\n世界");
    EXPECT_EQ(n.text->style.size, 30);
    EXPECT_EQ(n.text->style.color.r, 255);
    // "#ff8000" is read in pairs: ff is 255, 80 is 128 and 00 is 0. With six digits and no fourth
    // pair, alpha stays at 255.
    EXPECT_EQ(n.text->style.color.g, 128);
    EXPECT_EQ(n.text->style.color.a, 255);
    EXPECT_EQ(n.text->style.align, Align::Right);
    EXPECT_FALSE(n.text->style.wrap);
    EXPECT_FLOAT_EQ(n.text->style.lineSpacing, 1.5f);
    EXPECT_TRUE(n.text->takesPresses);

    EXPECT_TRUE(n.button);
    ASSERT_TRUE(n.collider);
    EXPECT_EQ(n.collider->shape, Collider::Shape::Circle);
    EXPECT_EQ(n.collider->size.y, 12);
    EXPECT_FALSE(n.collider->trigger);
    ASSERT_TRUE(n.body);
    EXPECT_FLOAT_EQ(n.body->mass, 2.5f);
    EXPECT_FLOAT_EQ(n.body->gravityScale, 0.5f);
    // 0.1 has no exact binary form, so this allows for rounding in the last places; values such as
    // 0.5 and 0.25 are exact and can be compared with EXPECT_EQ.
    EXPECT_FLOAT_EQ(n.body->linearDamping, 0.1f);
    EXPECT_TRUE(n.body->fixedRotation);
    EXPECT_EQ(n.body->friction, 0.0f);
    EXPECT_FALSE(n.body->freezeX);
    EXPECT_TRUE(n.body->freezeY);
    ASSERT_TRUE(n.sound);
    EXPECT_EQ(n.sound->clip, "sounds/click");
    EXPECT_TRUE(n.sound->loop);
    EXPECT_FLOAT_EQ(n.sound->volume, 0.5f);
    EXPECT_TRUE(n.sound->playOnCreate);

    ASSERT_TRUE(n.animator);
    ASSERT_EQ(n.animator->size(), 1u);
    const AnimClip& c = n.animator->front();
    EXPECT_EQ(c.param, "open");
    EXPECT_EQ(c.target, "Kid");
    EXPECT_EQ(c.duration, 2);
    EXPECT_TRUE(c.loop);
    ASSERT_EQ(c.keys.size(), 2u);
    // A key frame records which properties it gives. The second key has nothing but a time, so its
    // four flags must be false, which keeps "not given" apart from "given as zero".
    EXPECT_TRUE(c.keys[0].hasPosition && c.keys[0].hasRotation && c.keys[0].hasScale && c.keys[0].hasPicture);
    // Two numbers are enough for a vector, and the missing z depends on the use: 0 for this
    // position, 1 for the scale two lines on, since a scale of 0 would flatten the axis.
    EXPECT_EQ(c.keys[0].position, Vec3(1, 2, 0));
    EXPECT_EQ(c.keys[0].rotation, Vec3(0, 0, 90));
    EXPECT_EQ(c.keys[0].scale, Vec3(2, 2, 1));
    EXPECT_EQ(c.keys[0].picture, "art/ui/coin");
    EXPECT_EQ(c.keys[1].t, 1.5f);
    EXPECT_FALSE(c.keys[1].hasPosition || c.keys[1].hasRotation || c.keys[1].hasScale || c.keys[1].hasPicture);

    ASSERT_EQ(n.components.size(), 1u);
    const ComponentDef& cd = n.components[0];
    EXPECT_EQ(cd.className, "Probe");
    // Looks a field up by key and returns a copy of its value. A missing key records a failure and
    // yields a default Value, so the comparison that called it can finish.
    auto field = [&](const std::string& name) {
        for (auto& [k, v] : cd.fields)
            if (k == name) return v;
        ADD_FAILURE() << "no field " << name;
        return Value();
    };
    // parseTemplate is given no component table, so fields are kept as plain values and not
    // matched against Probe. That is why "nothing", which Probe does not declare, is counted here
    // although building such a component would fail.
    EXPECT_EQ(cd.fields.size(), 8u) << "every key but the class";
    EXPECT_EQ(field("count"), Value::number(3));
    EXPECT_EQ(field("speed"), Value::number(1.5));
    EXPECT_EQ(field("flag"), Value::boolean(true));
    EXPECT_EQ(field("words"), Value::string("hi"));
    // Still the list of two numbers as written; it becomes a Vec3 when the component is built,
    // where the field's type is known.
    EXPECT_EQ(field("point"), Value::listOf({Value::number(1), Value::number(2)}));
    EXPECT_EQ(field("items"), Value::listOf({Value::string("Kid"), Value::null()}));
    EXPECT_TRUE(field("nothing").isNull());

    ASSERT_EQ(n.children.size(), 2u);
    EXPECT_EQ(n.children[0].name, "Kid");
    EXPECT_EQ(n.children[0].path, "Root/Kid");
    ASSERT_EQ(n.children[0].children.size(), 1u);
    // The path joins the names from the root down with slashes. Error lines use it to say which
    // node is at fault.
    EXPECT_EQ(n.children[0].children[0].path, "Root/Kid/Grandkid");
    EXPECT_EQ(n.children[1].path, "Root/Second");
}

TEST(TemplateParse, ShortFormsOfRotationScaleAndColour) {
    TemplateDef def = parseOk(R"({"format": 1, "root": {"name": "R", "rotation": 30, "scale": 2,
        "position": [5, 6], "image": {"color": "#A0B0C0"}}})");
    EXPECT_EQ(def.root.rotation, Vec3(0, 0, 30)) << "a single angle turns about z";
    EXPECT_EQ(def.root.scale, Vec3(2, 2, 1));
    EXPECT_EQ(def.root.position, Vec3(5, 6, 0));
    EXPECT_EQ(def.root.image->color.r, 0xA0);
    EXPECT_EQ(def.root.image->color.a, 255);
}

TEST(TemplateParse, TheFormatVersionIsChecked) {
    struct Case {
        const char* json;
        bool ok;
    };
    // Just the integer 1 passes. The rest would slip through a careless conversion: 1.5 truncates
    // to 1, the text "1" could be converted, and 18446744073709551617 is 2^64 + 1, which wraps to
    // 1 in 64 bits as well.
    const Case cases[] = {
        {R"({"format": 1, "root": {"name": "R"}})", true},
        {R"({"root": {"name": "R"}})", false},
        {R"({"format": 2, "root": {"name": "R"}})", false},
        {R"({"format": 0, "root": {"name": "R"}})", false},
        {R"({"format": "1", "root": {"name": "R"}})", false},
        {R"({"format": 1.5, "root": {"name": "R"}})", false},
        // 2^32 + 1 and -(2^32 - 1) both read as 1 in 32 bits
        {R"({"format": 4294967297, "root": {"name": "R"}})", false},
        {R"({"format": -4294967295, "root": {"name": "R"}})", false},
        {R"({"format": 18446744073709551617, "root": {"name": "R"}})", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto def = parseTemplate(c.json, "v.json", error);
        EXPECT_EQ(def.has_value(), c.ok) << c.json;
        if (!c.ok) {
            // rfind with position 0 can match at the very start and nowhere else, so a result of 0
            // means that the message begins with the file name.
            EXPECT_EQ(error.rfind("v.json: ", 0), 0u) << error;
            EXPECT_NE(error.find("format"), std::string::npos) << error;
            // The message becomes one line in the log, so it must not carry a line break of its
            // own.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

// ---- building ----------------------------------------------------------------------

class TemplateBuild : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the engine goes before the directory it reads
    // from and before the log capture. Keep the engine declared after both.
    LogCapture log;
    TempDir dir;
    std::unique_ptr<Engine> engine;
    // Each test gets an empty journal and a new engine whose content folder is the temporary
    // directory. The sound record is switched on because one test asks which sounds were started.
    void SetUp() override {
        gHooks.clear();
        EngineDrivers d;
        d.reader = std::make_shared<StdFileReader>();
        d.contentDir = dir.path();
        d.keepSoundRecord = true;
        engine = std::make_unique<Engine>(std::move(d), table());
    }
    // Parses and instantiates in one step. The definition is stored in the fixture and not in a
    // local, so it is still there after the call returns; a second call replaces it.
    Object* build(const std::string& json, Object* parent = nullptr) {
        def_ = parseOk(json);
        return engine->instantiate(def_, parent);
    }

private:
    TemplateDef def_;
};

// The references are chosen to reach in different directions: the root's Probe names children that
// come later in the text, "items" includes the root itself, and Late points back to Bench.
// Building them needs the whole tree to exist before names are resolved. Bench's Probe has a null
// target to show that an empty reference is accepted.
const char* kWorkshop = R"({"format": 1, "root": {
    "name": "Workshop", "position": [480, 270], "size": [960, 540], "image": {"picture": "art/ui/bg_level"},
    "components": [{"class": "Probe", "count": -4, "speed": 0.25, "flag": true, "words": "第一\r\n第二",
                    "point": [3, 4, 5], "pic": "art/ui/coin", "target": "Bench", "button": "Lever",
                    "label": "Sign", "peer": "Bench", "hook": "Late", "items": ["Lever", "Workshop", "Sign"],
                    "pics": ["art/ui/coin", "art/ui/pill"], "numbers": [1, 2, 3], "points": [[1, 2], [3, 4, 5]]}],
    "children": [
      {"name": "Bench", "tag": "Tri", "position": [-100, 0], "rotation": 15, "scale": [2, 1], "size": [50, 20],
       "collider": {"shape": "box", "trigger": true}, "body": {"mass": 3, "gravityScale": 0},
       "components": [{"class": "Probe", "target": null}]},
      {"name": "Lever", "button": true, "image": {}, "size": [30, 30], "sound": {"clip": "sounds/click"}},
      {"name": "Sign", "text": {"text": "招牌", "size": 20}},
      {"name": "Late", "shown": false, "components": [{"class": "Hook", "partner": "Bench"}]}
    ]}})";

TEST_F(TemplateBuild, ObjectsPartsComponentsAndFields) {
    Object* root = build(kWorkshop);
    ASSERT_NE(root, nullptr) << log.all();
    // A good build must be silent; a warning that does not stop the build would be caught here.
    EXPECT_TRUE(log.lines.empty()) << log.all();
    EXPECT_EQ(root->name, "Workshop");
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->name, "Bench");
    EXPECT_EQ(root->child(3)->name, "Late");
    EXPECT_EQ(root->position(), Vec3(480, 270, 0));
    EXPECT_EQ(root->image()->picture.path, "art/ui/bg_level");

    Object* bench = root->findChild("Bench");
    EXPECT_EQ(bench->tag, "Tri");
    // Positions in a template are relative to the parent: Bench keeps its -100 here, and the
    // root's 480 is not mixed in.
    EXPECT_EQ(bench->localPosition(), Vec3(-100, 0, 0));
    EXPECT_EQ(bench->localEuler(), Vec3(0, 0, 15));
    EXPECT_EQ(bench->localScale(), Vec3(2, 1, 1));
    EXPECT_EQ(bench->size.x, 50);
    ASSERT_TRUE(bench->collider() && bench->body());
    EXPECT_TRUE(bench->collider()->trigger);
    EXPECT_EQ(bench->body()->mass, 3);
    EXPECT_EQ(bench->body()->gravityScale, 0);
    EXPECT_EQ(bench->image(), nullptr);
    Object* lever = root->findChild("Lever");
    ASSERT_TRUE(lever->button() && lever->image() && lever->sound());
    EXPECT_EQ(lever->sound()->clip, "sounds/click");
    Object* sign = root->findChild("Sign");
    ASSERT_NE(sign->text(), nullptr);
    EXPECT_EQ(sign->text()->text, "招牌");
    EXPECT_EQ(sign->text()->style.size, 20);
    // Hidden nodes are built and can be found by name; they are just inactive.
    EXPECT_FALSE(root->findChild("Late")->activeSelf());

    Probe* p = root->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, -4);
    EXPECT_EQ(p->speed, 0.25f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->words, "第一\r\n第二");
    EXPECT_EQ(p->point, Vec3(3, 4, 5));
    EXPECT_EQ(p->pic.path, "art/ui/coin");
    EXPECT_EQ(p->target.object(), bench);
    EXPECT_EQ(p->button.get(), lever->button());
    EXPECT_EQ(p->label.get(), sign->text());
    EXPECT_EQ(p->peer.get(), bench->getComponent<Probe>()) << "a component on another node";
    EXPECT_EQ(p->hook.get(), root->findChild("Late")->getComponent<Hook>()) << "on a node built after this one";
    ASSERT_EQ(p->items.size(), 3u);
    EXPECT_EQ(p->items[0].object(), lever);
    EXPECT_EQ(p->items[1].object(), root);
    EXPECT_EQ(p->items[2].object(), sign);
    ASSERT_EQ(p->pics.size(), 2u);
    EXPECT_EQ(p->pics[1].path, "art/ui/pill");
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_EQ(p->points[0], Vec3(1, 2, 0));
    EXPECT_EQ(p->points[1], Vec3(3, 4, 5));
    // A null in the template leaves the reference empty without failing the build, unlike a name
    // that matches no node.
    EXPECT_FALSE(bench->getComponent<Probe>()->target);

    // Fields read back by name, as scripted play reads them.
    const ComponentType& t = p->type();
    EXPECT_EQ(t.field("count")->get(*p), Value::number(-4));
    // A reference reads back as the name of the object it points to, so the value has the same
    // form as in the JSON.
    EXPECT_EQ(t.field("target")->get(*p), Value::string("Bench"));
    EXPECT_EQ(t.field("items")->get(*p).list.at(1), Value::string("Workshop"));
    EXPECT_TRUE(t.field("target")->isReference);
    EXPECT_FALSE(t.field("count")->isReference);
    EXPECT_FALSE(t.field("secret")->isPublic);
    // A list of references counts as wired here with its three entries set, while the null target
    // of Bench's Probe, checked below, does not.
    EXPECT_TRUE(t.field("items")->wired(*p));
    EXPECT_EQ(t.field("items")->refAt(*p, 2), sign);
    EXPECT_FALSE(t.field("target")->wired(*bench->getComponent<Probe>()));
}

// The Hook sits on a hidden node, so its creation hook has to wait until the node is first shown.
// The ":wired" entry proves that its partner was already resolved by then, and the missing
// ":start" fits the fact that no frame has run.
TEST_F(TemplateBuild, CreationHooksRunOnceTheCopyIsWiredAndHiddenNodesWait) {
    Object* root = build(kWorkshop);
    ASSERT_NE(root, nullptr) << log.all();
    EXPECT_TRUE(gHooks.empty()) << "Late is hidden";
    root->findChild("Late")->setActive(true);
    EXPECT_EQ(gHooks, std::vector<std::string>{"Late:wired"});
}

TEST_F(TemplateBuild, TheLoadedSceneAndSoundsThatPlayOnCreation) {
    dir.write("main", R"({"format": 1, "root": {"name": "Main", "children": [
        {"name": "Music", "sound": {"clip": "sounds/bg", "loop": true, "playOnCreate": true}},
        {"name": "Quiet", "sound": {"clip": "sounds/bg", "playOnCreate": false}},
        {"name": "Hidden", "shown": false, "sound": {"clip": "sounds/bg", "playOnCreate": true}},
        {"name": "Greeter", "components": [{"class": "Hook", "partner": "Music"}]}
    ]}})");
    ASSERT_TRUE(engine->loadScene("main")) << log.all();
    ASSERT_EQ(engine->scene().roots().size(), 1u);
    Object* main = engine->scene().roots().front();
    EXPECT_EQ(main->name, "Main");
    // Three nodes carry the same clip, but one start is expected: Quiet has playOnCreate off, and
    // Hidden asks for the sound but is not shown.
    ASSERT_EQ(engine->soundsStarted().items().size(), 1u);
    EXPECT_EQ(engine->soundsStarted().items()[0].get(), main->findChild("Music"));
    EXPECT_TRUE(main->findChild("Music")->sound()->loop);
    // The creation hook runs inside loadScene, while the start hook waits for the first frame, so
    // the journal is checked on both sides of runFrame.
    EXPECT_EQ(gHooks, std::vector<std::string>{"Greeter:wired"});
    engine->runFrame(1 / 60.f);
    EXPECT_EQ(gHooks, (std::vector<std::string>{"Greeter:wired", "Greeter:start"}));
}

// ---- broken inputs -----------------------------------------------------------------

// A level with a hook on its root (that must never run when the build fails)
// and a node "Kid" that carries what each case breaks.
std::string level(const std::string& kid, const std::string& extraNodes = "") {
    // kid is spliced into the Kid object after its name, so it must be written without a leading
    // comma; extraNodes follows Kid's closing brace and must bring its own. Plain has neither a
    // button nor a Probe, which makes it the target for references that need one.
    return R"({"format": 1, "root": {"name": "R", "components": [{"class": "Hook", "partner": "R"}],
        "children": [{"name": "Plain"},
                     {"name": "Btn", "button": true, "image": {}, "components": [{"class": "Probe"}]},
                     {"name": "Kid")" +
           std::string(kid.empty() ? "" : ", ") + kid + "}" + extraNodes + "]}}";
}
// Wraps the given fields in a Probe component, ready to pass to level as kid. The fields follow
// the class key after a comma, so they must not be empty.
std::string probe(const std::string& fields) { return R"("components": [{"class": "Probe", )" + fields + "}]"; }

// Children nested `depth` deep under R/Kid: R/Kid/n/n/...
std::string deepChildren(int depth) {
    // Each round opens one more child list and adds one matching "}]". The closers are all alike,
    // so they can be appended in any order; for depth 2 the result nests one n inside another.
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"(, "children": [{"name": "n")";
        close += "}]";
    }
    // Drops the first ", ", because level puts one in front of a non-empty kid itself.
    return level(open.substr(2) + close);
}
// A list field nested `depth` deep: [[[...]]].
std::string deepList(int depth) {
    // Writes depth opening brackets followed by as many closing ones, so the innermost list is
    // empty and the depth is the sole thing wrong with the field.
    return level(probe(R"("numbers": )" + std::string(static_cast<size_t>(depth), '[') +
                       std::string(static_cast<size_t>(depth), ']')));
}

// `count` plain children more for R.
std::string manyNodes(size_t count) {
    // Added to R, Plain, Btn and Kid, which level writes anyway, a count equal to the limit puts
    // the template four objects over it.
    std::string s;
    for (size_t i = 0; i < count; ++i) s += R"(, {"name": "n"})";
    return s;
}

// The node at the depth limit (R is depth 0): the last one whose children are read.
const char* deepestAllowedNode() {
    // R is depth 0 and Kid depth 1, so the loop adds "/n" for depths 2 to 64, 63 times. The string
    // is static because BrokenCase keeps the bare pointer, which must stay valid until the tests
    // run.
    static const std::string path = [] {
        std::string p = "R/Kid";
        for (int depth = 2; depth <= 64; ++depth) p += "/n";
        return p;
    }();
    return path.c_str();
}

// One broken input and the line it must produce. The name is also used as the file name and as the
// end of the test's name, so it has to be unique and made of letters, digits or underscores. The
// other pointers must refer to text that lives as long as the run.
struct BrokenCase {
    const char* name;
    std::string json;
    const char* node;  // the node path the line names ("" when the file is not JSON)
    const char* what;  // and what it says
};
// A case prints as its name, as in the test's name; gtest would print its
// bytes, addresses among them, which change from build to build.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenTemplate : public ::testing::TestWithParam<BrokenCase> {};

// One body for two kinds of failure: some inputs are refused by loadTemplate, others load and fail
// in instantiate. Either way there must be exactly one log line, and the scene must return to its
// earlier object count.
TEST_P(BrokenTemplate, FailsWithOneLineAndLeavesNothing) {
    const BrokenCase& c = GetParam();
    gHooks.clear();
    LogCapture log;
    TempDir dir;
    std::string file = dir.write(std::string("broken/") + c.name, c.json);
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = dir.path();
    Engine engine(std::move(d), table());
    Object& holder = engine.scene().createObject("Holder");
    engine.runFrame(1 / 60.f);
    // Counted after a completed frame, the same point in the cycle at which it is compared again
    // below.
    uint64_t before = engine.scene().objectCount();

    const TemplateDef* def = engine.loadTemplate(std::string("broken/") + c.name);
    if (def) {
        // The copy is built under holder, so anything left of it would also show in holder's child
        // count.
        EXPECT_EQ(engine.instantiate(*def, &holder, {100, 100, 0}, {}), nullptr);
    }
    ASSERT_EQ(log.lines.size(), 1u) << log.all();
    const std::string& line = log.lines[0];
    EXPECT_NE(line.find(file), std::string::npos) << line;
    // The quotes are part of the search: 'R/Kid' cannot match a line that names R/Kid/n. An empty
    // node means that the input failed before any node could be blamed, so the check is skipped.
    if (*c.node) {
        EXPECT_NE(line.find(std::string("'") + c.node + "'"), std::string::npos) << line;
    }
    EXPECT_NE(line.find(c.what), std::string::npos) << line;

    engine.runFrame(1 / 60.f);
    EXPECT_EQ(engine.scene().objectCount(), before) << "the partial copy is gone at the end of the frame";
    EXPECT_EQ(holder.childCount(), 0);
    EXPECT_TRUE(gHooks.empty()) << "no hook of a failed copy runs";
    // The Hook on the level's root may have been made before the build failed, so the component
    // list is searched as well as the journal.
    for (Component* comp : engine.scene().componentsInOrder()) EXPECT_NE(comp->type().name, "Hook");

    // Asked again: still nothing, and nothing new in the log.
    if (!def) {
        // A failed load is remembered: the second request must return null again without adding a
        // line to the log.
        EXPECT_EQ(engine.loadTemplate(std::string("broken/") + c.name), nullptr);
    }
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
}

// Each case breaks one thing, so the expected text can be specific. Mind the two sizes of huge
// number: 1e400 does not fit a double and fails as JSON, with no node to name, while 1e300 does
// fit, is read, and is then refused by the field or part at R/Kid. A node without a name appears
// as "?" in its path. The last argument turns each case's name into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Templates, BrokenTemplate,
    ::testing::Values(
        // the file
        BrokenCase{"MalformedJson", R"({"format": 1, "root": {"name": "R",}})", "", "malformed JSON"},
        BrokenCase{"TruncatedJson", R"({"format": 1, "root": {"name": )", "", "malformed JSON"},
        BrokenCase{"NotAnObject", "[1, 2]", "", "one JSON object"},
        BrokenCase{"WrongFormat", R"({"format": 7, "root": {"name": "R"}})", "", "format"},
        BrokenCase{"NoFormat", R"({"root": {"name": "R"}})", "", "format"},
        BrokenCase{"NoRoot", R"({"format": 1})", "", "root"},
        BrokenCase{"UnknownTopKey", R"({"format": 1, "root": {"name": "R"}, "rot": 1})", "", "'rot'"},
        BrokenCase{"FormatTooWideForAnInt", R"({"format": 4294967297, "root": {"name": "R"}})", "",
                   "format 4294967297"},
        // numbers beyond a double are not JSON we can read, wherever they stand
        BrokenCase{"HugeNumberInAField", level(probe(R"("count": 1e400)")), "", "1e400"},
        BrokenCase{"HugeNumberInAPosition", level(R"("position": [-1E+400, 0])"), "", "1E+400"},
        BrokenCase{"HugeFormat", R"({"format": 1e400, "root": {"name": "R"}})", "", "malformed JSON"},
        // nesting that would overflow the stack
        BrokenCase{"ChildrenTenThousandDeep", deepChildren(10000), deepestAllowedNode(), "nested deeper than 64"},
        BrokenCase{"FieldListsTenThousandDeep", deepList(10000), "R/Kid", "Probe.numbers: lists nested deeper"},
        // a copy is built within one frame
        BrokenCase{"MoreObjectsThanAnyTemplateHolds", level("", manyNodes(kMaxTemplateObjects)), "R",
                   "more than 5000 objects"},
        // the node
        BrokenCase{"UnknownKey", level(R"("colour": "#ffffff")"), "R/Kid", "unknown key 'colour'"},
        BrokenCase{"UnknownPartKey", level(R"("image": {"pic": "x"})"), "R/Kid", "unknown key 'pic'"},
        BrokenCase{"NamelessChild", level("", R"(, {"tag": "Tri"})"), "R/?", "name"},
        BrokenCase{"PartOfWrongKind", level(R"("image": {"drawn": "yes"})"), "R/Kid", "'drawn'"},
        BrokenCase{"PositionOfWrongKind", level(R"("position": [1, "2"])"), "R/Kid", "'position'"},
        BrokenCase{"BadColour", level(R"("image": {"color": "#12345"})"), "R/Kid", "'color'"},
        BrokenCase{"BadShape", level(R"("collider": {"shape": "star"})"), "R/Kid", "shape"},
        BrokenCase{"NegativeFriction", level(R"("body": {"friction": -0.5})"), "R/Kid", "'friction'"},
        BrokenCase{"ChildrenNotAList", level(R"("children": {"name": "X"})"), "R/Kid", "'children'"},
        BrokenCase{"HugeTextSize", level(R"("text": {"size": 1e300})"), "R/Kid", "size"},
        BrokenCase{"ClipKeysOutOfOrder", level(R"("animator": {"clips": [{"keys": [{"t": 1}, {"t": 0}]}]})"), "R/Kid",
                   "order"},
        // components and fields
        BrokenCase{"UnknownComponent", level(R"("components": [{"class": "Nope"}])"), "R/Kid",
                   "unknown component 'Nope'"},
        BrokenCase{"ComponentWithoutClass", level(R"("components": [{"count": 1}])"), "R/Kid", "class"},
        BrokenCase{"UnknownField", level(probe(R"("nothing": 1)")), "R/Kid", "Probe.nothing"},
        BrokenCase{"PrivateField", level(probe(R"("secret": 1)")), "R/Kid", "Probe.secret"},
        BrokenCase{"TextForANumber", level(probe(R"("count": "three")")), "R/Kid", "Probe.count"},
        BrokenCase{"NumberForABool", level(probe(R"("flag": 1)")), "R/Kid", "Probe.flag"},
        BrokenCase{"FractionForAnInt", level(probe(R"("count": 1.5)")), "R/Kid", "Probe.count"},
        BrokenCase{"HugeNumberForAnInt", level(probe(R"("count": 1e300)")), "R/Kid", "Probe.count"},
        BrokenCase{"NumberForAText", level(probe(R"("words": 5)")), "R/Kid", "Probe.words"},
        BrokenCase{"ShortVector", level(probe(R"("point": [1])")), "R/Kid", "Probe.point"},
        BrokenCase{"ObjectAsAValue", level(probe(R"("count": {"n": 1})")), "R/Kid", "Probe.count"},
        BrokenCase{"NumberForARef", level(probe(R"("target": 5)")), "R/Kid", "Probe.target"},
        BrokenCase{"RefToNothing", level(probe(R"("target": "Ghost")")), "R/Kid", "'Ghost'"},
        BrokenCase{"AmbiguousRef", level(probe(R"("target": "Twin")"), R"(, {"name": "Twin"}, {"name": "Twin"})"),
                   "R/Kid", "'Twin'"},
        BrokenCase{"RefToANodeWithoutTheButton", level(probe(R"("button": "Plain")")), "R/Kid", "'Plain'"},
        BrokenCase{"RefToANodeWithoutTheComponent", level(probe(R"("peer": "Plain")")), "R/Kid", "'Plain'"},
        BrokenCase{"BadEntryInAList", level(probe(R"("items": ["Plain", "Ghost"])")), "R/Kid", "entry 1"},
        BrokenCase{"NotAList", level(probe(R"("numbers": 3)")), "R/Kid", "Probe.numbers"}),
    [](const auto& i) { return std::string(i.param.name); });

// Builds a template in its per-frame step, as a level does.
class Builder : public Hook {
public:
    // Hides the name inherited from Hook, so the two classes are told apart by type name. The
    // empty describe below likewise replaces Hook's and leaves this class without fields.
    static constexpr const char* kName = "Builder";
    static void describe(Fields<Builder>&) {}
    // Set by the test after the component is added; until then onUpdate does nothing. The
    // definition is borrowed and has to outlive the frame that builds from it.
    const TemplateDef* def = nullptr;
    bool built = false;
    Object* result = nullptr;
    // Object count taken inside the frame, straight after the build, while the remains of a failed
    // copy are still in the scene.
    uint64_t countInside = 0;
    void onUpdate() override {
        if (!def || built) return;
        // Set before the build, so that a failed attempt is not repeated on the next update.
        built = true;
        result = engine().instantiate(*def, nullptr);
        countInside = engine().scene().objectCount();
    }
};

// Checks when cleanup happens: a copy that fails while a frame is running may still be counted
// inside that frame, but must be gone once runFrame returns.
TEST(Templates, AFailedCopyMadeDuringAFrameIsGoneAtItsEnd) {
    gHooks.clear();
    LogCapture log;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    Engine engine(std::move(d), table());
    std::string error;
    // Parsing succeeds although no node is called Ghost, since references are resolved at build
    // time. This gives a definition that fails halfway through instantiate.
    auto def = parseTemplate(level(probe(R"("target": "Ghost")")), "mid.json", error);
    ASSERT_TRUE(def) << error;

    Object& host = engine.scene().createObject("Host");
    Builder& b = host.addComponent<Builder>();
    uint64_t before = engine.scene().objectCount();
    b.def = &*def;
    engine.runFrame(1 / 60.f);
    ASSERT_TRUE(b.built);
    EXPECT_EQ(b.result, nullptr);
    // Proves that a partial copy really existed during the frame; without this, the equal counts
    // on the next line could mean that nothing had been built.
    EXPECT_GT(b.countInside, before);
    EXPECT_EQ(engine.scene().objectCount(), before);
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
    // Both entries come from the Builder on Host, which inherits Hook's hooks and has no partner
    // set. The Hook on the failed copy's root R must add nothing.
    EXPECT_EQ(gHooks, (std::vector<std::string>{"Host:unwired", "Host:start"}));
}

TEST(Templates, AMissingTemplateIsNullLoggedOnceAndRemembered) {
    LogCapture log;
    TempDir dir;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = dir.path();
    Engine engine(std::move(d), table());
    EXPECT_EQ(engine.loadTemplate("Level/Level99"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Level/Level99"), std::string::npos) << log.lines[0];
    // The second request finds the remembered failure, so the log stays at one line; a template
    // asked for again and again would otherwise flood it.
    EXPECT_EQ(engine.loadTemplate("Level/Level99"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u) << log.all();

    // A path that tries to climb out of the content folder is just missing.
    EXPECT_EQ(engine.loadTemplate("../etc/passwd"), nullptr);
    // One more line than before: the memory works per path, so a different missing path is
    // reported once in its own right.
    EXPECT_EQ(log.lines.size(), 2u);

    // A good one is parsed once and kept.
    dir.write("other/coin", R"({"format": 1, "root": {"name": "Coin"}})");
    const TemplateDef* def = engine.loadTemplate("other/coin");
    ASSERT_NE(def, nullptr) << log.all();
    // Comparing pointers, not contents, shows that the second call returned the kept definition
    // and did not parse the file again.
    EXPECT_EQ(engine.loadTemplate("other/coin"), def);
    EXPECT_NE(def->file.find("other/coin.json"), std::string::npos);
    // Still the two lines from the missing paths; loading a good template writes nothing.
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
}  // namespace tk
