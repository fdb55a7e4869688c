// Every text a player can see, in both languages: each Chinese text has
// one English entry and each English entry is a live Chinese text (the key
// test), and each text fits the box it is drawn in, laid out with the real
// font by the drawer's own line breaking (the layout test). Failures name
// the text, the language, the file and the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/levelCatalogue.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_driver.h"
#include "platform/template_def.h"
#include "platform/text_layout.h"
#include "platform/texts.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using namespace tk;

namespace {

const std::string kContent = TRICKS_CONTENT_DIR;
const std::string kSource = TRICKS_SOURCE_DIR;

// Reads in binary so that line breaks stay as they are in the file. A file that cannot be opened
// gives an empty string rather than an error, so a caller learns of it only from what its parser
// makes of no text.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Chinese characters and marks: a text with any needs English. (Other
// marks, "…" or "—", read the same in both.)
bool hasCjk(const std::string& s) {
    // Looks at three-byte UTF-8 sequences only, and the bound keeps both following bytes in reach;
    // a string shorter than three bytes is never entered.
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0xE0 || b0 > 0xEF) continue;
        // Joins the payload bits, 4 + 6 + 6. "关" is E5 85 B3: 5 << 12 | 5 << 6 | 0x33 = 0x5173,
        // inside the first range below. "…" is 0x2026 and falls outside all three.
        const uint32_t cp = (b0 & 0x0Fu) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6 |
                            (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
        if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF))
            return true;
    }
    return false;
}

// Breaks shown as "\n", for messages.
std::string inQuotes(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// The box a text is drawn in: its node's size under every scale above it.
struct Box {
    float w = 0, h = 0;
    TextStyle style;
};

// A text a player can see, where it comes from, the table file its
// English belongs in, and the box it is drawn in (none: the window title).
struct Shown {
    std::string text;  // as the game has it; numbers set by code as "{}"
    std::string where;
    std::string group;  // "game", "level6", ...
    std::optional<Box> box;
};

// ---- the texts of the templates ----

const NodeDef* findNode(const NodeDef& n, const std::string& name, Vec3 scale, Vec3& found) {
    // Searches depth first and returns the first node of that name, so a name used twice in a
    // template gives the earlier one. scale comes in as the product of the scales above and is
    // passed by value, so siblings do not affect one another; found is written only on a match.
    scale = {scale.x * n.scale.x, scale.y * n.scale.y, scale.z * n.scale.z};
    if (n.name == name) {
        found = scale;
        return &n;
    }
    for (const NodeDef& c : n.children)
        if (const NodeDef* f = findNode(c, name, scale, found)) return f;
    return nullptr;
}

Box boxOf(const NodeDef& n, Vec3 scale) {
    Box b;
    // A mirrored node has a negative scale but still covers a positive width: a size of 200 under
    // a scale of -0.5 gives 100.
    b.w = std::fabs(n.size.x * scale.x);
    b.h = std::fabs(n.size.y * scale.y);
    if (n.text) b.style = n.text->style;
    return b;
}

void nodeTexts(const NodeDef& n, Vec3 scale, const std::string& file, const std::string& group,
               std::vector<Shown>& out) {
    scale = {scale.x * n.scale.x, scale.y * n.scale.y, scale.z * n.scale.z};
    // Every text is taken whether or not its node starts shown, as code may show it later. Labels
    // empty in the template are left out here; what code puts into them comes from kCodeTexts and
    // the catalogue.
    if (n.text && !n.text->text.empty()) out.push_back({n.text->text, file + ": " + n.path, group, boxOf(n, scale)});
    for (const NodeDef& c : n.children) nodeTexts(c, scale, file, group, out);
}

// "Level/Level6" -> "level6"; every other template's texts are the game's.
std::string groupOfTemplate(const std::string& rel) {
    // regex_match needs the whole path to fit, so "Level/Level12" gives "level12", while a
    // template with anything after the number belongs to "game".
    static const std::regex level("Level/Level([0-9]+)");
    std::smatch m;
    return std::regex_match(rel, m, level) ? "level" + m[1].str() : "game";
}

// Keys are paths under the content folder without their extension, such as "main" or
// "Level/Level6"; the part of a code text's label before '#' must be spelled the same way.
std::map<std::string, TemplateDef> loadTemplates() {
    std::map<std::string, TemplateDef> out;
    for (auto& e : fs::recursive_directory_iterator(kContent)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // generic_string writes forward slashes on any platform, which the prefix tests below and
        // the keys rely on.
        const std::string rel = fs::relative(e.path(), kContent).replace_extension("").generic_string();
        // Not templates: sound patches, the catalogue, text tables; the
        // engine's demonstration scene is no part of the game.
        if (rel.rfind("sounds/", 0) == 0 || rel == "levels" || rel.rfind("lang/", 0) == 0 || rel.rfind("demo/", 0) == 0)
            continue;
        std::string error;
        // A template that does not parse fails the running test at once but is then left out, so
        // the others are still gathered and checked.
        auto def = parseTemplate(fileText(e.path().string()), rel + ".json", error);
        EXPECT_TRUE(def) << error;
        if (def) out.emplace(rel, std::move(*def));
    }
    return out;
}

// ---- the texts code sets, each into a known label ----

struct CodeText {
    const char* file;  // under src/, where it is set
    const char* text;  // numbers the code puts in as "{}"
    const char* group;
    const char* label;  // "template#node", "video#node" (the video screen), or "" (no box)
};

// Kept by hand. A Chinese literal added under src/ needs a row here with the file it stands in, or
// the key test reports it; its label must name a node that has a text, or allTexts records a
// fault.
const CodeText kCodeTexts[] = {
    {"ui/menuPanels.cpp", "识破套路 {}/{}", "game", "main#txtEndingSolved"},
    {"ui/closeLevelPanel.cpp", "关卡{}", "game", "other/levelTile#txtLevelName"},
    {"ui/levelProgress.cpp", "已完成 {}/{}", "game", "main#txtDone"},
    {"ui/gamePanel.h", "花费10金币查看本关提示", "game", "main#txtPrompt"},
    {"platform/adverts.cpp", "视频播放中，还剩 {} 秒", "game", "video#VideoCountdown"},
    {"platform/adverts.cpp", "奖励已到手，点“关闭”返回游戏", "game", "video#VideoCountdown"},
    {"platform/adverts.cpp", "关闭", "game", "video#VideoCloseLabel"},
    {"platform/sdl/sdl_driver.h", "二十八个套路", "game", ""},
    {"levels/level6.cpp", "第一题：暗香疏影形容的是梅花？", "level6", "Level/Level6#Question"},
    {"levels/level6.cpp", "第二题：宝刀未老的典故与冯远岫有关？", "level6", "Level/Level6#Question"},
    {"levels/level6.cpp", "第三题：五音阶的顺序为宫、商、角、徵、羽？", "level6", "Level/Level6#Question"},
    {"levels/level21.cpp", "2.针灸疗法最早见于哪本医书", "level21", "Level/Level21#Question"},
    {"levels/level21.cpp", "A.《黄帝内经》", "level21", "Level/Level21#AnswerA"},
    {"levels/level21.cpp", "B.《帝王世纪》", "level21", "Level/Level21#AnswerB"},
    {"levels/level21.cpp", "C.《灵枢经》", "level21", "Level/Level21#AnswerC"},
    {"levels/level21.cpp", "3.哪种香料会导致孕妇流产", "level21", "Level/Level21#Question"},
    {"levels/level21.cpp", "A.丁香", "level21", "Level/Level21#AnswerA"},
    {"levels/level21.cpp", "B.百合香", "level21", "Level/Level21#AnswerB"},
    {"levels/level21.cpp", "C.麝香", "level21", "Level/Level21#AnswerC"},
    {"levels/level25.cpp", "你被侍卫暴揍了一顿！", "level25", "main#txtFailed"},
    {"levels/level25.cpp", "你不好好上班，想要什么去？！", "level25", "main#txtFailed"},
};

// The video screen is built by code: its labels are found in a built one.
std::optional<Box> videoLabel(const std::string& name) {
    LogCapture quiet;
    EngineDrivers d;
    d.reader = std::make_shared<StdFileReader>();
    d.contentDir = kContent;
    static const ComponentTable none;
    Engine e(std::move(d), none);
    // The labels are looked up only after show, since it is the call that builds the screen;
    // without an overlay, or a text of that name in it, the caller gets no box.
    e.adverts().show("layout");
    Object* root = e.scene().overlay();
    Object* o = root ? root->findDescendant(name) : nullptr;
    if (!o || !o->text()) return std::nullopt;
    // lossyScale takes in the scales of the parents, so this box is measured as findNode measures
    // a template's.
    const Vec3 s = o->lossyScale();
    return Box{std::fabs(o->size.x * s.x), std::fabs(o->size.y * s.y), o->text()->style};
}

std::optional<Box> labelBox(const std::map<std::string, TemplateDef>& templates, const std::string& label) {
    // "other/levelTile#txtLevelName" splits into the template "other/levelTile" and the node
    // "txtLevelName". The file "video" is no template and goes to the built screen instead.
    const size_t hash = label.find('#');
    const std::string file = label.substr(0, hash), node = label.substr(hash + 1);
    if (file == "video") return videoLabel(node);
    auto t = templates.find(file);
    if (t == templates.end()) return std::nullopt;
    Vec3 scale;
    const NodeDef* n = findNode(t->second.root, node, {1, 1, 1}, scale);
    // A node found without a text counts as no label, even if another node of the same name
    // further on has one.
    if (!n || !n->text) return std::nullopt;
    return boxOf(*n, scale);
}

// ---- every text, from all three places ----

struct AllTexts {
    std::vector<Shown> shown;
    std::vector<std::string> faults;  // what could not be gathered
};

void catalogueTexts(const std::map<std::string, TemplateDef>& templates, AllTexts& all) {
    std::string error;
    auto cat = LevelCatalogue::parse(fileText(kContent + "/levels.json"), "levels.json", error);
    // An unreadable catalogue becomes one fault and adds no texts; the tests still go on with
    // those of the templates and the code.
    if (!cat) {
        all.faults.push_back(error);
        return;
    }
    // Looked up once, because each level's win, hint and fail text is laid out in the same three
    // labels of the main scene.
    const auto win = labelBox(templates, "main#txtWin"), hint = labelBox(templates, "main#txtPrompt"),
               fail = labelBox(templates, "main#txtFailed");
    all.shown.push_back({cat->defaultFail(), "levels.json: defaultFail", "game", fail});
    for (int i = 0; i < cat->count(); ++i) {
        const LevelRow& r = *cat->row(i);
        const std::string row = "levels.json: level " + std::to_string(i + 1) + " ";
        // Rows count from 0, names from 1: i = 5 is "level 6" in messages and belongs in
        // level6.json. The default fail text above belongs to no level and so goes in game.json.
        const std::string group = "level" + std::to_string(i + 1);
        if (!r.win.empty()) all.shown.push_back({r.win, row + "win", group, win});
        if (!r.hint.empty()) all.shown.push_back({r.hint, row + "hint", group, hint});
        if (!r.fail.empty()) all.shown.push_back({r.fail, row + "fail", group, fail});
    }
}

AllTexts allTexts() {
    AllTexts all;
    const auto templates = loadTemplates();
    for (const auto& [rel, def] : templates)
        nodeTexts(def.root, {1, 1, 1}, rel + ".json", groupOfTemplate(rel), all.shown);
    catalogueTexts(templates, all);
    for (const CodeText& c : kCodeTexts) {
        std::optional<Box> box;
        // An empty label marks the window's title: it has no box, so it needs its English entry
        // but is not laid out. A label that cannot be found is a fault, yet its text is still
        // added below, so the key test covers it all the same.
        if (*c.label) {
            box = labelBox(templates, c.label);
            if (!box) all.faults.push_back(std::string("no text label ") + c.label + " for " + inQuotes(c.text));
        }
        all.shown.push_back({c.text,
                             std::string("src/") + c.file + " in " + (*c.label ? c.label : "the window's title"),
                             c.group, box});
    }
    return all;
}

// ---- the Chinese literals of the code: each must be (part of) a listed text ----

// The string literals of one line outside a trailing comment.
std::vector<std::string> literals(const std::string& line) {
    // Works on one line with no memory of the line before. A literal is kept only once its closing
    // quote is met, so one left open at the end of the line is dropped.
    std::vector<std::string> out;
    bool inString = false;
    std::string cur;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!inString) {
            // Tested only outside a string, so two slashes within a literal do not end the scan.
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
            // Steps over a character literal, whose quote would otherwise open a string. From the
            // first ' it moves 2 places to the closing one in '"', or 3 in '\"', and the loop's
            // own step passes that.
            if (c == '\'' && i + 2 < line.size()) i += line[i + 1] == '\\' ? 3 : 2;  // '"' and '\"'
            else if (c == '"') inString = true, cur.clear();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Escapes are undone so that a literal compares equal to its row in kCodeTexts: \n
            // becomes a line break, and \" a quote that does not end the string.
            cur += line[++i] == 'n' ? '\n' : line[i];
        } else if (c == '"') {
            inString = false;
            out.push_back(cur);
        } else {
            cur += c;
        }
    }
    return out;
}

// Not shown to a player: the log, the terminal's help, the engine's demo.
bool notShown(const std::string& rel, const std::string& line) {
    if (rel.rfind("demo/", 0) == 0 || rel == "app/command_line.cpp") return true;
    // Judged by the single line: a literal wrapped onto the line after logLine( is not excused and
    // would have to be listed.
    return line.find("logDebug(") != std::string::npos || line.find("logLine(") != std::string::npos;
}

std::vector<std::string> unlistedCodeTexts() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(kSource + "/src")) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string rel = fs::relative(e.path(), kSource + "/src").generic_string();
        std::ifstream in(e.path());
        std::string line;
        // n counts in the loop header, so skipped lines count as well and the reported number
        // matches the file.
        for (int n = 1; std::getline(in, line); ++n) {
            const size_t start = line.find_first_not_of(" \t");
            // Drops lines that are comments from their first character on; a comment after code is
            // left to literals().
            if (start != std::string::npos && line.compare(start, 2, "//") == 0) continue;
            if (notShown(rel, line)) continue;
            for (const std::string& lit : literals(line)) {
                if (!hasCjk(lit)) continue;
                // Containment is enough, as code may build a text from pieces: the literal "关卡" is
                // covered by the row "关卡{}". The file must match too, so the same text set in a
                // second file needs a second row.
                const bool listed = std::any_of(std::begin(kCodeTexts), std::end(kCodeTexts), [&](const CodeText& c) {
                    return rel == c.file && std::string(c.text).find(lit) != std::string::npos;
                });
                if (!listed) out.push_back("src/" + rel + ":" + std::to_string(n) + ": " + inQuotes(lit));
            }
        }
    }
    return out;
}

// ---- the English tables, file by file ----

struct Entry {
    std::string english, file;
};

struct EnglishTables {
    std::map<std::string, Entry> entries;
    std::vector<std::string> faults;
};

std::vector<std::string> expectedGroups() {
    std::string error;
    auto cat = LevelCatalogue::parse(fileText(kContent + "/levels.json"), "levels.json", error);
    std::vector<std::string> groups{"game"};
    // With an unreadable catalogue only "game" is left, and each level's table is then reported as
    // one the game does not read; catalogueTexts gives the cause.
    for (int n = 1; cat && n <= cat->count(); ++n) groups.push_back("level" + std::to_string(n));
    return groups;
}

EnglishTables englishTables() {
    EnglishTables t;
    const std::string dir = kContent + "/lang/en";
    const auto groups = expectedGroups();
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // Directory order is unspecified. Sorting settles which file is read first, and so which one a
    // conflict names as the holder of the first text.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        const std::string name = p.filename().string();
        if (p.extension() != ".json" || std::find(groups.begin(), groups.end(), p.stem().string()) == groups.end()) {
            t.faults.push_back("lang/en/" + name + ": not a table the game reads (game.json, level1.json ...)");
            continue;
        }
        std::unordered_map<std::string, std::string> fileEntries;
        // parseTextTable answers with a description of the fault, empty when all went well. A
        // faulty table is left out whole, so its texts also turn up as missing.
        if (const std::string fault = parseTextTable(fileText(p.string()), fileEntries); !fault.empty()) {
            t.faults.push_back("lang/en/" + name + ": " + fault);
            continue;
        }
        for (const auto& [key, english] : fileEntries) {
            // emplace keeps the entry that came first. The same Chinese text may stand in several
            // files as long as its English is the same; only a differing one is a fault.
            auto [at, added] = t.entries.emplace(key, Entry{english, name});
            if (!added && at->second.english != english)
                t.faults.push_back(inQuotes(key) + " has two English texts: " + inQuotes(at->second.english) + " in " +
                                   at->second.file + " and " + inQuotes(english) + " in " + name);
        }
    }
    return t;
}

size_t braces(const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find("{}"); at != std::string::npos; at = s.find("{}", at + 2)) ++n;
    return n;
}

// The key a shown text is found under: itself, else its digit pattern.
const Entry* entryFor(const EnglishTables& t, const std::string& text) {
    // The exact key is tried first, so a text with an entry of its own is not caught by a pattern
    // that also fits. The pointer leads into t, which must outlive its use.
    if (auto it = t.entries.find(text); it != t.entries.end()) return &it->second;
    if (auto it = t.entries.find(digitPattern(text)); it != t.entries.end()) return &it->second;
    return nullptr;
}

TEST(EnglishTexts, EveryShownTextHasOneEnglishEntryAndEveryEntryIsLive) {
    const AllTexts all = allTexts();
    for (const std::string& f : all.faults) ADD_FAILURE() << f;
    for (const std::string& u : unlistedCodeTexts())
        ADD_FAILURE() << u << ": a Chinese text in code that is not in this test's list of code texts";
    const EnglishTables en = englishTables();
    for (const std::string& f : en.faults) ADD_FAILURE() << f;

    // Grouped so that each table lacking something gives one failure with its whole list, ready to
    // be filled in.
    std::map<std::string, std::vector<std::string>> missing;  // by group
    std::set<std::string> live;
    for (const Shown& s : all.shown) {
        // A text without Chinese needs no entry, and since it never becomes live, an entry made
        // for it is reported as no text of the game.
        if (!hasCjk(s.text)) continue;
        live.insert(s.text);
        // Both forms count as live because entryFor accepts either as a key. For a text whose two
        // forms are equal the set simply keeps one.
        live.insert(digitPattern(s.text));
        if (!entryFor(en, s.text)) missing[s.group].push_back(inQuotes(s.text) + " (" + s.where + ")");
    }
    for (const auto& [group, texts] : missing) {
        std::string list;
        for (const std::string& t : texts) list += "\n  " + t;
        ADD_FAILURE() << "lang/en/" << group << ".json lacks " << texts.size() << " text(s):" << list;
    }
    // The other direction: a key that no shown text leads to is left over. A live one must carry
    // as many {} as its English, since "识破套路 {}/{}" with a single {} in English would lose a
    // number.
    for (const auto& [key, entry] : en.entries) {
        if (!live.count(key))
            ADD_FAILURE() << "lang/en/" << entry.file << ": " << inQuotes(key)
                          << " is no text the game shows (changed or removed?)";
        else if (braces(entry.english) != braces(key))
            ADD_FAILURE() << "lang/en/" << entry.file << ": " << inQuotes(key) << " has " << braces(key)
                          << " {} but its English " << inQuotes(entry.english) << " has " << braces(entry.english);
    }
}

// ---- the layout ----

// A text that fits: every line within the box's width, no word cut in two
// (but one wider than the whole line), and no more lines than the box's
// height holds (one line always fits).
std::string layoutFault(Graphics& g, const std::string& text, const Box& box) {
    // Rounded down to whole pixels, as measured widths are integers: a box 200.7 wide takes a line
    // of 200 but not one of 201.
    const int width = static_cast<int>(std::floor(box.w));
    const int size = box.style.size;
    auto measure = [&](const std::string& s) { return g.measureText(s, size); };
    const std::vector<std::string> lines = layoutLines(text, width, box.style.wrap, measure);
    // The lines are found again in the text with its breaks normalised, to see what follows each
    // of them. at moves past each line, so a line that occurs twice is matched in its own place.
    const std::string source = normaliseLineBreaks(text);
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int w = measure(lines[i]);
        if (w > width)
            return "line " + inQuotes(lines[i]) + " is " + std::to_string(w) + " px wide in a box of " +
                   std::to_string(width);
        at = source.find(lines[i], at);
        if (at == std::string::npos) break;
        const size_t end = at + lines[i].size();
        // A letter or digit on both sides of the break means a word was cut, even where the word
        // alone is wider than the box. A break at a space passes, and so does one between Chinese
        // characters, whose bytes are not alphanumeric in the C locale. The casts matter: isalnum
        // is undefined for negative values.
        if (end < source.size() && !lines[i].empty() && std::isalnum(static_cast<unsigned char>(source[end - 1])) &&
            std::isalnum(static_cast<unsigned char>(source[end])))
            return "the word at the end of line " + inQuotes(lines[i]) + " is cut in two";
        at = end;
    }
    const float advance = static_cast<float>(size) * box.style.lineSpacing;
    // With a size of 24 and a line spacing of 1, a box 60 high gives 2.5 and holds 2 lines. The
    // 0.01 keeps a box of exactly 3 lines from losing one when the division comes out a hair below
    // 3; max lets a box lower than a single line hold one.
    const size_t holds = std::max<size_t>(1, static_cast<size_t>(std::floor(box.h / advance + 0.01f)));
    if (lines.size() > holds)
        return std::to_string(lines.size()) + " lines where the box (" + std::to_string(static_cast<int>(box.h)) +
               " px high) holds " + std::to_string(holds);
    return "";
}

// Numbers the code puts in, at their widest.
std::string withNumbers(const std::string& text) {
    std::string out = text;
    // "识破套路 {}/{}" becomes "识破套路 28/28". Searching on from the same place ends, since the digits
    // put in contain no {}.
    for (size_t at = out.find("{}"); at != std::string::npos; at = out.find("{}", at)) out.replace(at, 2, "28");
    return out;
}

// The check itself, on texts made to fail it one way each.
TEST(EnglishTexts, TheLayoutCheckFindsEachWayOfNotFitting) {
    LogCapture quiet;
    auto g = sdl::makeOffscreenGraphics(std::make_shared<StdFileReader>(), kContent, "");
    ASSERT_TRUE(g) << quiet.all();
    Box box{200, 60, {}};
    box.style.size = 24;
    struct Case {
        const char* text;
        bool wrap;
        const char* fault;  // the start of the fault, "" for none
    } cases[] = {
        {"A short line", true, ""},
        {"Two lines\nfit", true, ""},
        {"这一行中文正好放得下", true, ""},
        {"Three lines of English are more than this box holds", true, "4 lines where the box (60 px high) holds 2"},
        {"An unwrapped line wider than its box", false, "line \"An unwrapped line wider than its box\" is "},
        {"Incomprehensibilities", true, "the word at the end of line "},
    };
    for (const Case& c : cases) {
        box.style.wrap = c.wrap;
        const std::string fault = layoutFault(*g, c.text, box), want = c.fault;
        // Only the start is compared, because the pixel widths further on depend on the font. An
        // expected "" is compared with the whole fault, so that any fault at all fails the case.
        EXPECT_EQ(want.empty() ? fault : fault.substr(0, want.size()), want) << c.text << ": " << fault;
    }
}

TEST(EnglishTexts, EveryTextFitsItsBoxInBothLanguages) {
    LogCapture quiet;
    auto g = sdl::makeOffscreenGraphics(std::make_shared<StdFileReader>(), kContent, "");
    ASSERT_TRUE(g) << quiet.all();
    const AllTexts all = allTexts();
    const EnglishTables en = englishTables();
    size_t laidOut = 0;
    for (const Shown& s : all.shown) {
        if (!s.box) continue;
        ++laidOut;
        const std::string zh = withNumbers(s.text);
        if (const std::string fault = layoutFault(*g, zh, *s.box); !fault.empty())
            ADD_FAILURE() << "zh " << inQuotes(zh) << " (" << s.where << "): " << fault;
        const Entry* e = entryFor(en, s.text);
        if (!e) continue;  // the key test names it
        std::vector<std::string> numbers;
        // Called for the numbers it collects; the pattern it returns is not needed here.
        digitPattern(s.text, &numbers);
        // Follows entryFor's order. Under an exact key the English only needs its {} filled at
        // their widest; under a pattern the text's own numbers go in first, and withNumbers fills
        // any {} still left.
        const std::string english =
            en.entries.count(s.text) ? withNumbers(e->english) : withNumbers(fillDigits(e->english, numbers));
        if (const std::string fault = layoutFault(*g, english, *s.box); !fault.empty())
            ADD_FAILURE() << "en " << inQuotes(english) << " for " << inQuotes(s.text) << " (" << s.where << ", "
                          << e->file << "): " << fault;
    }
    // Guards against passing on nothing: if the gathering broke, the loop would find no fault
    // either. Each text counts once, not once per language.
    EXPECT_GT(laidOut, 250u) << "the texts were not all found";
}

}  // namespace
