/*
 * Turns the JSON text of a template into a TemplateDef tree, checking types, ranges and key names
 * on the way. parseTemplate checks the top level, then parseNode descends through the children and
 * hands each part of a node to its own parser; those walk their object with eachKey and convert
 * single values with the small helpers. The node's path travels down with every call so that
 * messages can name the place. A problem at any depth is thrown as a ParseError and ends the whole
 * parse: parseTemplate turns it into an error text and an empty result, so no partial tree gets
 * out.
 */
#include "platform/template_def.h"

#include <nlohmann/json.hpp>

namespace tk {

using nlohmann::json;

namespace {

// Deeper nesting than any template of ours needs; the parse recurses, so an
// unbounded depth would let one file overflow the stack.
constexpr int kMaxDepth = 64;

// Not derived from std::exception, so it needs a catch clause of its own. The message carries no
// file name; parseTemplate puts that in front.
struct ParseError {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ParseError{"node '" + where + "': " + what};
}

// A number that fits a float (casting one that does not is undefined).
float number(const json& j, const std::string& where, const char* key) {
    if (!j.is_number()) fail(where, std::string("'") + key + "' must be a number");
    double d = j.get<double>();
    // The bounds lie just inside the float range: 1e39 is a fine double but is refused here.
    // Written as "not inside" so that a NaN would fail as well.
    if (!(d >= -3.4e38 && d <= 3.4e38)) fail(where, std::string("'") + key + "' is out of range");
    return static_cast<float>(d);
}

bool boolean(const json& j, const std::string& where, const char* key) {
    if (!j.is_boolean()) fail(where, std::string("'") + key + "' must be true or false");
    return j.get<bool>();
}

std::string text(const json& j, const std::string& where, const char* key) {
    if (!j.is_string()) fail(where, std::string("'") + key + "' must be a text");
    return j.get<std::string>();
}

// defaultZ fills in a missing third number. Scales pass 1, so [2, 3] becomes {2, 3, 1} rather than
// flattening the object to a depth of 0.
Vec3 vec3(const json& j, const std::string& where, const char* key, float defaultZ = 0) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        fail(where, std::string("'") + key + "' must be [x, y] or [x, y, z]");
    for (auto& e : j)
        if (!e.is_number()) fail(where, std::string("'") + key + "' must hold numbers");
    return {number(j[0], where, key), number(j[1], where, key), j.size() > 2 ? number(j[2], where, key) : defaultZ};
}

// Goes through vec3, so a third number is checked and then dropped.
Vec2 vec2(const json& j, const std::string& where, const char* key) {
    Vec3 v = vec3(j, where, key);
    return {v.x, v.y};
}

Color color(const json& j, const std::string& where) {
    std::string s = j.is_string() ? j.get<std::string>() : "";
    // Called only after the ok test, which guarantees two hex digits at each index, so neither
    // substr nor stoi can throw. "#ff8000" gives 255, 128, 0 and, having no fourth pair, an alpha
    // of 255.
    auto hex = [&](size_t i) { return static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) fail(where, "'color' must be \"#rrggbb\" or \"#rrggbbaa\"");
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : uint8_t(255)};
}

// The callback returns false for a key it does not know, which makes a misspelt key an error
// instead of a silently ignored setting. nlohmann::json hands the keys over sorted by name, not in
// file order, so a check that involves several keys, or one that may be absent, belongs after the
// loop.
template <class F> void eachKey(const json& obj, const std::string& where, const char* what, F&& f) {
    if (!obj.is_object()) fail(where, std::string("'") + what + "' must be an object");
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!f(it.key(), it.value())) fail(where, std::string("unknown key '") + it.key() + "' in " + what);
}

// Numbers all become doubles, and lists are converted recursively. The field's own value is at
// depth 0, so a value at depth 64 still passes and one at 65 is refused. Errors here name no node;
// parseComponent adds that.
Value toValue(const json& j, int depth = 0) {
    if (depth > kMaxDepth) throw ParseError{"lists nested deeper than " + std::to_string(kMaxDepth) + " levels"};
    if (j.is_null()) return Value::null();
    if (j.is_boolean()) return Value::boolean(j.get<bool>());
    if (j.is_number()) return Value::number(j.get<double>());
    if (j.is_string()) return Value::string(j.get<std::string>());
    if (j.is_array()) {
        std::vector<Value> list;
        for (auto& e : j) list.push_back(toValue(e, depth + 1));
        return Value::listOf(std::move(list));
    }
    throw ParseError{"objects are not field values"};
}

// Keys left out keep the defaults of ImageDef; the other part parsers treat their own types the
// same way.
ImageDef parseImage(const json& j, const std::string& w) {
    ImageDef d;
    eachKey(j, w, "image", [&](const std::string& k, const json& v) {
        if (k == "picture") d.picture = text(v, w, "picture");
        else if (k == "color") d.color = color(v, w);
        else if (k == "drawn") d.drawn = boolean(v, w, "drawn");
        else if (k == "presses") d.takesPresses = boolean(v, w, "presses");
        else if (k == "uvOffset") d.uvOffset = vec2(v, w, "uvOffset");
        else if (k == "uvScale") d.uvScale = vec2(v, w, "uvScale");
        else return false;
        return true;
    });
    return d;
}

TextDef parseText(const json& j, const std::string& w) {
    TextDef d;
    eachKey(j, w, "text", [&](const std::string& k, const json& v) {
        if (k == "text") d.text = text(v, w, "text");
        else if (k == "size") {
            float size = number(v, w, "size");
            // The range is tested before the cast drops the fraction: 12.7 becomes 12, while 3.9
            // and 200.5 are refused.
            if (!(size >= 4 && size <= 200)) fail(w, "text 'size' must be 4 to 200");
            d.style.size = static_cast<int>(size);
        } else if (k == "color") d.style.color = color(v, w);
        else if (k == "wrap") d.style.wrap = boolean(v, w, "wrap");
        else if (k == "lineSpacing") d.style.lineSpacing = number(v, w, "lineSpacing");
        else if (k == "presses") d.takesPresses = boolean(v, w, "presses");
        else if (k == "align") {
            std::string a = text(v, w, "align");
            if (a == "left") d.style.align = Align::Left;
            else if (a == "center") d.style.align = Align::Center;
            else if (a == "right") d.style.align = Align::Right;
            else fail(w, "'align' must be left, center or right");
        } else return false;
        return true;
    });
    return d;
}

ColliderDef parseCollider(const json& j, const std::string& w) {
    ColliderDef d;
    eachKey(j, w, "collider", [&](const std::string& k, const json& v) {
        if (k == "shape") {
            std::string s = text(v, w, "shape");
            if (s == "box") d.shape = Collider::Shape::Box;
            else if (s == "circle") d.shape = Collider::Shape::Circle;
            else fail(w, "collider 'shape' must be box or circle");
        } else if (k == "size") d.size = vec2(v, w, "size");
        else if (k == "trigger") d.trigger = boolean(v, w, "trigger");
        else return false;
        return true;
    });
    return d;
}

BodyDefinition parseBody(const json& j, const std::string& w) {
    BodyDefinition d;
    eachKey(j, w, "body", [&](const std::string& k, const json& v) {
        if (k == "mass") d.mass = number(v, w, "mass");
        else if (k == "gravityScale") d.gravityScale = number(v, w, "gravityScale");
        else if (k == "damping") d.linearDamping = number(v, w, "damping");
        else if (k == "fixedRotation") d.fixedRotation = boolean(v, w, "fixedRotation");
        else if (k == "friction") d.friction = number(v, w, "friction");
        else if (k == "freezeX") d.freezeX = boolean(v, w, "freezeX");
        else if (k == "freezeY") d.freezeY = boolean(v, w, "freezeY");
        else return false;
        return true;
    });
    // Tested after the loop, so the values are judged whether they came from the file or from the
    // defaults. A friction of exactly 0 is allowed, a mass of 0 is not.
    if (d.mass <= 0) fail(w, "body 'mass' must be above 0");
    if (d.friction < 0) fail(w, "body 'friction' must not be below 0");
    return d;
}

SoundDef parseSound(const json& j, const std::string& w) {
    SoundDef d;
    eachKey(j, w, "sound", [&](const std::string& k, const json& v) {
        if (k == "clip") d.clip = text(v, w, "clip");
        else if (k == "loop") d.loop = boolean(v, w, "loop");
        else if (k == "volume") d.volume = number(v, w, "volume");
        else if (k == "playOnCreate") d.playOnCreate = boolean(v, w, "playOnCreate");
        else if (k == "playOnClick") d.playOnClick = boolean(v, w, "playOnClick");
        else if (k == "music") d.music = boolean(v, w, "music");
        else return false;
        return true;
    });
    return d;
}

// The has flags separate a channel this key sets from one it leaves alone: a position of [0, 0] is
// a real target, not an absent one. Unlike a node's, a key's rotation and scale must be lists; a
// single number is refused.
AnimKey parseKey(const json& j, const std::string& w) {
    AnimKey k;
    eachKey(j, w, "animation key", [&](const std::string& key, const json& v) {
        if (key == "t") k.t = number(v, w, "t");
        else if (key == "position") {
            k.position = vec3(v, w, "position");
            k.hasPosition = true;
        } else if (key == "rotation") {
            k.rotation = vec3(v, w, "rotation");
            k.hasRotation = true;
        } else if (key == "scale") {
            k.scale = vec3(v, w, "scale", 1);
            k.hasScale = true;
        } else if (key == "picture") {
            k.picture = text(v, w, "picture");
            k.hasPicture = true;
        } else return false;
        return true;
    });
    return k;
}

std::vector<AnimClip> parseAnimator(const json& j, const std::string& w) {
    std::vector<AnimClip> clips;
    eachKey(j, w, "animator", [&](const std::string& k, const json& v) {
        if (k != "clips") return false;
        if (!v.is_array()) fail(w, "animator 'clips' must be a list");
        for (auto& cj : v) {
            AnimClip c;
            eachKey(cj, w, "clip", [&](const std::string& ck, const json& cv) {
                if (ck == "param") c.param = text(cv, w, "param");
                else if (ck == "target") c.target = text(cv, w, "target");
                else if (ck == "duration") c.duration = number(cv, w, "duration");
                else if (ck == "loop") c.loop = boolean(cv, w, "loop");
                else if (ck == "keys") {
                    if (!cv.is_array()) fail(w, "clip 'keys' must be a list");
                    for (auto& kj : cv) c.keys.push_back(parseKey(kj, w));
                } else return false;
                return true;
            });
            // Waits for the clip's whole object, so a clip without a duration is held to the same
            // rule through its default.
            if (c.duration <= 0) fail(w, "clip 'duration' must be above 0");
            // Equal times are allowed: 0, 0.5, 0.5 passes, 0, 0.5, 0.4 does not. A clip with no
            // keys or one key has nothing to compare.
            for (size_t i = 1; i < c.keys.size(); ++i)
                if (c.keys[i].t < c.keys[i - 1].t) fail(w, "clip keys must be in time order");
            clips.push_back(std::move(c));
        }
        return true;
    });
    return clips;
}

// Knows nothing of the component types: every key but "class" is kept as a field, whatever its
// name. Whether the class and its fields exist is found out in TemplateBuilder::build.
ComponentDef parseComponent(const json& j, const std::string& w) {
    if (!j.is_object()) fail(w, "each component must be an object");
    ComponentDef c;
    auto cls = j.find("class");
    if (cls == j.end() || !cls->is_string()) fail(w, "a component needs \"class\"");
    c.className = cls->get<std::string>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "class") continue;
        // Adds the place to an error from toValue. An object given for the field "target" of a
        // "Door" ends as: node 'Root/Gate': Door.target: objects are not field values.
        try {
            c.fields.emplace_back(it.key(), toValue(it.value()));
        } catch (const ParseError& e) {
            fail(w, c.className + "." + it.key() + ": " + e.message);
        }
    }
    return c;
}

// An empty parentPath marks the root. nodes is one counter shared by the whole recursion, so its
// limit holds for the entire template and not per branch, while depth grows by one per level and
// bounds the stack.
NodeDef parseNode(const json& j, const std::string& parentPath, int depth, size_t& nodes) {
    if (!j.is_object()) fail(parentPath.empty() ? "(root)" : parentPath, "a node must be an object");
    if (depth > kMaxDepth) fail(parentPath, "children nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (++nodes > kMaxTemplateObjects)
        fail(parentPath, "more than " + std::to_string(kMaxTemplateObjects) + " objects in the template");
    NodeDef n;
    // Read ahead of the other keys because their messages and the children's paths are built from
    // it, and "children" sorts before "name".
    auto nm = j.find("name");
    if (nm == j.end() || !nm->is_string() || nm->get<std::string>().empty())
        fail(parentPath.empty() ? "(root)" : parentPath + "/?", "a node needs a \"name\"");
    n.name = nm->get<std::string>();
    n.path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
    const std::string& w = n.path;
    eachKey(j, w, "node", [&](const std::string& k, const json& v) {
        // Already read above; the empty branch only keeps eachKey from refusing the key. "comment"
        // is let through the same way.
        if (k == "name") {
        } else if (k == "tag") n.tag = text(v, w, "tag");
        else if (k == "shown") n.shown = boolean(v, w, "shown");
        else if (k == "position") n.position = vec3(v, w, "position");
        else if (k == "rotation")
            n.rotation = v.is_number() ? Vec3(0, 0, number(v, w, "rotation")) : vec3(v, w, "rotation");
        else if (k == "scale") {
            // One number scales x and y alike and leaves z at 1: 2 gives {2, 2, 1}. For a
            // rotation, one number is the turn about z.
            if (v.is_number()) {
                float s = number(v, w, "scale");
                n.scale = {s, s, 1};
            } else n.scale = vec3(v, w, "scale", 1);
        } else if (k == "size") n.size = vec2(v, w, "size");
        else if (k == "image") n.image = parseImage(v, w);
        else if (k == "text") n.text = parseText(v, w);
        else if (k == "button") n.button = boolean(v, w, "button");
        else if (k == "collider") n.collider = parseCollider(v, w);
        else if (k == "body") n.body = parseBody(v, w);
        else if (k == "sound") n.sound = parseSound(v, w);
        else if (k == "animator") n.animator = parseAnimator(v, w);
        else if (k == "components") {
            if (!v.is_array()) fail(w, "'components' must be a list");
            for (auto& c : v) n.components.push_back(parseComponent(c, w));
        } else if (k == "children") {
            if (!v.is_array()) fail(w, "'children' must be a list");
            for (auto& c : v) n.children.push_back(parseNode(c, w, depth + 1, nodes));
        } else if (k == "comment") {
        } else return false;
        return true;
    });
    return n;
}

// "[json.exception.out_of_range.406] number overflow ..." without the tag.
std::string withoutPrefix(const std::string& what) {
    // Skips both the bracket and the space after it; a text without a tag comes back whole.
    const auto close = what.find("] ");
    return close == std::string::npos ? what : what.substr(close + 2);
}

}  // namespace

std::optional<TemplateDef> parseTemplate(const std::string& data, const std::string& file, std::string& error) {
    json j;
    // parse_error must be caught before json::exception, its base class, or the byte position
    // would never be reported.
    try {
        j = json::parse(data);
    } catch (const json::parse_error& e) {
        error = file + ": malformed JSON at byte " + std::to_string(e.byte);
        return std::nullopt;
    } catch (const json::exception& e) {
        // A number too large for a double ("1e400") lands here.
        error = file + ": malformed JSON (" + withoutPrefix(e.what()) + ")";
        return std::nullopt;
    }
    try {
        if (!j.is_object()) throw ParseError{"the file must hold one JSON object"};
        TemplateDef def;
        def.file = file;
        auto fmt = j.find("format");
        if (fmt == j.end()) throw ParseError{"missing \"format\""};
        // 1.0 is refused too, since the JSON library stores it as a floating-point number.
        if (!fmt->is_number_integer()) throw ParseError{"\"format\" must be a whole number"};
        // Compared at full width: 4294967297 must not pass for 1.
        const bool isOurs = fmt->is_number_unsigned() ? fmt->get<uint64_t>() == static_cast<uint64_t>(kTemplateFormat)
                                                      : fmt->get<int64_t>() == kTemplateFormat;
        if (!isOurs) throw ParseError{"format " + fmt->dump() + " is not " + std::to_string(kTemplateFormat)};
        def.format = kTemplateFormat;
        // Comes after the format test, so a file in another format is reported as such and not by
        // the first key that is strange here.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "format" && it.key() != "root" && it.key() != "comment")
                throw ParseError{"unknown top-level key '" + it.key() + "'"};
        auto root = j.find("root");
        if (root == j.end()) throw ParseError{"missing \"root\""};
        size_t nodes = 0;
        def.root = parseNode(*root, "", 0, nodes);
        return def;
    } catch (const ParseError& e) {
        error = file + ": " + e.message;
        return std::nullopt;
    } catch (const std::exception& e) {
        // Whatever the checks above missed must not take the game down.
        error = file + ": " + e.what();
        return std::nullopt;
    }
}

}  // namespace tk
