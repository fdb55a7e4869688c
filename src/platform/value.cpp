/*
 * Gives a Value its text form, its kind's name and its equality. Each function switches on kind
 * and reads only the member that kind uses. Lists recurse, so nested values follow the same rules.
 */
#include "platform/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tk {

static std::string numberText(double n) {
    char buf[32];
    // Whole numbers print without a point or exponent: 3.0 gives "3", 0.5 gives "0.5". The bound
    // keeps the cast within long long.
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
    else std::snprintf(buf, sizeof buf, "%.6g", n);
    return buf;
}

std::string Value::toText() const {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return b ? "true" : "false";
        case Kind::Number:
            return numberText(n);
        case Kind::String:
            return s;
        case Kind::List: {
            std::string out = "[";
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) out += ",";
                out += list[i].toText();
            }
            return out + "]";
        }
    }
    return "";
}

const char* Value::kindName() const {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "boolean";
        case Kind::Number:
            return "number";
        case Kind::String:
            return "text";
        case Kind::List:
            return "list";
    }
    return "?";
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Kind::Null:
            return true;
        case Value::Kind::Bool:
            return a.b == b.b;
        case Value::Kind::Number:
            // The tolerance is 1e-4 up to magnitude 1 and grows with a beyond it: 10000 equals
            // 10000.5, while 1 differs from 1.001. NaN equals nothing.
            return std::fabs(a.n - b.n) <= 1e-4 * std::max(1.0, std::fabs(a.n));
        case Value::Kind::String:
            return a.s == b.s;
        case Value::Kind::List:
            // Lengths must match, and elements compare through this same operator, tolerance
            // included.
            return a.list == b.list;
    }
    return false;
}

}  // namespace tk
