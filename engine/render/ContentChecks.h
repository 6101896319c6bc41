// Range checks on reflected fields: a value read from content outside its range is a content
// error at the field's JSON path ("duration must be above 0"). Internal to the render module.
#pragma once

#include <string>

#include "engine/core/Reflection.h"

namespace vorn::content_checks {

// Wraps the read of the field `name` (registered last or earlier) with `ok(value)`.
template <class C, class F, class Ok>
void Check(Reflector& r, const std::string& name, F C::*member, Ok ok, std::string what) {
    for (FieldInfo& f : r.info().fields)
        if (f.name == name) {
            auto read = f.read;
            f.read = [read, member, ok, what](const Json& j, Object* o, LoadContext& ctx) {
                read(j, o, ctx);
                if (!ok(static_cast<C*>(o)->*member)) ctx.Fail(what);
            };
        }
}

template <class S, class F, class Ok>
void Check(StructReflector<S>& r, const std::string& name, F S::*member, Ok ok, std::string what) {
    for (auto& e : r.entries)
        if (e.name == name) {
            auto read = e.read;
            e.read = [read, member, ok, what](const Json& j, S& s, LoadContext& ctx) {
                read(j, s, ctx);
                if (!ok(s.*member)) ctx.Fail(what);
            };
        }
}

inline auto AtLeast(float lo) {
    return [lo](float v) { return v >= lo; };
}
inline auto Above(float lo) {
    return [lo](float v) { return v > lo; };
}

}  // namespace vorn::content_checks
