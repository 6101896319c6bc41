// Event invocation calls listeners in place: no copies of their functions, and still safe when a
// listener changes the listener list, invokes again, throws, or destroys the event.
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

// A callable that counts how often it is copied; its captured text lives on the heap, so a
// listener that went away while running would be read after free (the sanitizer build sees it).
struct Counted {
    std::shared_ptr<int> copies;
    std::string text;
    std::vector<std::string>* log;
    Counted(std::shared_ptr<int> c, std::string t, std::vector<std::string>* l)
        : copies(std::move(c)), text(std::move(t)), log(l) {}
    Counted(const Counted& o) : copies(o.copies), text(o.text), log(o.log) { ++*copies; }
    Counted(Counted&&) noexcept = default;
    void operator()(int v) const { log->push_back(text + std::to_string(v)); }
};

TEST(EventTest, InvokeCopiesNoListener) {
    auto copies = std::make_shared<int>(0);
    std::vector<std::string> log;
    Event<int> e;
    e.AddListener(Counted(copies, "a long enough text to live on the heap ", &log));
    e.AddListener(Counted(copies, "b long enough text to live on the heap ", &log));
    const int afterAdding = *copies;
    for (int i = 0; i < 3; ++i) e.Invoke(i);
    EXPECT_EQ(*copies, afterAdding);
    EXPECT_EQ(log.size(), 6u);
}

// Each listener does one thing to the event while it is called; the table gives what each
// Invoke calls.
TEST(EventTest, ListenersChangingTheListDuringInvoke) {
    struct Case {
        const char* name;
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        {"removes itself", {"self", "b"}, {"b"}},
        {"removes the next", {"killer"}, {"killer"}},
        {"removes an earlier one", {"a", "late"}, {"late"}},
        {"adds many", {"adder", "b"}, {"adder", "b", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"}},
        {"removes all", {"all"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> e;
        std::vector<std::string> log;
        const std::string name = c.name;
        // Heap-sized captures: they must stay alive until the running listener returns.
        const std::string pad(64, 'x');
        int selfId = 0, nextId = 0, earlierId = 0;
        bool added = false;
        if (name == "removes an earlier one")
            earlierId = e.AddListener([&log, pad] { log.push_back("a" + pad.substr(0, 0)); });
        if (name == "removes itself")
            selfId = e.AddListener([&, pad] {
                e.RemoveListener(selfId);
                log.push_back("self" + pad.substr(0, 0));
            });
        if (name == "removes the next")
            e.AddListener([&, pad] {
                e.RemoveListener(nextId);
                log.push_back("killer" + pad.substr(0, 0));
            });
        if (name == "removes an earlier one")
            e.AddListener([&, pad] {
                e.RemoveListener(earlierId);
                log.push_back("late" + pad.substr(0, 0));
            });
        if (name == "adds many")
            e.AddListener([&, pad] {
                if (!added)
                    for (int i = 0; i < 8; ++i)
                        e.AddListener([&log, i, pad] { log.push_back("n" + std::to_string(i) + pad.substr(0, 0)); });
                added = true;
                log.push_back("adder" + pad.substr(0, 0));
            });
        if (name == "removes all")
            e.AddListener([&, pad] {
                e.RemoveAllListeners();
                log.push_back("all" + pad.substr(0, 0));
            });
        nextId = e.AddListener([&log, pad] { log.push_back("b" + pad.substr(0, 0)); });
        if (name == "removes an earlier one") e.RemoveListener(nextId);
        e.Invoke();
        EXPECT_EQ(log, c.first);
        log.clear();
        e.Invoke();
        EXPECT_EQ(log, c.second);
    }
}

TEST(EventTest, ListenerDestroyingTheEventStopsTheInvoke) {
    auto e = std::make_unique<Event<int>>();
    std::vector<std::string> log;
    const std::string pad(64, 'y');
    e->AddListener([&, pad](int v) {
        log.push_back("first " + std::to_string(v));
        e.reset();  // the owner goes away with its event
        log.push_back("still here" + pad.substr(0, 0));
    });
    e->AddListener([&](int) { log.push_back("second"); });
    e->Invoke(3);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first 3", "still here"}));
}

TEST(EventTest, NestedInvokeAndRemovalInsideIt) {
    Event<int> e;
    std::vector<std::string> log;
    int innerId = 0;
    e.AddListener([&](int depth) {
        log.push_back("outer " + std::to_string(depth));
        if (depth == 0) e.Invoke(1);
    });
    innerId = e.AddListener([&](int depth) {
        log.push_back("inner " + std::to_string(depth));
        e.RemoveListener(innerId);
    });
    e.Invoke(0);
    // The nested Invoke called it and removed it; the outer one does not call it again.
    EXPECT_EQ(log, (std::vector<std::string>{"outer 0", "outer 1", "inner 1"}));
    EXPECT_EQ(e.listenerCount(), 1);
}

TEST(EventTest, ThrowingListenerLeavesTheEventUsable) {
    Event<> e;
    int calls = 0;
    int throwerId = 0;
    throwerId = e.AddListener([&] {
        e.RemoveListener(throwerId);
        e.AddListener([&] { ++calls; });
        throw std::runtime_error("boom");
    });
    EXPECT_THROW(e.Invoke(), std::runtime_error);
    EXPECT_EQ(e.listenerCount(), 1);
    e.Invoke();
    EXPECT_EQ(calls, 1);
    // Outside an Invoke the list changes at once.
    const int id = e.AddListener([&] { calls += 10; });
    EXPECT_EQ(e.listenerCount(), 2);
    e.RemoveListener(id);
    EXPECT_EQ(e.listenerCount(), 1);
}

TEST(EventTest, CopiesTakeTheListenersNotTheInvoke) {
    Event<> a;
    int calls = 0;
    Event<> copy;
    a.AddListener([&] {
        ++calls;
        copy = a;  // assigned while a runs: copy is not invoking
    });
    a.Invoke();
    EXPECT_EQ(copy.listenerCount(), 1);
    Event<> b = copy;
    b.Invoke();  // assigns copy again from a
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(b.listenerCount(), 1);
}

class EventOwnerTest : public test::EngineTest {};

TEST_F(EventOwnerTest, OwnerDestroyedDuringTheInvokeIsNotCalled) {
    Event<> e;
    std::vector<std::string> log;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    e.AddListener(a, [&] {
        log.push_back("a");
        Object::DestroyImmediate(b);
    });
    e.AddListener(b, [&] { log.push_back("b"); });
    e.AddListener([&] { log.push_back("free"); });
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "free"}));
    EXPECT_EQ(e.listenerCount(), 2);
}

}  // namespace
}  // namespace vorn
