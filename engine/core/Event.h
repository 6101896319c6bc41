// Events.
// Event<Args...>: listeners added by code (weakly bound to an owner object when one is given:
// a destroyed owner is never called) and listeners set in content: a target object, a
// registered method and an optional fixed argument (or the event's own argument).
//   Event<int> onDamage;
//   onDamage.AddListener(this, [this](int d) { hp -= d; });   // dropped when `this` dies
//   onDamage.Invoke(5);
// StaticEvent<Args...>: process-wide notifications (application focus, pause, quit) for
// plain objects; Subscribe returns a token that unsubscribes when dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace vorn {

// One content-wired call: target object, method name, argument.
struct PersistentCall {
    Ref<Object> target;  // a GameObject (first component with the method) or a component
    std::string method;
    bool useEventArgument = false;  // pass the event's own first argument instead of `argument`
    Value argument;

    void Call(const Value& eventArg) const;
};

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) { return Add(nullptr, std::move(fn)); }
    // The listener is skipped and dropped once `owner` is destroyed.
    int AddListener(Object* owner, Listener fn) { return Add(owner, std::move(fn)); }
    void RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e.fn = nullptr;
    }
    int listenerCount() const {
        int n = static_cast<int>(persistent.size());
        for (const auto& e : entries_)
            if (e.fn && (!e.owned || e.owner)) ++n;
        return n;
    }

    void Invoke(Args... args) {
        Value eventArg = ToValue(args...);
        for (const auto& call : persistent) call.Call(eventArg);
        // Listeners added during the call wait for the next Invoke.
        const size_t n = entries_.size();
        ++depth_;
        for (size_t i = 0; i < n; ++i) {
            if (!entries_[i].fn || (entries_[i].owned && !entries_[i].owner)) continue;
            auto fn = entries_[i].fn;
            fn(args...);
        }
        if (--depth_ == 0) Compact();
    }

    std::vector<PersistentCall> persistent;

private:
    struct Entry {
        int id;
        bool owned;
        Ref<Object> owner;
        Listener fn;
    };
    int Add(Object* owner, Listener fn) {
        int id = ++nextId_;
        entries_.push_back({id, owner != nullptr, Ref<Object>(owner), std::move(fn)});
        return id;
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.fn || (e.owned && !e.owner); });
    }
    static Value ToValue() { return {}; }
    template <class A, class... Rest>
    static Value ToValue(const A& a, const Rest&...) {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<D, bool>) return Value(a);
        else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return Value(static_cast<int>(a));
        else if constexpr (std::is_floating_point_v<D>) return Value(static_cast<float>(a));
        else if constexpr (std::is_convertible_v<D, std::string>) return Value(std::string(a));
        else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
            return Value(Ref<Object>(a));
        else return Value();
    }

    std::vector<Entry> entries_;
    int nextId_ = 0;
    int depth_ = 0;
};

// Content form: a list of {"target": path, "method": name, "argument": value | "dynamic": true}.
namespace detail {
void ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& out, LoadContext& ctx);
Json WritePersistentCalls(const std::vector<PersistentCall>& calls);
void CopyPersistentCalls(const std::vector<PersistentCall>& s, std::vector<PersistentCall>& d, const Remap& r);
}  // namespace detail

template <class... Args>
struct Codec<Event<Args...>> {
    static void Read(const Json& j, Event<Args...>& v, LoadContext& ctx) { detail::ReadPersistentCalls(j, v.persistent, ctx); }
    static Json Write(const Event<Args...>& v) { return detail::WritePersistentCalls(v.persistent); }
    static void Copy(const Event<Args...>& s, Event<Args...>& d, const Remap& r) {
        detail::CopyPersistentCalls(s.persistent, d.persistent, r);
    }
};

// Unsubscribes when dropped.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class... Args>
class StaticEvent {
public:
    [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> fn) {
        auto entry = std::make_shared<Entry>(Entry{std::move(fn)});
        entries_.push_back(entry);
        std::weak_ptr<Entry> weak = entry;
        return Subscription([this, weak] {
            if (auto e = weak.lock()) {
                e->fn = nullptr;
                std::erase(entries_, e);
            }
        });
    }
    void Invoke(Args... args) {
        auto snapshot = entries_;  // subscribers may unsubscribe while called
        for (auto& e : snapshot)
            if (e->fn) e->fn(args...);
    }
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::function<void(Args...)> fn;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace vorn
