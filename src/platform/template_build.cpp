// Building objects from template definitions, and copying live objects.
#include "platform/template_build.h"

#include <map>
#include <set>

#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"

namespace tk {

namespace {

// Pairs a new object with the node it came from, parents before children. The node pointer leads
// into the TemplateDef, which must therefore stay alive and unchanged until build returns.
struct Built {
    Object* object;
    const NodeDef* node;
};

// The settings of a new object's transform and parts, from a template node
// or from a live object: building and copying give the same object.
struct PartSettings {
    std::string tag;
    Vec3 position, euler, scale{1, 1, 1};
    Vec2 size{0, 0};
    // Each pointer is borrowed, and null means the object gets no such part. They need to hold
    // only until giveParts returns, since it copies what they point to.
    const Image* image = nullptr;
    const Text* text = nullptr;
    bool button = false;
    const Collider* collider = nullptr;
    const Body* body = nullptr;
    const Sound* sound = nullptr;
    const std::vector<AnimClip>* clips = nullptr;
};

// Only the settings: what the engine keeps in a part (physics ids, a
// playing sound, requested forces) starts afresh.
void giveParts(Object& o, const PartSettings& p) {
    o.tag = p.tag;
    o.setLocalPosition(p.position);
    o.setLocalEuler(p.euler);
    o.setLocalScale(p.scale);
    o.size = p.size;
    if (p.image) o.addImage() = *p.image;
    if (p.text) o.addText() = *p.text;
    if (p.button) o.addButton();
    // Assigning through the settings base class copies that slice alone, so whatever else
    // addCollider set up in the part stays as it was. Body and sound work the same way.
    if (p.collider) static_cast<ColliderSettings&>(o.addCollider()) = *p.collider;
    if (p.body) static_cast<BodySettings&>(o.addBody()) = *p.body;
    if (p.sound) static_cast<SoundSettings&>(o.addSound()) = *p.sound;
    if (p.clips) o.addAnimator().clips = *p.clips;
}

void applyParts(Object& o, const NodeDef& n) {
    // Filled by position: if the Vec3 fields of PartSettings were reordered this would still
    // compile, and a rotation could land in the scale.
    PartSettings p{n.tag, n.position, n.rotation, n.scale, n.size};
    // Each temporary part is declared outside its if, because p keeps its address and giveParts
    // reads it at the end of the function.
    Image image;
    if (n.image) {
        image.picture.path = n.image->picture;
        image.color = n.image->color;
        image.drawn = n.image->drawn;
        image.takesPresses = n.image->takesPresses;
        image.uvOffset = n.image->uvOffset;
        image.uvScale = n.image->uvScale;
        p.image = &image;
    }
    Text text;
    if (n.text) {
        text.text = n.text->text;
        text.style = n.text->style;
        text.takesPresses = n.text->takesPresses;
        p.text = &text;
    }
    p.button = n.button;
    Collider collider;
    if (n.collider) {
        static_cast<ColliderSettings&>(collider) = *n.collider;
        p.collider = &collider;
    }
    Body body;
    if (n.body) {
        static_cast<BodySettings&>(body) = *n.body;
        p.body = &body;
    }
    Sound sound;
    if (n.sound) {
        static_cast<SoundSettings&>(sound) = *n.sound;
        p.sound = &sound;
    }
    // Points straight at the list inside the definition. An animator given without clips is still
    // a present, empty list, so the object gets an animator.
    if (n.animator) p.clips = &*n.animator;
    giveParts(o, p);
}

Object& buildNode(Scene& scene, const NodeDef& n, Object* parent, std::vector<Built>& out) {
    Object& o = scene.createObject(n.name, parent);
    applyParts(o, n);
    out.push_back({&o, &n});
    for (auto& c : n.children) buildNode(scene, c, &o, out);
    // Shown state last, so that building a hidden node's children is plain.
    o.setActiveQuiet(n.shown);
    return o;
}

void playOnCreate(const std::vector<Built>& built) {
    // Must run once the whole tree has its shown states, since buildNode sets a parent's state
    // only after its children: a sound under a hidden parent stays silent.
    for (auto& b : built)
        if (b.node->sound && b.node->sound->playOnCreate && b.object->activeInHierarchy()) b.object->sound()->play();
}

}  // namespace

TemplateBuilder::TemplateBuilder(Scene& scene, const ComponentTable& table, Resources& resources)
    : scene_(scene), table_(table), resources_(resources) {}

TemplateBuilder::~TemplateBuilder() = default;

// Both outcomes are remembered by path, so even a bad file is tried only once per builder. The
// returned pointer stays good for the builder's life: each definition has its own heap block, and
// no entry is removed.
const TemplateDef* TemplateBuilder::load(const std::string& resourcePath) {
    auto it = templates_.find(resourcePath);
    if (it != templates_.end()) return it->second.get();
    if (badTemplates_.count(resourcePath)) return nullptr;
    std::string file;
    ContentFile data = resources_.tryLoad(resourcePath, {".json"}, ContentKind::templateFile, &file);
    if (!data) {
        logLine(!data.refusal.empty() ? data.refusal
                                      : "template '" + resourcePath + "' not found under " + resources_.contentDir());
        badTemplates_[resourcePath] = true;
        return nullptr;
    }
    std::string error;
    auto def = parseTemplate(*data, file, error);
    if (!def) {
        logLine(error);
        badTemplates_[resourcePath] = true;
        return nullptr;
    }
    auto& slot = templates_[resourcePath];
    slot = std::make_unique<TemplateDef>(std::move(*def));
    return slot.get();
}

// Without a place the copy keeps the template's own local transform.
Object* TemplateBuilder::build(const TemplateDef& def, Object* parent, const Vec3* worldPos, const Vec3* worldEuler) {
    // A count rather than a flag, so an inner build or copy leaves the outer one's state standing.
    // It is lowered before the create hooks run, and on the failure path too.
    ++building_;
    std::vector<Built> built;
    Object& root = buildNode(scene_, def.root, parent, built);
    if (worldPos) root.setPosition(*worldPos);
    if (worldEuler) root.setEulerAngles(*worldEuler);

    // A multimap, so that shared names are noticed. With two nodes named "Door", equal_range spans
    // two entries, and resolve records "Door" in ambiguous and returns null. An absent name also
    // gives null but leaves ambiguous empty, which is how the field loop tells the two apart.
    std::multimap<std::string, Object*> byName;
    for (auto& b : built) byName.emplace(b.object->name, b.object);
    std::string ambiguous;
    FieldSetContext ctx;
    ctx.resolve = [&](const std::string& name) -> Object* {
        auto range = byName.equal_range(name);
        if (range.first == range.second) return nullptr;
        if (std::next(range.first) != range.second) {
            ambiguous = name;
            return nullptr;
        }
        return range.first->second;
    };

    // Every component first, then the fields: a reference may name a
    // component of a node that comes later in the file.
    struct Made {
        Component* component;
        const ComponentDef* def;
        const NodeDef* node;
    };
    std::vector<Made> made;
    std::string error;
    for (auto& b : built) {
        for (auto& cd : b.node->components) {
            const ComponentType* type = table_.find(cd.className);
            if (!type) {
                error = "node '" + b.node->path + "': unknown component '" + cd.className + "'";
                break;
            }
            made.push_back({&b.object->addComponent(*type), &cd, b.node});
        }
        if (!error.empty()) break;
    }
    for (const Made& m : made) {
        if (!error.empty()) break;
        const ComponentType& type = m.component->type();
        for (auto& [fieldName, value] : m.def->fields) {
            const FieldInfo* f = type.field(fieldName);
            std::string why;
            if (!f) why = "unknown field";
            else if (!f->isPublic) why = "is set by code, not by templates";
            else {
                ambiguous.clear();
                if (!f->set(*m.component, value, ctx, why) && !ambiguous.empty())
                    why = "refers to '" + ambiguous + "', a name several nodes share";
            }
            if (!why.empty()) {
                error = "node '" + m.node->path + "': " + m.def->className + "." + fieldName + ": " + why;
                break;
            }
        }
    }
    --building_;
    if (!error.empty()) {
        logLine(def.file + ": " + error);
        // Neither sounds nor create hooks have run on the tree by now. It is given up whole from
        // its root, so the caller never receives a partly filled object.
        root.setActiveQuiet(false);
        scene_.destroy(&root);
        return nullptr;
    }
    playOnCreate(built);
    if (root.activeInHierarchy()) scene_.runCreateHooks(root);
    return &root;
}

namespace {
// map tells where a source object went, order drives the component pass, and copies marks what
// this run has made.
struct CloneState {
    std::map<const Object*, Object*> map;                  // source -> copy
    std::vector<std::pair<const Object*, Object*>> order;  // pre-order
    std::set<const Object*> copies;
};

Object& cloneTree(Scene& scene, const Object& src, Object* parent, CloneState& st) {
    // The copy may go under the source or one of its descendants: never
    // copy what this copy has just made.
    std::vector<Object*> kids;
    // Listed before createObject changes the tree. Copying A under its own child B: A lists B, A's
    // copy appears under B, and when B's turn comes that copy is found in copies and left out, so
    // the recursion ends.
    for (auto* c : src.children())
        if (!st.copies.count(c)) kids.push_back(c);
    Object& o = scene.createObject(src.name, parent);
    PartSettings p{src.tag, src.localPosition(), src.localEuler(), src.localScale(), src.size};
    p.image = src.image();
    p.text = src.text();
    p.button = src.button() != nullptr;
    p.collider = src.collider();
    p.body = src.body();
    p.sound = src.sound();
    if (src.animator()) p.clips = &src.animator()->clips;
    giveParts(o, p);
    st.map[&src] = &o;
    st.order.emplace_back(&src, &o);
    st.copies.insert(&o);
    for (auto* c : kids) cloneTree(scene, *c, &o, st);
    o.setActiveQuiet(src.activeSelf());
    return o;
}
}  // namespace

Object* TemplateBuilder::copy(Object& source, Object* parent, Vec3 worldPos, Vec3 worldEuler) {
    ++building_;
    CloneState st;
    Object& root = cloneTree(scene_, source, parent, st);
    root.setPosition(worldPos);
    root.setEulerAngles(worldEuler);
    // References into the copied tree point to the copies; others stay.
    RemapFn remap = [&](Object* o) -> Object* {
        auto it = st.map.find(o);
        return it != st.map.end() ? it->second : o;
    };
    // A second pass, once every object has its copy: if a component of A refers to A's child B,
    // remap must already know B's copy. A null reference is not in the map and stays null.
    for (auto& [src, dst] : st.order) {
        for (auto& sc : src->components()) {
            Component& dc = dst->addComponent(sc->type());
            dc.setEnabled(sc->enabled());
            for (auto& f : sc->type().fields) f.copy(dc, *sc, remap);
        }
    }
    --building_;
    if (root.activeInHierarchy()) scene_.runCreateHooks(root);
    return &root;
}

}  // namespace tk
