/*
 * Runs, reads, writes and copies the listener calls that content attaches to an event. The reader
 * resolves each target at once and checks the method name against it, so a loaded call normally
 * finds its method again when the event fires. Lookup is by name at both moments, through the type
 * information of the target's components. Copying redirects object references, so that a cloned
 * hierarchy can call into itself instead of into its source.
 */
#include "engine/core/Event.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace vorn {

void PersistentCall::Call(const Value& eventArg) const {
    Object* t = target.get();
    if (!t) return;  // a destroyed target is skipped, like a missing listener
    const Value& arg = useEventArgument ? eventArg : argument;
    if (auto* go = dynamic_cast<GameObject*>(t)) {
        // The first component in list order that has the method takes the call and the search
        // ends, unlike SendMessage, which calls each component that has it. Returning right after
        // the invoke also keeps the loop from touching a component list that the method may have
        // changed.
        for (const auto& c : go->components())
            if (const MethodInfo* m = c->type().FindMethod(method)) {
                m->invoke(c.get(), arg);
                return;
            }
        Log::Error("event target '" + go->name() + "' has no method '" + method + "'");
        return;
    }
    if (auto* c = dynamic_cast<Component*>(t)) {
        if (const MethodInfo* m = c->type().FindMethod(method))
            m->invoke(c, arg);
        else
            Log::Error("event target " + c->type().name + " has no method '" + method + "'");
    }
}

namespace detail {

void ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list of {\"target\", \"method\"} calls");
    // The list in the document replaces the calls already held; it does not add to them.
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        const Json& e = j[i];
        if (!e.is_object()) ctx.Fail("expected {\"target\": path, \"method\": name}");
        PersistentCall call;
        {
            LoadContext::Scope t(ctx, "target");
            if (!e.contains("target")) ctx.Fail("missing target");
            call.target = ResolveReference(
                e["target"], ctx, [](Object*) { return true; }, nullptr, false);
        }
        if (!e.contains("method") || !e["method"].is_string()) {
            LoadContext::Scope m(ctx, "method");
            ctx.Fail("expected a method name");
        }
        call.method = e["method"].get<std::string>();
        if (e.contains("dynamic")) {
            LoadContext::Scope d(ctx, "dynamic");
            Codec<bool>::Read(e["dynamic"], call.useEventArgument, ctx);
        }
        if (e.contains("argument")) {
            LoadContext::Scope a(ctx, "argument");
            call.argument = ValueFromJson(e["argument"], ctx);
        }
        // The method must exist on the target, so a typo fails at load, not at the event.
        bool found = false;
        if (auto* go = dynamic_cast<GameObject*>(call.target.get())) {
            // One component with the method is enough, which matches how Call picks its receiver.
            for (const auto& c : go->components()) found = found || c->type().FindMethod(call.method);
        } else if (auto* c = dynamic_cast<Component*>(call.target.get())) {
            found = c->type().FindMethod(call.method) != nullptr;
        }
        // A reference that resolved to null skips this check, and Call later passes over such an
        // entry.
        if (call.target && !found) {
            LoadContext::Scope m(ctx, "method");
            ctx.Fail("the target has no registered method '" + call.method + "'");
        }
        out.push_back(std::move(call));
    }
}

Json WritePersistentCalls(const std::vector<PersistentCall>& calls) {
    Json a = Json::array();
    for (const auto& c : calls) {
        Json e{{"target", WriteReference(c.target.get())}, {"method", c.method}};
        // Written only when set, because a missing "dynamic" reads back as false.
        if (c.useEventArgument) e["dynamic"] = true;
        a.push_back(e);
    }
    return a;
}

void CopyPersistentCalls(const std::vector<PersistentCall>& s, std::vector<PersistentCall>& d, const Remap& r) {
    // After this plain copy the targets still point at the source's objects, so each goes through
    // the remap, as does an argument that holds an object reference. Other arguments stay as
    // copied.
    d = s;
    for (auto& c : d) {
        c.target = r.Map(c.target.get());
        if (auto* ref = std::get_if<Ref<Object>>(&c.argument)) *ref = r.Map(ref->get());
    }
}

}  // namespace detail
}  // namespace vorn
