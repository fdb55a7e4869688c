// Content checks: every template under content/ loads and builds, every
// field a template must wire is wired, every picture and sound it names
// exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/component_table.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using namespace tk;

namespace {

const std::string kContent = TRICKS_CONTENT_DIR;

// Fields that code fills in, though public (the last coin dragged).
const std::set<std::string> kSetByCode = {"level2.Coin"};

std::vector<std::string> templatePaths() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(kContent)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), kContent).replace_extension("").generic_string();
        if (rel.rfind("sounds/", 0) == 0) continue;  // synth patches, not templates
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool resourceExists(const std::string& path, std::initializer_list<const char*> exts) {
    for (auto* ext : exts)
        if (fs::exists(kContent + "/" + path + ext)) return true;
    return false;
}


void collect(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (auto* c : o.children()) collect(*c, out);
}

class ContentTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentTest, LoadsWiredAndComplete) {
    const std::string path = GetParam();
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
        EXPECT_TRUE(resourceExists(pic, {".svg", ".png"})) << path << ": " << what << " names a missing picture " << pic;
    };
    for (Object* o : all) {
        if (Image* im = o->image(); im && !im->picture.empty()) expectPicture(im->picture.path, "node " + o->name);
        if (Sound* s = o->sound(); s && !s->clip.empty()) {
            EXPECT_TRUE(resourceExists(s->clip, {".json", ".wav", ".ogg"}))
                << path << ": node " << o->name << " plays a missing sound " << s->clip;
        }
        if (Animator* a = o->animator()) {
            for (auto& clip : a->clips)
                for (auto& k : clip.keys)
                    if (k.hasPicture) expectPicture(k.picture, "an animation of " + o->name);
        }
        for (auto& c : o->components()) {
            for (auto& f : c->type().fields) {
                if (!f.isPublic || !f.isReference) continue;
                std::string id = c->type().name + "." + f.name;
                if (kSetByCode.count(id)) continue;
                EXPECT_TRUE(f.wired(*c)) << path << ": node " << o->name << ": " << id << " is not wired";
                Value v = f.get(*c);
                if (f.kind == "picture" && v.kind == Value::Kind::String) expectPicture(v.s, id);
                if (f.kind != "list") continue;
                for (auto& e : v.list)
                    if (e.kind == Value::Kind::String && e.s.find('/') != std::string::npos) expectPicture(e.s, id);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, ContentTest, ::testing::ValuesIn(templatePaths()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Content, HasEveryLevelPictureAndTheLevelsBuiltSoFar) {
    for (int n = 1; n <= 28; ++n) {
        EXPECT_TRUE(resourceExists("levelPic/open/" + std::to_string(n), {".svg", ".png"})) << n;
        EXPECT_TRUE(resourceExists("levelPic/close/" + std::to_string(n), {".svg", ".png"})) << n;
    }
    for (int n = 1; n <= 8; ++n) EXPECT_TRUE(resourceExists("Level/Level" + std::to_string(n), {".json"})) << n;
    EXPECT_TRUE(resourceExists("other/level2_coin", {".json"}));
    EXPECT_TRUE(resourceExists("main", {".json"}));
}

}  // namespace
