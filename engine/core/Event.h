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

// Invoke calls the listeners in place (no copies): a listener may add or remove listeners,
// invoke the event again or destroy the event's owner while it is called. Listeners added
// during an Invoke wait for the next one; removed ones are not called again, and their
// functions are dropped once the outermost Invoke returns.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // Copies take the listeners, not a running Invoke.
    Event(const Event& o) : persistent(o.persistent), entries_(o.LiveEntries()), nextId_(o.nextId_) {}
    Event& operator=(const Event& o) {
        if (this != &o) {
            persistent = o.persistent;
            std::vector<Entry> copy = o.LiveEntries();
            nextId_ = o.nextId_;
            if (invoking_) {
                // The running Invoke keeps the old functions alive until it returns.
                for (auto& e : entries_) e.live = false;
                added_.clear();
                for (auto& e : copy) added_.push_back(std::move(e));
            } else {
                entries_ = std::move(copy);
            }
        }
        return *this;
    }
    // Destroyed by a listener (its owner went away): the running listeners' functions move to
    // the outermost Invoke, which drops them when it returns.
    ~Event() {
        InvokeFrame* outermost = nullptr;
        for (InvokeFrame* f = invoking_; f; f = f->outer) {
            f->gone = true;
            outermost = f;
        }
        if (outermost) {
            outermost->keptEntries = std::move(entries_);
            outermost->keptCalls = std::move(persistent);
        }
    }

    int AddListener(Listener fn) { return Add(nullptr, std::move(fn)); }
    // The listener is skipped and dropped once `owner` is destroyed.
    int AddListener(Object* owner, Listener fn) { return Add(owner, std::move(fn)); }
    void RemoveListener(int id) {
        for (size_t i = 0; i < added_.size(); ++i)
            if (added_[i].id == id) {
                added_.erase(added_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id == id && entries_[i].live) {
                if (invoking_)
                    entries_[i].live = false;  // it may be the one running
                else
                    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void RemoveAllListeners() {
        added_.clear();
        if (invoking_)
            for (auto& e : entries_) e.live = false;
        else
            entries_.clear();
    }
    int listenerCount() const {
        int n = static_cast<int>(persistent.size());
        for (const auto* list : {&entries_, &added_})
            for (const auto& e : *list)
                if (e.Callable()) ++n;
        return n;
    }

    void Invoke(Args... args) {
        InvokeFrame frame(*this);
        if (!persistent.empty()) {
            const Value eventArg = ToValue(args...);
            for (size_t i = 0; i < persistent.size(); ++i) {
                persistent[i].Call(eventArg);
                if (frame.gone) return;
            }
        }
        // entries_ neither grows nor shrinks until the outermost Invoke returns.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = entries_[i];
            if (!e.Callable()) continue;
            e.fn(args...);
            if (frame.gone) return;
        }
    }

    std::vector<PersistentCall> persistent;

private:
    struct Entry {
        int id;
        bool owned;
        bool live;
        Ref<Object> owner;
        Listener fn;
        bool Callable() const { return live && (!owned || owner); }
    };
    // One running Invoke; also when a listener throws, it unlinks itself (unless the event is gone).
    struct InvokeFrame {
        explicit InvokeFrame(Event& e) noexcept : event(e), outer(e.invoking_) { e.invoking_ = this; }
        ~InvokeFrame() {
            if (gone) return;
            event.invoking_ = outer;
            if (!outer) event.Settle();
        }
        InvokeFrame(const InvokeFrame&) = delete;
        InvokeFrame& operator=(const InvokeFrame&) = delete;
        Event& event;
        InvokeFrame* outer;
        bool gone = false;  // the event was destroyed during a call
        std::vector<Entry> keptEntries;  // then its listeners, until this Invoke returns
        std::vector<PersistentCall> keptCalls;
    };
    int Add(Object* owner, Listener fn) {
        int id = ++nextId_;
        (invoking_ ? added_ : entries_).push_back({id, owner != nullptr, fn != nullptr, Ref<Object>(owner), std::move(fn)});
        return id;
    }
    // Outside any Invoke: drops removed listeners and those of destroyed owners, then takes in
    // the ones added meanwhile (their storage is kept for the next time).
    void Settle() {
        std::erase_if(entries_, [](const Entry& e) { return !e.Callable(); });
        for (auto& e : added_) entries_.push_back(std::move(e));
        added_.clear();
    }
    std::vector<Entry> LiveEntries() const {
        std::vector<Entry> out;
        for (const auto* list : {&entries_, &added_})
            for (const auto& e : *list)
                if (e.Callable()) out.push_back(e);
        return out;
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
    std::vector<Entry> added_;  // during an Invoke
    InvokeFrame* invoking_ = nullptr;  // innermost running Invoke
    int nextId_ = 0;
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
