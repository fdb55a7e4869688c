// Components: behaviour attached to scene objects, with fields registered by
// name so that templates can fill them and scripted play can read them.
#pragma once
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/scene/widgets.h"
#include "platform/value.h"

namespace tk {

class Object;
class GameServices;
template <class T> class Ref;
template <class T> T* partOf(Object* o);

struct PointerEvent {
    int finger = 0;
    Vec3 position;  // world position of the pointer
};

enum PointerHooks : unsigned {
    kHookDown = 1,
    kHookUp = 2,
    kHookEnter = 4,
    kHookExit = 8,
};

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    // The running game as components see it (not the whole engine).
    GameServices& engine() const;
    const struct ComponentType& type() const { return *type_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Shown object and enabled component: per-frame steps and pointer events run.
    bool isActiveAndEnabled() const;

    // ---- hooks, called by the engine ----
    virtual void onCreate() {}  // once, when its object is first shown
    virtual void onStart() {}   // once, before its first per-frame step
    virtual void onUpdate() {}  // each frame while shown and enabled
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    // Contact reports reach disabled components too.
    virtual void onContactBegin(Object& /*other*/) {}
    virtual void onContactEnd(Object& /*other*/) {}

private:
    friend class Object;
    friend class Scene;
    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool joined_ = false;  // takes part in per-frame steps
    uint64_t order_ = 0;   // creation order
};

// ---------------------------------------------------------------------------
// Field registry

struct FieldSetContext {
    // Finds an object of the same template by node name (null if none).
    std::function<Object*(const std::string&)> resolve;
};
using RemapFn = std::function<Object*(Object*)>;

struct FieldInfo {
    std::string name;
    std::string kind;           // "int", "float", "bool", "text", "vector", "picture", "ref", "list<...>"
    bool isPublic = true;       // set from templates; private fields only read
    bool isReference = false;   // a ref, or a list of refs
    bool filledByCode = false;  // public, but code fills it: a template may leave it unset
    std::function<Value(const Component&)> get;
    std::function<bool(Component&, const Value&, const FieldSetContext&, std::string&)> set;
    std::function<void(Component&, const Component&, const RemapFn&)> copy;
    std::function<bool(const Component&)> wired;          // refs: all set
    std::function<Object*(const Component&, int)> refAt;  // refs: k-th object
};

// How a field type reads, writes and copies itself.
template <class M, class = void> struct FieldTraits;

// What a field of a plain value shares: copied as it is, nothing to wire.
template <class M> struct PlainFieldTraits {
    static void copy(M& d, const M& s, const RemapFn&) { d = s; }
    static bool isRef() { return false; }
    static bool wired(const M&) { return true; }
    static Object* refAt(const M&, int) { return nullptr; }
};

template <class M> struct NumberTraits : PlainFieldTraits<M> {
    static const char* kind() { return std::is_same_v<M, int> ? "int" : "float"; }
    static Value get(const M& v) { return Value::number(static_cast<double>(v)); }
    static bool set(M& dst, const Value& v, const FieldSetContext&, std::string& err) {
        if (v.kind != Value::Kind::Number) {
            err = std::string("expected a number, got ") + v.kindName();
            return false;
        }
        // Range first: casting a number that does not fit is undefined.
        const double limit = std::is_same_v<M, int> ? 2147483647.0 : 3.4e38;
        if (!(v.n >= -limit && v.n <= limit)) {
            err = "number out of range";
            return false;
        }
        if (std::is_same_v<M, int> && v.n != std::floor(v.n)) {
            err = "expected a whole number";
            return false;
        }
        dst = static_cast<M>(v.n);
        return true;
    }
};
template <> struct FieldTraits<int> : NumberTraits<int> {};
template <> struct FieldTraits<float> : NumberTraits<float> {};

template <> struct FieldTraits<bool> : PlainFieldTraits<bool> {
    static const char* kind() { return "bool"; }
    static Value get(const bool& v) { return Value::boolean(v); }
    static bool set(bool& d, const Value& v, const FieldSetContext&, std::string& err) {
        if (v.kind != Value::Kind::Bool) {
            err = std::string("expected true or false, got ") + v.kindName();
            return false;
        }
        d = v.b;
        return true;
    }
};

template <> struct FieldTraits<std::string> : PlainFieldTraits<std::string> {
    static const char* kind() { return "text"; }
    static Value get(const std::string& v) { return Value::string(v); }
    static bool set(std::string& d, const Value& v, const FieldSetContext&, std::string& err) {
        if (v.kind != Value::Kind::String) {
            err = std::string("expected a text, got ") + v.kindName();
            return false;
        }
        d = v.s;
        return true;
    }
};

template <> struct FieldTraits<Picture> : PlainFieldTraits<Picture> {
    static const char* kind() { return "picture"; }
    static Value get(const Picture& v) { return v.empty() ? Value::null() : Value::string(v.path); }
    static bool set(Picture& d, const Value& v, const FieldSetContext&, std::string& err) {
        if (v.kind == Value::Kind::Null) {
            d = {};
            return true;
        }
        if (v.kind != Value::Kind::String) {
            err = std::string("expected a picture path, got ") + v.kindName();
            return false;
        }
        d.path = v.s;
        return true;
    }
    static bool isRef() { return true; }  // a picture counts as something to wire
    static bool wired(const Picture& p) { return !p.empty(); }
};

template <> struct FieldTraits<Vec3> : PlainFieldTraits<Vec3> {
    static const char* kind() { return "vector"; }
    static Value get(const Vec3& v) {
        return Value::listOf({Value::number(v.x), Value::number(v.y), Value::number(v.z)});
    }
    static bool set(Vec3& d, const Value& v, const FieldSetContext&, std::string& err) {
        if (v.kind != Value::Kind::List || v.list.size() < 2 || v.list.size() > 3) {
            err = "expected [x, y] or [x, y, z]";
            return false;
        }
        float c[3] = {0, 0, 0};
        for (size_t i = 0; i < v.list.size(); ++i) {
            if (v.list[i].kind != Value::Kind::Number) {
                err = "expected numbers in the vector";
                return false;
            }
            c[i] = static_cast<float>(v.list[i].n);
        }
        d = {c[0], c[1], c[2]};
        return true;
    }
};

template <> struct FieldTraits<Vec2> {
    static const char* kind() { return "vector"; }
    static Value get(const Vec2& v) { return Value::listOf({Value::number(v.x), Value::number(v.y)}); }
    static bool set(Vec2& d, const Value& v, const FieldSetContext& ctx, std::string& err) {
        Vec3 full;
        if (!FieldTraits<Vec3>::set(full, v, ctx, err)) return false;
        d = {full.x, full.y};
        return true;
    }
    static void copy(Vec2& d, const Vec2& s, const RemapFn&) { d = s; }
    static bool isRef() { return false; }
    static bool wired(const Vec2&) { return true; }
    static Object* refAt(const Vec2&, int) { return nullptr; }
};

std::string objectNameOf(Object* o);  // "" for null

template <class T> struct FieldTraits<Ref<T>> {
    static const char* kind() { return "ref"; }
    static Value get(const Ref<T>& r) {
        Object* o = r.object();
        return o ? Value::string(objectNameOf(o)) : Value::null();
    }
    static bool set(Ref<T>& d, const Value& v, const FieldSetContext& ctx, std::string& err) {
        if (v.kind == Value::Kind::Null) {
            d = Ref<T>();
            return true;
        }
        if (v.kind != Value::Kind::String) {
            err = std::string("expected a node name, got ") + v.kindName();
            return false;
        }
        Object* o = ctx.resolve ? ctx.resolve(v.s) : nullptr;
        if (!o) {
            err = "refers to '" + v.s + "', which is not a node of this template";
            return false;
        }
        if (!partOf<T>(o)) {
            err = "node '" + v.s + "' lacks the part or component this field needs";
            return false;
        }
        d = Ref<T>(o);
        return true;
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const RemapFn& remap) { d = Ref<T>(remap(s.object())); }
    static bool isRef() { return true; }
    static bool wired(const Ref<T>& r) { return r.get() != nullptr; }
    static Object* refAt(const Ref<T>& r, int k) { return k == 0 ? r.object() : nullptr; }
};

template <class E> struct FieldTraits<std::vector<E>> {
    using Inner = FieldTraits<E>;
    static const char* kind() { return "list"; }
    static Value get(const std::vector<E>& v) {
        std::vector<Value> out;
        for (auto& e : v) out.push_back(Inner::get(e));
        return Value::listOf(std::move(out));
    }
    static bool set(std::vector<E>& d, const Value& v, const FieldSetContext& ctx, std::string& err) {
        if (v.kind != Value::Kind::List) {
            err = std::string("expected a list, got ") + v.kindName();
            return false;
        }
        std::vector<E> out(v.list.size());
        for (size_t i = 0; i < v.list.size(); ++i) {
            if (!Inner::set(out[i], v.list[i], ctx, err)) {
                err = "entry " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        d = std::move(out);
        return true;
    }
    static void copy(std::vector<E>& d, const std::vector<E>& s, const RemapFn& remap) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) Inner::copy(d[i], s[i], remap);
    }
    static bool isRef() { return Inner::isRef(); }
    static bool wired(const std::vector<E>& v) {
        if (v.empty()) return !Inner::isRef();
        for (auto& e : v)
            if (!Inner::wired(e)) return false;
        return true;
    }
    static Object* refAt(const std::vector<E>& v, int k) {
        if (k < 0 || static_cast<size_t>(k) >= v.size()) return nullptr;
        return Inner::refAt(v[static_cast<size_t>(k)], 0);
    }
};

template <class C> class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}
    // A field that templates set (the editor's public fields).
    template <class M> Fields& pub(const char* name, M C::*member) {
        add(name, member, true);
        return *this;
    }
    // State set by code, readable by scripts and dumps.
    template <class M> Fields& priv(const char* name, M C::*member) {
        add(name, member, false);
        return *this;
    }
    // A public field that code fills while the game runs (a template may set it).
    template <class M> Fields& pubByCode(const char* name, M C::*member) {
        add(name, member, true);
        out_.back().filledByCode = true;
        return *this;
    }

private:
    template <class M> void add(const char* name, M C::*member, bool isPublic) {
        using Tr = FieldTraits<M>;
        FieldInfo f;
        f.name = name;
        f.kind = Tr::kind();
        f.isPublic = isPublic;
        f.isReference = Tr::isRef();
        f.get = [member](const Component& c) { return Tr::get(static_cast<const C&>(c).*member); };
        f.set = [member](Component& c, const Value& v, const FieldSetContext& ctx, std::string& err) {
            return Tr::set(static_cast<C&>(c).*member, v, ctx, err);
        };
        f.copy = [member](Component& d, const Component& s, const RemapFn& remap) {
            Tr::copy(static_cast<C&>(d).*member, static_cast<const C&>(s).*member, remap);
        };
        f.wired = [member](const Component& c) { return Tr::wired(static_cast<const C&>(c).*member); };
        f.refAt = [member](const Component& c, int k) { return Tr::refAt(static_cast<const C&>(c).*member, k); };
        out_.push_back(std::move(f));
    }
    std::vector<FieldInfo>& out_;
};

// One entry of the component table: a name, a factory and the fields.
struct ComponentType {
    std::string name;
    std::function<Component*()> make;
    std::vector<FieldInfo> fields;
    unsigned pointerHooks = 0;
    const FieldInfo* field(const std::string& fieldName) const {
        for (auto& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

// Which pointer hooks a class overrides, seen from the types of its members.
template <class T> constexpr unsigned pointerHooksOf() {
    unsigned m = 0;
    if (!std::is_same_v<decltype(&T::onPointerDown), decltype(&Component::onPointerDown)>) m |= kHookDown;
    if (!std::is_same_v<decltype(&T::onPointerUp), decltype(&Component::onPointerUp)>) m |= kHookUp;
    if (!std::is_same_v<decltype(&T::onPointerEnter), decltype(&Component::onPointerEnter)>) m |= kHookEnter;
    if (!std::is_same_v<decltype(&T::onPointerExit), decltype(&Component::onPointerExit)>) m |= kHookExit;
    return m;
}

// The type record of a component class T, which declares
//   static constexpr const char* kName = "...";
//   static void describe(Fields<T>& f);   // its fields, in order
template <class T> const ComponentType& componentType() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name = T::kName;
        t.make = [] { return static_cast<Component*>(new T()); };
        Fields<T> f(t.fields);
        T::describe(f);
        t.pointerHooks = pointerHooksOf<T>();
        return t;
    }();
    return type;
}

// The explicit table of component classes, by name.
class ComponentTable {
public:
    template <class T> ComponentTable& add() {
        types_.push_back(&componentType<T>());
        return *this;
    }
    const ComponentType* find(const std::string& name) const {
        for (auto* t : types_)
            if (t->name == name) return t;
        return nullptr;
    }
    const std::vector<const ComponentType*>& all() const { return types_; }

private:
    std::vector<const ComponentType*> types_;
};

}  // namespace tk
