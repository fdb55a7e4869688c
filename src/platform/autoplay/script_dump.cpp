// What a script can keep of the game for a person to look at: a picture of
// the frame (`shot`) and the whole state as one line of JSON (`dump`).
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/autoplay/script_run.h"

namespace tk::script {

namespace {

// JSON for a dump: numbers tidied (float noise off), lists as arrays.
nlohmann::ordered_json toJson(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Bool:
            return v.b;
        case Value::Kind::Number: {
            double r = std::round(v.n * 1e4) / 1e4;
            if (r == std::floor(r) && std::fabs(r) < 1e15) return static_cast<int64_t>(r);
            return r;
        }
        case Value::Kind::String:
            return v.s;
        case Value::Kind::List: {
            nlohmann::ordered_json a = nlohmann::ordered_json::array();
            for (auto& e : v.list) a.push_back(toJson(e));
            return a;
        }
    }
    return nullptr;
}

nlohmann::ordered_json vecJson(Vec3 p) { return toJson(vecValue(p)); }

nlohmann::ordered_json componentJson(const Component& c) {
    nlohmann::ordered_json cj;
    cj["class"] = c.type().name;
    cj["enabled"] = c.enabled();
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (auto& f : c.type().fields) fields[f.name] = toJson(f.get(c));
    cj["fields"] = fields;
    return cj;
}

// Its text as the player sees it, in the language shown.
nlohmann::ordered_json objectJson(const Object& o, const TextTable& texts) {
    nlohmann::ordered_json j;
    j["name"] = o.name;
    j["tag"] = o.tag;
    j["shown"] = o.activeInHierarchy();
    j["position"] = vecJson(o.position());
    if (o.text()) j["text"] = texts.shown(o.text()->text);
    if (o.image() && !o.image()->picture.empty()) j["picture"] = o.image()->picture.path;
    if (const Button* b = o.button()) j["button"] = {{"pressed", b->pressed}, {"listeners", b->listenerCount()}};
    nlohmann::ordered_json comps = nlohmann::ordered_json::array();
    for (auto& c : o.components()) comps.push_back(componentJson(*c));
    j["components"] = comps;
    nlohmann::ordered_json kids = nlohmann::ordered_json::array();
    for (auto* child : o.children())
        if (!child->destroyRequested()) kids.push_back(objectJson(*child, texts));
    j["children"] = kids;
    return j;
}

nlohmann::ordered_json storeJson(const SettingsStore& store) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // The keys are unique and in order already: appended as they come, not
    // through operator[], which looks each one up in all before it.
    auto& pairs = j.get_ref<nlohmann::ordered_json::object_t&>();
    pairs.reserve(store.entries().size());
    for (auto& [key, v] : store.entries()) {
        if (auto* n = std::get_if<int64_t>(&v)) pairs.emplace_back(key, *n);
        else pairs.emplace_back(key, std::get<std::string>(v));
    }
    return j;
}

}  // namespace

void Runner::shot(const std::string& file) {
    Graphics* g = e_.graphics();
    if (!g) fail("cannot take a shot: no offscreen drawing");
    e_.draw();
    if (!g->savePng(file)) fail("could not write " + file);
}

void Runner::dump() {
    nlohmann::ordered_json j;
    j["frame"] = e_.time().frameCount;
    j["timeScale"] = toJson(Value::number(e_.time().timeScale));
    nlohmann::ordered_json probes = nlohmann::ordered_json::object();
    for (auto& [name, fn] : e_.probes()) probes[name] = toJson(fn());
    j["probes"] = probes;
    j["store"] = storeJson(e_.store());
    j["pointer"] = {{"down", fingers_.count(1) > 0},
                    {"position", {toJson(Value::number(pointer_.x)), toJson(Value::number(pointer_.y))}}};
    j["adverts"] = {{"ready", e_.adverts().readySetting()}, {"showing", e_.adverts().showing()}};
    j["opened"] = e_.openedUrls();
    j["quit"] = e_.quitRequested();
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (auto* r : e_.scene().roots())
        if (!r->destroyRequested()) objects.push_back(objectJson(*r, e_.texts()));
    j["objects"] = objects;
    std::ostream& out = ctx_.out ? *ctx_.out : std::cout;
    out << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    out.flush();
}

}  // namespace tk::script
