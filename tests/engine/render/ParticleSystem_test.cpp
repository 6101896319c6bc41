// Particle systems: timing and stop actions headless (no particles), the same timing where a
// back end draws, emission counts, shapes, spaces, over-lifetime colour and size, content.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Where a back end draws, effects simulate; tests switch it on for a scope.
struct EffectsDrawing {
    // The switch is static and so shared by the whole process. The destructor sets it to false
    // rather than to its earlier value, so scopes must not be nested: the end of an inner one
    // would turn drawing off for the outer one too. Being a destructor, it also runs when an
    // ASSERT leaves the test early.
    EffectsDrawing() { RenderWorld::SetGeometryEnabled(true); }
    ~EffectsDrawing() { RenderWorld::SetGeometryEnabled(false); }
};

// Time tolerances below are written in frames of this length; 2.5 of them are about 0.042 s.
constexpr double kFrameDt = 1.0 / 60;

// Make builds a system with known timing and Until runs frames up to an event. Both work on the
// fixture's clock, and nothing is simulated unless the test also holds an EffectsDrawing.
class ParticleSystemTest : public test::EngineTest {
protected:
    ParticleSystem* Make(float duration, bool looping, float rate, float lifetime) {
        GameObject* go = GameObject::Create("Fx");
        auto* ps = go->AddComponent<ParticleSystem>();
        // AddComponent has already started the system, because playOnAwake is on by default. It is
        // stopped and cleared here so that Play below starts afresh with the settings in place.
        ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->duration = duration;
        ps->looping = looping;
        ps->emission.rateOverTime = rate;
        ps->startLifetime = lifetime;
        ps->Play();
        return ps;
    }
    // Seconds of game time until `done` holds (checked after each frame), or -1.
    template <class F>
    double Until(F done, double limit = 10) {
        // The limit is a point on the game clock, not a span from the call, and the result is
        // absolute too. A caller that wants a span subtracts its own start time. Once the clock is
        // past the limit the call returns -1 without running a frame.
        while (Time::timeAsDouble() < limit) {
            Frames(1, kFrameDt);
            if (done()) return Time::timeAsDouble();
        }
        return -1;
    }
};

// A system that does not loop plays until its duration has passed and its last particle's lifetime
// is over, whichever is later, plus the start delay. With a steady rate that is 1 + 0.5 = 1.5 s. A
// burst at time 0 living 0.5 s is gone before the 1 s duration ends, so 1.0 s counts; living 2 s
// it outlasts the duration, so 2.0 s. With nothing emitted, the 3 s lifetime adds nothing to the
// 0.5 s.
TEST_F(ParticleSystemTest, PlaysUntilTheLastEmissionHasLivedItsLifetime) {
    struct Case {
        const char* name;
        float duration, rate, lifetime, delay;
        bool burst;
        double stopsAt;
    };
    const Case cases[] = {
        {"rate", 1, 60, 0.5f, 0, false, 1.5},
        {"burst only", 1, 0, 0.5f, 0, true, 1.0},   // emission ends with the duration
        {"burst, long life", 1, 0, 2, 0, true, 2.0},
        {"start delay", 1, 60, 0.5f, 0.5f, false, 2.0},
        {"nothing emitted", 0.5f, 0, 3, 0, false, 0.5},
    };
    for (const Case& c : cases) {
        for (bool drawn : {false, true}) {
            // Each pass gets its own Runtime, because stopsAt is compared with the game clock
            // directly and so needs a clock that starts from zero.
            auto rt = std::make_unique<Runtime>();
            std::unique_ptr<EffectsDrawing> drawing;
            // Held by pointer because only the drawn pass wants it. It goes at the end of the
            // pass, so the next headless one finds drawing off.
            if (drawn) drawing = std::make_unique<EffectsDrawing>();
            GameObject* go = GameObject::Create("Fx");
            auto* ps = go->AddComponent<ParticleSystem>();
            ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
            ps->duration = c.duration;
            ps->looping = false;
            ps->emission.rateOverTime = c.rate;
            // A default burst fires at time 0, so it needs only the lifetime to decide when its
            // particles end.
            if (c.burst) ps->emission.bursts.push_back({});
            ps->startLifetime = c.lifetime;
            ps->startDelay = c.delay;
            ps->Play();
            EXPECT_TRUE(ps->isPlaying());
            int maxCount = 0;
            double stopped = -1;
            // The 5 s cap ends the loop for a system that keeps playing; stopped then stays at -1
            // and the check below fails instead of hanging.
            while (Time::timeAsDouble() < 5 && stopped < 0) {
                rt->Frame(kFrameDt);
                // The peak is kept because the count is back to 0 by the time the system stops.
                maxCount = std::max(maxCount, ps->particleCount());
                if (!ps->isPlaying()) stopped = Time::timeAsDouble();
            }
            // Headless and drawn runs must agree, so game logic that waits for an effect behaves
            // the same with or without a back end.
            EXPECT_NEAR(stopped, c.stopsAt, 2.5 * kFrameDt) << c.name << (drawn ? " drawn" : " headless");
            EXPECT_FALSE(ps->IsAlive()) << c.name;
            EXPECT_EQ(ps->particleCount(), 0) << c.name;
            // The last case emits nothing, so even its drawn run has to stay at 0 and goes to the
            // other branch.
            if (drawn && (c.rate > 0 || c.burst))
                EXPECT_GT(maxCount, 0) << c.name;
            else
                EXPECT_EQ(maxCount, 0) << c.name << ": headless runs simulate no particles";
            rt->Shutdown();
        }
    }
}

TEST_F(ParticleSystemTest, StopEndsPlayingAtOnceAndTheStopActionWaitsForTheParticles) {
    struct Case {
        ParticleSystemStopAction action;
        ParticleSystemStopBehavior behavior;
        double actionAt;  // seconds after Stop
    };
    const Case cases[] = {
        {ParticleSystemStopAction::Disable, ParticleSystemStopBehavior::StopEmitting, 0.5},
        {ParticleSystemStopAction::Destroy, ParticleSystemStopBehavior::StopEmitting, 0.5},
        {ParticleSystemStopAction::Disable, ParticleSystemStopBehavior::StopEmittingAndClear, 0},
    };
    for (const Case& c : cases) {
        // No EffectsDrawing is held, so the wait for the particles comes from the timing alone;
        // there are no real particles to count.
        ParticleSystem* ps = Make(5, true, 20, 0.5f);
        ps->stopAction = c.action;
        // A Ref turns null when its object is destroyed, which is how the Destroy case is noticed.
        // A plain pointer would dangle.
        Ref<GameObject> go = ps->gameObject();
        // 18 frames are 0.3 s, or six emissions at 20 a second. The sixth falls at about the
        // moment of Stop, so its 0.5 s lifetime sets when the action is due.
        Frames(18, kFrameDt);
        ps->Stop(c.behavior);
        const double stoppedAt = Time::timeAsDouble();
        EXPECT_FALSE(ps->isPlaying());
        EXPECT_FALSE(ps->isEmitting());
        // Playing and being alive part here: after StopEmitting the particles already out keep the
        // system alive, while clearing them ends it at once.
        EXPECT_EQ(ps->IsAlive(), c.behavior == ParticleSystemStopBehavior::StopEmitting);
        // The null test has to come first, as the object may be gone by the time activeSelf is
        // asked.
        const double fired = Until([&] { return !go || !go->activeSelf(); });
        EXPECT_NEAR(fired - stoppedAt, c.actionAt, 2.5 * kFrameDt);
        if (c.action == ParticleSystemStopAction::Destroy) {
            EXPECT_EQ(go.get(), nullptr);
        } else {
            ASSERT_NE(go.get(), nullptr);
            EXPECT_FALSE(go->activeSelf());
            // The disabled object still exists, so it is removed, and a frame run, before the next
            // case builds its own.
            Object::Destroy(go.get());
            Frames(1);
        }
    }
}

TEST_F(ParticleSystemTest, LoopingPlaysOnAndStopActionNoneLeavesTheObject) {
    ParticleSystem* ps = Make(0.5f, true, 0, 0.2f);
    ps->emission.bursts.push_back({});
    // Here the timeout is the wanted result: -1 means the system was still playing at 4 s, eight
    // times its 0.5 s duration.
    EXPECT_LT(Until([&] { return !ps->isPlaying(); }, 4), 0);
    ps->Stop();
    // The clock stands at about 4 s now, which leaves some 6 s before the default limit of 10.
    const double end = Until([&] { return !ps->IsAlive(); });
    EXPECT_GT(end, 0);
    EXPECT_TRUE(ps->gameObject()->activeSelf());
}

TEST_F(ParticleSystemTest, PlayOnAwakeReplaysWhenAPooledObjectComesBack) {
    GameObject* go = GameObject::Create("Fx");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.3f;
    ps->stopAction = ParticleSystemStopAction::Disable;
    // Play began inside AddComponent, before the three settings above were written. They still
    // count, because the running system reads them as it goes.
    EXPECT_TRUE(ps->isPlaying());  // playOnAwake
    Until([&] { return !go->activeSelf(); });
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // Coming back starts from the beginning; the clock does not go on from where the last play
    // ended.
    EXPECT_NEAR(ps->time(), 0, 1e-6);
    // Switched off by hand: no stop action runs, nothing keeps playing.
    go->SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());

    GameObject* idle = GameObject::Create("Idle");
    auto* quiet = idle->AddComponent<ParticleSystem>();
    EXPECT_TRUE(quiet->isPlaying());
    // The flag matters when the object is switched on, so the off and on below is what puts it to
    // the test.
    quiet->playOnAwake = false;
    idle->SetActive(false);
    idle->SetActive(true);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(ParticleSystemTest, PauseHoldsTheClock) {
    ParticleSystem* ps = Make(1, false, 10, 0.5f);
    Frames(30, kFrameDt);
    ps->Pause();
    const float t = ps->time();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    Frames(120, kFrameDt);
    EXPECT_FLOAT_EQ(ps->time(), t);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    // Half a second played, 2 s paused, then the other half of the duration and a 0.5 s lifetime:
    // 0.5 + 2 + 0.5 + 0.5 = 3.5 s. Had the clock run on while paused, the system would have been
    // done by the first frame after Play, at about 2.5 s. A timeout gives -1 and fails as well.
    EXPECT_GT(Until([&] { return !ps->isPlaying(); }), 3.4);
}

TEST_F(ParticleSystemTest, EmissionCountsBurstsAndTheParticleCap) {
    EffectsDrawing drawing;
    // The 10 s lifetime outlasts the test, so no particle dies and the count is the total emitted
    // so far.
    ParticleSystem* ps = Make(2, false, 30, 10);
    // Play has been called but no frame has run, so a burst at time 0 added now still fires.
    ps->emission.bursts.push_back({});                   // 30 at once
    ps->emission.bursts.push_back({1.0f, 5, 3, 0.25f});  // 5 at 1.0, 1.25, 1.5
    Frames(1, kFrameDt);
    EXPECT_EQ(ps->particleCount(), 30);  // the burst; no whole particle of rate yet
    Until([&] { return Time::time() >= 2.1f; });
    // 30 from the first burst, 30 a second for 2 s, and 3 cycles of 5 make 105. The clock is past
    // the duration, so emission is over; one either way allows for the fraction of a particle left
    // at the end.
    EXPECT_NEAR(ps->particleCount(), 30 + 60 + 15, 1);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);

    ParticleSystem* capped = Make(1, false, 0, 10);
    capped->maxParticles = 12;
    capped->emission.bursts.push_back({0, 50});
    Frames(2, kFrameDt);
    EXPECT_EQ(capped->particleCount(), 12);
    // Emitting by hand obeys the cap too: with 12 of 12 alive, none of the 5 is added.
    capped->Emit(5);
    EXPECT_EQ(capped->particleCount(), 12);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimTheirParticles) {
    EffectsDrawing drawing;
    struct Case {
        ParticleSystemShapeType type;
        float thickness;
        // A plain function pointer takes only lambdas without captures, so the checks repeat the
        // shape's numbers: radius 2, angle 30 and box 1 x 2 x 3 must match what the loop below
        // sets.
        bool (*ok)(const Particle&);
    };
    const Case cases[] = {
        {ParticleSystemShapeType::Sphere, 0,
         [](const Particle& p) {
             // Thickness 0 leaves only the surface, so each particle is 2 from the centre. The dot
             // product of the two unit vectors is near 1 when it flies straight outwards.
             return std::fabs(p.position.magnitude() - 2) < 1e-3f &&
                    Vector3::Dot(p.velocity.normalized(), p.position.normalized()) > 0.999f;
         }},
        {ParticleSystemShapeType::Sphere, 1, [](const Particle& p) { return p.position.magnitude() <= 2.001f; }},
        {ParticleSystemShapeType::Hemisphere, 1, [](const Particle& p) { return p.velocity.z >= 0 && p.position.z >= 0; }},
        {ParticleSystemShapeType::Cone, 1,
         [](const Particle& p) {
             // Within 30 degrees of +z, starting on the base disc.
             return std::fabs(p.position.z) < 1e-4f && p.position.magnitude() <= 2.001f &&
                    p.velocity.normalized().z >= std::cos(30 * Mathf::Deg2Rad) - 1e-4f;
         }},
        {ParticleSystemShapeType::Box, 1,
         [](const Particle& p) {
             // Half of the box size on each axis: 1, 2, 3 gives 0.5, 1, 1.5.
             return std::fabs(p.position.x) <= 0.5f && std::fabs(p.position.y) <= 1 && std::fabs(p.position.z) <= 1.5f &&
                    p.velocity.normalized().z > 0.999f;
         }},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = Make(1, false, 0, 10);
        ps->shape.shapeType = c.type;
        ps->shape.radius = 2;
        ps->shape.radiusThickness = c.thickness;
        ps->shape.angle = 30;
        ps->shape.boxSize = Vector3(1, 2, 3);
        ps->startSpeed = 1;
        // Emit places its particles at once and no frame follows, so the checks see them where
        // they were born, before they have moved.
        ps->Emit(200);
        // Without this an empty list would pass, having no bad particles.
        ASSERT_EQ(ps->particleCount(), 200);
        int bad = 0;
        for (const Particle& p : ps->particles()) bad += c.ok(p) ? 0 : 1;
        EXPECT_EQ(bad, 0) << "shape " << (int)c.type << " thickness " << c.thickness;
        // Immediate, because this loop runs no frames in which a deferred destroy could happen.
        Object::DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayWhereTheyWereEmittedLocalOnesFollow) {
    EffectsDrawing drawing;
    for (auto space : {ParticleSystemSimulationSpace::World, ParticleSystemSimulationSpace::Local}) {
        ParticleSystem* ps = Make(1, false, 0, 10);
        ps->simulationSpace = space;
        ps->startSpeed = 0;
        // With no shape and no speed the particle starts exactly at the object's origin and stays
        // there, so only the object's move can change the bounds.
        ps->shape.enabled = false;
        ps->Emit(1);
        ps->transform()->SetPosition({5, 0, 0});
        Frames(1, kFrameDt);
        const Bounds b = ps->bounds();
        EXPECT_NEAR(b.center.x, space == ParticleSystemSimulationSpace::World ? 0 : 5, 1e-3f);
        Object::DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, GravityPullsAsTheModifierSays) {
    EffectsDrawing drawing;
    ParticleSystem* ps = Make(5, false, 0, 10);
    ps->startSpeed = 0;
    ps->shape.enabled = false;
    ps->gravityModifier = 0.5f;
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->Emit(1);
    Frames(60, kFrameDt);
    // 1 s of half gravity: about 0.5 * 4.9 * 1^2 down (step integration, a little more).
    EXPECT_NEAR(ps->particles()[0].position.y, -0.5f * 9.81f * 0.5f, 0.1f);
    // Velocity grows by the same amount each step, so 60 steps sum to -4.905 with little error and
    // the tolerance is tight. Position depends on the order of the steps: if velocity is updated
    // first, it gains half a step, 4.905 / 120 or about 0.04, which the wider 0.1 above allows.
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, QuadsFaceTheCameraAndFadeAndShrinkOverTheirLife) {
    EffectsDrawing drawing;
    // A lifetime of 1 s makes a particle's age in seconds equal to the fraction of its life, which
    // the size and alpha formulas below rely on.
    ParticleSystem* ps = Make(5, false, 0, 1);
    ps->startSpeed = 0;
    ps->startSize = 2;
    ps->shape.enabled = false;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::Fade(Color::white, Color(1, 1, 1, 0));
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0.5f);
    ps->Emit(1);
    Frames(30, kFrameDt);  // half its life
    CameraView view;
    view.position = {0, 0, -10};
    EffectBuffer out;
    ps->BuildGeometry(view, out);
    ASSERT_EQ(out.vertices.size(), 4u);
    ASSERT_EQ(out.indices.size(), 6u);
    // Read from the particle rather than taken as 0.5, so a frame more or less does not matter. At
    // 0.5 the size is 2 * 0.75 = 1.5, its diagonal about 2.12, and the alpha about 127.5.
    const float age = ps->particles()[0].age;
    const float size = 2 * (1 - 0.5f * age);
    // Corners 0 and 2 lie opposite each other, so their distance is the diagonal, the side times
    // the root of 2.
    EXPECT_NEAR((out.vertices[2].position - out.vertices[0].position).magnitude(), size * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(out.vertices[0].position.z, 0, 1e-5f);  // in the plane facing the camera
    EXPECT_NEAR(out.vertices[0].color.a, 255 * (1 - age), 1.5f);
}

TEST_F(ParticleSystemTest, RandomnessIsTheSystemsOwn) {
    EffectsDrawing drawing;
    Random::InitState(7);
    const Random::State before = Random::state();
    ParticleSystem* ps = Make(1, false, 100, 1);
    ps->startSpeed = RangeFloat(1, 5);
    ps->startColor = RangeColor(Color::red, Color::blue);
    Frames(30, kFrameDt);
    // Guards the check below, which would prove nothing if no particle had drawn a random speed
    // and colour.
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_EQ(Random::state(), before);
}

TEST_F(ParticleSystemTest, LoadsFromContent) {
    content().Write("scenes/Fx.json", R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem",
        "duration": 2, "looping": false, "startLifetime": [0.5, 1], "startSpeed": {"min": 1, "max": 3},
        "startSize": 0.25, "startColor": {"min": "#FFD400", "max": [1, 0.48, 0.1, 1]}, "startRotation": [0, 90],
        "gravityModifier": 0.5, "simulationSpace": "World", "maxParticles": 64, "stopAction": "Destroy",
        "playOnAwake": false,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0.1, "count": [10, 20], "cycles": 2, "interval": 0.5}]},
        "shape": {"shapeType": "Hemisphere", "radius": 0.5, "rotation": [-90, 0, 0]},
        "colorOverLifetime": {"enabled": true, "color": {"alphaKeys": [{"time": 0, "alpha": 1}, {"time": 1, "alpha": 0}]}},
        "sizeOverLifetime": {"enabled": true, "size": [[0, 1], [1, 0]]},
        "renderMode": "Mesh", "meshPrimitive": "Cube"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Fx"));
    auto* ps = GameObject::Find("Fx")->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // playOnAwake from the file has to be in place before the object first wakes, or the system
    // would already be playing here.
    EXPECT_FALSE(ps->isPlaying());
    // The file writes ranges in several forms: a pair in brackets, an object with min and max, and
    // a single number.
    EXPECT_FLOAT_EQ(ps->startLifetime.min, 0.5f);
    EXPECT_FLOAT_EQ(ps->startSpeed.max, 3);
    // #FFD400 ends in 00, so its blue is 0.
    EXPECT_FLOAT_EQ(ps->startColor.min.b, 0);
    EXPECT_EQ(ps->simulationSpace, ParticleSystemSimulationSpace::World);
    EXPECT_EQ(ps->stopAction, ParticleSystemStopAction::Destroy);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].cycles, 2);
    EXPECT_FLOAT_EQ(ps->emission.bursts[0].count.max, 20);
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Hemisphere);
    // Turning -90 degrees about x brings forward, +z, round to up, +y.
    EXPECT_NEAR((ps->shape.rotation * Vector3::forward).y, 1, 1e-4f);
    // Alpha runs from 1 at time 0 to 0 at time 1, so halfway it is 0.5.
    EXPECT_FLOAT_EQ(ps->colorOverLifetime.color.Evaluate(0.5f).a, 0.5f);
    EXPECT_EQ(ps->renderMode, ParticleSystemRenderMode::Mesh);
    EXPECT_NE(ps->renderMesh(), nullptr);
    // Played by a call by name, destroyed by its stop action when its 2 s end (the last burst's
    // particles, from 0.6 s with at most 1 s to live, are gone by then).
    Ref<GameObject> go = ps->gameObject();
    ps->type().FindMethod("Play")->invoke(ps, {});
    const double gone = Until([&] { return !go; });
    EXPECT_NEAR(gone, 2.0, 2.5 * kFrameDt);
}

TEST_F(ParticleSystemTest, BadSettingsAreContentErrorsAtTheirPath) {
    struct Case {
        // A piece of JSON pasted in after the component's type. It has to be well formed by
        // itself, or the load would fail on syntax and not on the setting.
        std::string component;
        // Matched as a substring, so an entry may give just the end of a long path or the start of
        // a message.
        std::string expected;
    };
    const Case cases[] = {
        {R"("duration": -1)", "/objects/0/components/0/duration: duration is at least 0.05 s"},
        {R"("startLifetime": [-1, 2])", "/objects/0/components/0/startLifetime: startLifetime is 0 or more"},
        {R"("startDelay": -0.5)", "/objects/0/components/0/startDelay: startDelay is 0 or more"},
        {R"("maxParticles": -3)", "/objects/0/components/0/maxParticles: maxParticles is between 0 and 100000"},
        {R"("emission": {"rateOverTime": -2})", "/objects/0/components/0/emission/rateOverTime: rateOverTime is 0 or more"},
        {R"("emission": {"bursts": [{"count": -4}]})", "/objects/0/components/0/emission/bursts/0/count: a burst count"},
        {R"("emission": {"bursts": [{"interval": 0}]})", "/bursts/0/interval: a burst interval must be above 0"},
        {R"("shape": {"angle": 120})", "/objects/0/components/0/shape/angle: a cone angle is between 0 and 90"},
        {R"("shape": {"shapeType": "Donut"})", "/objects/0/components/0/shape/shapeType: unknown value 'Donut'"},
        {R"("startSpeed": {"min": 1})", "/objects/0/components/0/startSpeed: a range needs both"},
        {R"("colorOverLifetime": {"color": [{"time": 2, "color": "red"}]})", "/color/0/time: a gradient key time is between 0 and 1"},
    };
    for (const Case& c : cases) {
        content().Write("scenes/Bad.json",
                        R"({"objects": [{"components": [{"type": "ParticleSystem", )" + c.component + "}]}]}");
        LogCapture cap;
        EXPECT_FALSE(SceneManager::LoadSceneNow("Bad")) << c.component;
        // Exactly one line: a bad setting is reported once, with no further errors following from
        // it.
        ASSERT_EQ(cap.Lines().size(), 1u) << c.component;
        EXPECT_NE(cap.Lines()[0].text.find("scenes/Bad.json"), std::string::npos) << cap.Lines()[0].text;
        EXPECT_NE(cap.Lines()[0].text.find(c.expected), std::string::npos) << cap.Lines()[0].text;
    }
}

}  // namespace
}  // namespace vorn
