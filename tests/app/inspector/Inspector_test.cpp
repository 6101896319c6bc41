// The inspector while closed: its hooks in the window loop do no work (no allocation, the
// profiler stays off, no event kept from the game); F1 is its key even then.
#include <gtest/gtest.h>

#if VORN_HAVE_INSPECTOR
#include <SDL.h>

#include "app/inspector/Inspector.h"
#include "engine/core/Profiler.h"
#include "support/AllocationHook.h"

namespace vorn {
namespace {

TEST(InspectorClosed, ItsHooksDoNoWork) {
    Inspector inspector(nullptr);
    SDL_Event events[4]{};
    events[0].type = SDL_MOUSEMOTION;
    events[1].type = SDL_MOUSEBUTTONDOWN;
    events[2].type = SDL_KEYDOWN;
    events[2].key.keysym.sym = SDLK_a;
    events[3].type = SDL_TEXTINPUT;
    const long framesBefore = Profiler::frames();
    const long before = test::Allocations();
    int taken = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        for (const SDL_Event& e : events) taken += inspector.OnEvent(&e) ? 1 : 0;
        inspector.Frame(1.0 / 60);
    }
    if (test::AllocationHookActive()) {
        EXPECT_EQ(test::Allocations() - before, 0);
    }
    EXPECT_EQ(taken, 0) << "a closed inspector kept events from the game";
    EXPECT_FALSE(Profiler::enabled());
    EXPECT_EQ(Profiler::frames(), framesBefore);
    EXPECT_EQ(inspector.selection(), nullptr);

    // F1 is its key even closed; without a window it cannot open.
    SDL_Event f1{};
    f1.type = SDL_KEYDOWN;
    f1.key.keysym.sym = SDLK_F1;
    EXPECT_TRUE(inspector.OnEvent(&f1));
    EXPECT_FALSE(inspector.isOpen());
}

}  // namespace
}  // namespace vorn
#endif  // VORN_HAVE_INSPECTOR
