// Animated characters: 40 rigs of 12 parts, always cross-fading between a walk and a run,
// against the bare loop that samples the same curves and blends them into a plain array.
// Also reports heap allocations per steady frame of the animated scene.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/math/Quaternion.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vorn {
namespace {

constexpr int kCharacters = 40;
constexpr int kParts = 12;
const char* const kPartPaths[kParts] = {
    "Hips",          "Hips/Spine",           "Hips/Spine/Head",     "Hips/Spine/ArmL",
    "Hips/Spine/ArmL/ForeArmL", "Hips/Spine/ArmR", "Hips/Spine/ArmR/ForeArmR", "Hips/LegL",
    "Hips/LegL/ShinL", "Hips/LegR",          "Hips/LegR/ShinR",     "Hips/Spine/Head/Hat"};

// A swing of every part (five smooth keys) and a bob of the hips.
std::unique_ptr<AnimationClip> MakeClip(float length, float swing) {
    auto clip = std::make_unique<AnimationClip>();
    clip->length = length;
    clip->loop = true;
    for (int p = 0; p < kParts; ++p) {
        const float a = swing * (p % 2 ? 1.0f : -1.0f) * (1 + 0.1f * p);
        std::vector<ClipKey> keys(5);
        for (int k = 0; k < 5; ++k) {
            keys[k].time = length * k / 4;
            keys[k].value = Vector3(k % 2 ? 0 : (k == 2 ? -a : a), 0.2f * a * (k % 2), 0);
        }
        clip->curves.emplace_back(kPartPaths[p], ClipProperty::LocalRotation, keys);
    }
    std::vector<ClipKey> bob(3);
    for (int k = 0; k < 3; ++k) {
        bob[k].time = length * k / 2;
        bob[k].value = Vector3(0, 0.95f + (k == 1 ? 0.05f : 0), 0);
    }
    clip->curves.emplace_back("Hips", ClipProperty::LocalPosition, bob);
    clip->Prepare();
    return clip;
}

struct Clips {
    std::unique_ptr<AnimationClip> walk = MakeClip(1.0f, 30), run = MakeClip(0.7f, 55);
};

// Walk and Run fade into each other for ever: transitions with no condition fire at once.
std::unique_ptr<AnimatorController> MakeController(const Clips& clips) {
    auto c = std::make_unique<AnimatorController>();
    c->states.resize(2);
    c->states[0].name = "Walk";
    c->states[0].clip = clips.walk.get();
    c->states[1].name = "Run";
    c->states[1].clip = clips.run.get();
    for (auto [from, to] : {std::pair{"Walk", "Run"}, std::pair{"Run", "Walk"}}) {
        AnimatorTransitionDef t;
        t.from = from;
        t.to = to;
        t.duration = 0.25f;
        c->transitions.push_back(t);
    }
    return c;
}

GameObject* MakeRig(int index) {
    GameObject* root = GameObject::Create("Character" + std::to_string(index));
    root->transform()->SetPosition(Vector3(static_cast<float>(index % 8) * 2, 0, static_cast<float>(index / 8) * 2));
    for (const char* path : kPartPaths) {
        std::string_view p(path);
        const size_t slash = p.rfind('/');
        Transform* parent = slash == std::string_view::npos ? root->transform() : root->transform()->Find(p.substr(0, slash));
        GameObject::Create(std::string(slash == std::string_view::npos ? p : p.substr(slash + 1)), parent);
    }
    return root;
}

// The bare loop: the same two clips, the same fade rule (0.25 s, walk and run taking turns,
// the state faded into starting at 0), sampled and blended into a plain array.
struct PlainFader {
    const AnimationClip* a = nullptr;
    const AnimationClip* b = nullptr;
    double ta = 0, tb = 0, fade = 0;
    bool fading = false;
    void Step(double dt, const Clips& clips) {
        ta += dt;
        if (!fading) {
            b = a == clips.walk.get() ? clips.run.get() : clips.walk.get();
            tb = fade = 0;
            fading = true;
            return;
        }
        tb += dt;
        fade += dt;
        if (fade >= 0.25 - 1e-6) {
            a = b;
            ta = tb;
            fading = false;
        }
    }
};

float Phase(double t, float length) { return static_cast<float>(t - std::floor(t / length) * length); }

void BM_BareCurveSampling(benchmark::State& state) {
    Clips clips;
    struct Pose {
        glm::vec4 v[kParts + 1];
    };
    std::vector<Pose> out(kCharacters);
    std::vector<PlainFader> faders(kCharacters);
    for (int c = 0; c < kCharacters; ++c) {
        faders[c].a = clips.walk.get();
        for (int i = c; i < kCharacters; ++i) faders[c].Step(0.013, clips);
        for (int i = 0; i < 120; ++i) faders[c].Step(1.0 / 60, clips);
    }
    for (auto _ : state) {
        for (int c = 0; c < kCharacters; ++c) {
            PlainFader& f = faders[c];
            f.Step(1.0 / 60, clips);
            const float ta = Phase(f.ta, f.a->length);
            Pose& pose = out[c];
            if (!f.fading) {
                for (int k = 0; k <= kParts; ++k) pose.v[k] = f.a->curves[k].Sample(ta);
                continue;
            }
            const float tb = Phase(f.tb, f.b->length);
            const float w = static_cast<float>(f.fade / 0.25);
            for (int k = 0; k <= kParts; ++k) {
                const glm::vec4 a = f.a->curves[k].Sample(ta), b = f.b->curves[k].Sample(tb);
                if (k < kParts) {
                    const Quaternion q = Quaternion::SlerpUnclamped({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, w);
                    pose.v[k] = {q.x, q.y, q.z, q.w};
                } else {
                    pose.v[k] = a + (b - a) * w;
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_BareCurveSampling);

// Whole frames of a scene with nothing but the 40 characters (state machines, cross-fades,
// pose writes into the transforms).
void BM_AnimatorFrame(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Clips clips;
    auto controller = MakeController(clips);
    Runtime rt;
    rt.Frame(1.0 / 60);
    std::vector<Animator*> animators;
    for (int i = 0; i < kCharacters; ++i) {
        auto* a = MakeRig(i)->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(controller.get());
        animators.push_back(a);
        rt.Frame(0.013);  // one joins per frame, so the fades are staggered
    }
    rt.RunFrames(120, 1.0 / 60);
    const long before = g_allocations.load();
    long frames = 0, fading = 0;
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        ++frames;
    }
    for (Animator* a : animators) fading += a->IsInTransition(0) ? 1 : 0;
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    state.counters["fading"] = static_cast<double>(fading);
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AnimatorFrame);

// As above, with a prop handed from one character to the next every frame: each hand-over
// changes two hierarchies, so two animators bind again.
void BM_AnimatorFrameWithRebinds(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Clips clips;
    auto controller = MakeController(clips);
    Runtime rt;
    rt.Frame(1.0 / 60);
    std::vector<Transform*> hands;
    for (int i = 0; i < kCharacters; ++i) {
        GameObject* rig = MakeRig(i);
        rig->AddComponent<Animator>()->SetRuntimeAnimatorController(controller.get());
        hands.push_back(rig->transform()->Find("Hips/Spine/ArmR/ForeArmR"));
    }
    Transform* prop = GameObject::Create("Prop")->transform();
    long frame = 0;
    auto step = [&] {
        prop->SetParent(hands[frame++ % kCharacters], false);
        rt.Frame(1.0 / 60);
    };
    for (int i = 0; i < 2 * kCharacters; ++i) step();
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_AnimatorFrameWithRebinds);

// The same scene with its animators disabled: what a frame costs without them.
void BM_FrameWithoutAnimators(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Runtime rt;
    rt.Frame(1.0 / 60);
    for (int i = 0; i < kCharacters; ++i) MakeRig(i);
    rt.RunFrames(120, 1.0 / 60);
    for (auto _ : state) rt.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithoutAnimators);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
