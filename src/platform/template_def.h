// Templates as plain definitions: JSON is parsed into these structs (with
// defaults) apart from building objects from them.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene/widgets.h"
#include "platform/value.h"

namespace tk {

constexpr int kTemplateFormat = 1;
// Objects in one template: the main scene, our largest, has about 300. A
// copy is built within a frame, and a template of a million objects would
// freeze the game for seconds and take gigabytes.
constexpr size_t kMaxTemplateObjects = 5000;

struct ImageDef {
    std::string picture;
    Color color{255, 255, 255, 255};
    bool drawn = true;
    bool takesPresses = true;
    Vec2 uvOffset{0, 0}, uvScale{1, 1};
};

struct TextDef {
    std::string text;
    TextStyle style;
    bool takesPresses = false;
};

using ColliderDef = ColliderSettings;
using BodyDefinition = BodySettings;

struct SoundDef : SoundSettings {
    bool playOnCreate = false;  // the template's own: a source that starts when built
};

struct ComponentDef {
    std::string className;
    std::vector<std::pair<std::string, Value>> fields;
};

struct NodeDef {
    std::string name, tag, path;  // path: "Root/Panel/btnPlay", for messages
    bool shown = true;
    Vec3 position, rotation, scale{1, 1, 1};
    Vec2 size{0, 0};
    std::optional<ImageDef> image;
    std::optional<TextDef> text;
    bool button = false;
    std::optional<ColliderDef> collider;
    std::optional<BodyDefinition> body;
    std::optional<SoundDef> sound;
    std::optional<std::vector<AnimClip>> animator;
    std::vector<ComponentDef> components;
    std::vector<NodeDef> children;
};

struct TemplateDef {
    std::string file;  // for messages
    int format = kTemplateFormat;
    NodeDef root;
};

// Parses a template file. On a fault returns nothing and sets error to one
// line naming the file and the node: "content/Level/Level3.json: node
// 'Level3/Walker': unknown key 'colour'".
std::optional<TemplateDef> parseTemplate(const std::string& json, const std::string& file, std::string& error);

}  // namespace tk
