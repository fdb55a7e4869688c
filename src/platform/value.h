// A loosely typed value: what templates hold before they reach a field, and
// what scripted play and dumps read out of one.
#pragma once
#include <string>
#include <vector>

namespace tk {

struct Value {
    enum class Kind { Null, Bool, Number, String, List };
    Kind kind = Kind::Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Value> list;

    static Value null() { return {}; }
    static Value boolean(bool v) {
        Value x;
        x.kind = Kind::Bool;
        x.b = v;
        return x;
    }
    static Value number(double v) {
        Value x;
        x.kind = Kind::Number;
        x.n = v;
        return x;
    }
    static Value string(std::string v) {
        Value x;
        x.kind = Kind::String;
        x.s = std::move(v);
        return x;
    }
    static Value listOf(std::vector<Value> v) {
        Value x;
        x.kind = Kind::List;
        x.list = std::move(v);
        return x;
    }

    bool isNull() const { return kind == Kind::Null; }
    // Compact text form, as a script or a log line shows it.
    std::string toText() const;
    const char* kindName() const;
};

bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

}  // namespace tk
