// What a script looks at in the running game: the object a selector names
// and the value a VALUE reads, and how values are shown and compared.
#include <algorithm>
#include <cmath>

#include "platform/autoplay/script_run.h"

namespace tk::script {

// ---- values shown and compared ----

std::string quoteText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            // Written as a backslash and a 0, so the byte stays visible in a message.
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// Texts are quoted inside lists too, since each entry comes back through here: a list of 1 and the
// text a gives [1, "a"].
std::string shown(const Value& v) {
    switch (v.kind) {
        case Value::Kind::String:
            return quoteText(v.s);
        case Value::Kind::List: {
            std::string out = "[";
            for (size_t i = 0; i < v.list.size(); ++i) out += (i ? ", " : "") + shown(v.list[i]);
            return out + "]";
        }
        default:
            return v.toText();
    }
}

namespace {
// The tolerance is 1e-4 up to size 1 and grows with the larger number beyond that: 1000 and
// 1000.05 are equal (0.05 against about 0.1), 1 and 1.0002 are not. This lets a float widened to
// double match the decimal a script writes.
bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)}); }
}  // namespace

Value vecValue(Vec3 p) { return Value::listOf({Value::number(p.x), Value::number(p.y), Value::number(p.z)}); }

// Kinds are not converted: the number 1 and the text "1" differ, and null equals only null. Lists
// must agree in length and order, their numbers within the tolerance of nearlyEqual().
bool same(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Kind::Null:
            return true;
        case Value::Kind::Bool:
            return a.b == b.b;
        case Value::Kind::Number:
            return nearlyEqual(a.n, b.n);
        case Value::Kind::String:
            return a.s == b.s;
        case Value::Kind::List:
            if (a.list.size() != b.list.size()) return false;
            for (size_t i = 0; i < a.list.size(); ++i)
                if (!same(a.list[i], b.list[i])) return false;
            return true;
    }
    return false;
}

// Equality takes values of any kind, while the four orderings fail unless both sides are numbers.
bool compare(const Value& a, const std::string& op, const Value& b) {
    if (op == "==") return same(a, b);
    if (op == "!=") return !same(a, b);
    if (a.kind != Value::Kind::Number || b.kind != Value::Kind::Number)
        fail("'" + op + "' compares numbers only, got " + a.kindName() + " and " + b.kindName());
    // The orderings share the tolerance of ==, so < and == never hold together: for 1.00001 and 1,
    // the operators ==, <= and >= hold, while < and > do not.
    bool eq = nearlyEqual(a.n, b.n);
    if (op == "<") return a.n < b.n && !eq;
    if (op == "<=") return a.n < b.n || eq;
    if (op == ">") return a.n > b.n && !eq;
    return a.n > b.n || eq;  // >=
}

// ---- selectors ----

const ComponentType& Runner::classNamed(const std::string& cls) {
    const ComponentType* type = e_.table().find(cls);
    if (!type) fail("unknown class '" + cls + "'");
    return *type;
}

const FieldInfo& Runner::fieldOf(const ComponentType& type, const std::string& field) {
    const FieldInfo* f = type.field(field);
    if (!f) fail("class " + type.name + " has no field '" + field + "'");
    return *f;
}

Component& Runner::component(const std::string& cls, int k) {
    // Called only for its failure: a misspelt class is reported as unknown, not as having no live
    // component.
    classNamed(cls);
    Component* c = e_.scene().firstComponent(cls, k);
    if (!c) fail("no live " + cls + (k ? "[" + std::to_string(k) + "]" : std::string()) + " in the scene");
    return *c;
}

namespace {
// Searches depth first, a parent before its children. An object due to be destroyed hides its
// whole branch. Inactive objects are still found, which `expect hidden #Name` depends on.
Object* liveNamed(Object& o, const std::string& name) {
    if (o.destroyRequested()) return nullptr;
    if (o.name == name) return &o;
    for (auto* c : o.children())
        if (Object* hit = liveNamed(*c, name)) return hit;
    return nullptr;
}
}  // namespace

// Returns an object or throws, so callers need no null test. The fail() after the switch stands in
// for a return, as it never comes back.
Object& Runner::resolve(const Selector& s) {
    switch (s.kind) {
        case Selector::Kind::Name:
            return named(s);
        case Selector::Kind::Component:
            return component(s.cls, s.index).object();
        case Selector::Kind::FieldRef:
            return referredTo(s);
        case Selector::Kind::Match:
            return matching(s).object();
    }
    fail("bad selector " + s.source);
}

Object& Runner::named(const Selector& s) {
    for (auto* r : e_.scene().roots())
        if (Object* o = liveNamed(*r, s.name)) return *o;
    fail("no live object named '" + s.name + "' (" + s.source + ")");
}

Object& Runner::referredTo(const Selector& s) {
    // Class and field are checked before a live component is looked up, so a wrong name is
    // reported even when the scene holds none.
    const FieldInfo& f = fieldOf(classNamed(s.cls), s.field);
    if (!f.isReference || !f.refAt) fail(s.cls + "." + s.field + " is not a reference (" + s.source + ")");
    Object* o = f.refAt(component(s.cls, s.index), s.fieldIndex);
    if (!o) fail(s.source + " refers to nothing");
    return *o;
}

// The V of @Class#field=V is read only now, once the class and field are
// known to exist, so a mistake in either is named first.
Component& Runner::matching(const Selector& s) {
    const FieldInfo& f = fieldOf(classNamed(s.cls), s.field);
    // The match is a single word, wrapped in a list because parseOperand() reads from one.
    std::vector<std::string> words{s.match};
    size_t i = 0;
    Operand op;
    std::string err;
    if (!parseOperand(words, i, op, err)) fail(err + " in " + s.source);
    // Read once before the search, so every candidate is compared with the same value.
    Value want = operand(op);
    int seen = 0;
    for (Component* c : e_.scene().componentsInOrder()) {
        if (c->type().name != s.cls || c->object().destroyRequested()) continue;
        // The && makes seen count matching components only. With index 1, the first match finds
        // seen at 0 and raises it to 1, and the second match is returned.
        if (same(f.get(*c), want) && seen++ == s.index) return *c;
    }
    fail("no live " + s.cls + " whose " + s.field + " is " + shown(want) + " (" + s.source + ")");
}

// The message gives the selector and the object's name, since a selector by class does not tell
// which object it landed on. imageOf() does the same.
Body& Runner::bodyOf(const Selector& s) {
    Object& o = resolve(s);
    if (!o.body()) fail(s.source + " (" + o.name + ") has no 2D body");
    return *o.body();
}

Image& Runner::imageOf(const Selector& s) {
    Object& o = resolve(s);
    if (!o.image()) fail(s.source + " (" + o.name + ") has no image");
    return *o.image();
}

// Enabled is read from a component, so selectors that lead only to an object, #Name and
// @Class.field, are refused.
Component& Runner::componentOf(const Selector& s) {
    if (s.kind == Selector::Kind::Component) return component(s.cls, s.index);
    if (s.kind == Selector::Kind::Match) return matching(s);
    fail("'enabled' reads a component: @Class, @Class[k] or @Class#field=V, got " + s.source);
}

// ---- values ----

bool Runner::readName(const std::string& name, Value& out) {
    if (name == "timeScale") out = Value::number(e_.time().timeScale);
    else if (name == "frame") out = Value::number(static_cast<double>(e_.time().frameCount));
    else if (auto it = e_.probes().find(name); it != e_.probes().end()) out = it->second();
    else return false;
    return true;
}

Value Runner::read(const ValueRef& r) {
    switch (r.kind) {
        case ValueRef::Kind::Name: {
            Value v;
            if (!readName(r.key, v)) fail("unknown value '" + r.key + "'");
            return v;
        }
        case ValueRef::Kind::Store: {
            auto& entries = e_.store().entries();
            auto it = entries.find(r.key);
            // A missing key is a null value, not a mistake, so a script can check that nothing has
            // been stored.
            if (it == entries.end()) return Value::null();
            // Numbers become doubles, which are exact for whole numbers up to 2^53:
            // 9007199254740993 would read as 9007199254740992.
            if (auto* n = std::get_if<int64_t>(&it->second)) return Value::number(static_cast<double>(*n));
            return Value::string(std::get<std::string>(it->second));
        }
        case ValueRef::Kind::Text: {
            Object& o = resolve(r.sel);
            if (!o.text()) fail(r.sel.source + " (" + o.name + ") has no text");
            // Gives what texts().shown returns for the object's text, not the raw field.
            return Value::string(e_.texts().shown(o.text()->text));
        }
        case ValueRef::Kind::Shown:
            return Value::boolean(resolve(r.sel).activeInHierarchy());
        case ValueRef::Kind::Where:
            return vecValue(resolve(r.sel).position());
        case ValueRef::Kind::Turn:
            return vecValue(resolve(r.sel).eulerAngles());
        case ValueRef::Kind::Mass:
            return Value::number(bodyOf(r.sel).mass);
        case ValueRef::Kind::Gravity:
            return Value::number(bodyOf(r.sel).gravityScale);
        case ValueRef::Kind::Enabled:
            return Value::boolean(componentOf(r.sel).enabled());
        case ValueRef::Kind::Picture:
            return Value::string(imageOf(r.sel).picture.path);
        case ValueRef::Kind::Tint: {
            const Color c = imageOf(r.sel).color;
            return Value::listOf({Value::number(c.r), Value::number(c.g), Value::number(c.b), Value::number(c.a)});
        }
        case ValueRef::Kind::Field:
            return readField(r);
    }
    return Value::null();
}

// Class[k].field, then each [k], .x, .y or .z into what it holds.
Value Runner::readField(const ValueRef& r) {
    const FieldInfo& f = fieldOf(classNamed(r.cls), r.field);
    // Class and field are known to exist by now; a missing live component still fails here.
    Value v = f.get(component(r.cls, r.index));
    for (const Access& a : r.access) {
        if (v.kind != Value::Kind::List) fail(r.source + ": " + v.kindName() + " has no entries");
        // An index of -1 means that this step is an axis. An Access with index 1 followed by one
        // with axis 0 takes entry 1, then entry 0 of that.
        int k = a.index >= 0 ? a.index : a.axis;
        if (static_cast<size_t>(k) >= v.list.size())
            fail(r.source + ": no entry " + std::to_string(k) + " (it has " + std::to_string(v.list.size()) + ")");
        // Copied out first: the entry lives inside v, and assigning it straight to v could destroy
        // it while it is being read.
        Value next = v.list[static_cast<size_t>(k)];
        v = next;
    }
    return v;
}

// A bare word that could name a value (mode) is that value when the game
// has it, and the word itself otherwise.
Value Runner::operand(const Operand& op) {
    if (op.isLiteral) return op.literal;
    // Only a name that also has a text reading may fall back: in `mode == easy`, easy stays the
    // text when no probe has that name. Other references go to read(), which fails on an unknown
    // name.
    if (op.ref.kind == ValueRef::Kind::Name && op.literal.kind == Value::Kind::String) {
        Value v;
        return readName(op.ref.key, v) ? v : op.literal;
    }
    return read(op.ref);
}

}  // namespace tk::script
