// Small scenes for physics tests: boxes, controllers, bodies, and a message recorder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/EngineFixture.h"

namespace vorn::test {

// Counts physics messages per kind and other object name ("enter:Trigger").
class Recorder : public Script {
public:
    // Keyed by kind and object name, so two objects with the same name share a count.
    std::map<std::string, int> counts;
    // The same keys in order of arrival, for tests that care about sequence.
    std::vector<std::string> order;
    int hits = 0;
    std::vector<Vector3> hitNormals;
    // A null collider is recorded under the name "?", so the message still counts.
    void Note(const std::string& kind, Collider* other) {
        const std::string k = kind + ":" + (other ? other->gameObject()->name() : "?");
        ++counts[k];
        order.push_back(k);
    }
    // Looks the key up with find, because operator[] would insert a zero entry and could not be
    // used in a const method.
    int Count(const std::string& k) const {
        auto it = counts.find(k);
        return it == counts.end() ? 0 : it->second;
    }
    void OnTriggerEnter(Collider* o) override { Note("enter", o); }
    void OnTriggerStay(Collider* o) override { Note("stay", o); }
    void OnTriggerExit(Collider* o) override { Note("exit", o); }
    // The leading c keeps collision kinds apart from trigger kinds: "center:Wall" against
    // "enter:Wall".
    void OnCollisionEnter(const Collision& c) override { Note("center", c.collider); }
    void OnCollisionStay(const Collision& c) override { Note("cstay", c.collider); }
    void OnCollisionExit(const Collision& c) override { Note("cexit", c.collider); }
    void OnControllerColliderHit(const ControllerColliderHit& h) override {
        ++hits;
        hitNormals.push_back(h.normal);
    }
};

// Base fixture whose helpers build objects in the current world and return them for further
// changes.
class PhysicsTest : public EngineTest {
public:
    // Shared by the fixed time step and Steps, so frames and manual steps advance the world by the
    // same amount.
    static constexpr float kStep = 0.015f;

    PhysicsTest() {
        Time::SetFixedDeltaTime(kStep);
        Layers::SetName(8, "Ground");
        Layers::SetName(9, "Ladder");
    }

    // The position is the box's centre and size holds full edge lengths, so a height of 1 at y =
    // 0.5 stands on y = 0.
    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger = false,
                    int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetIsTrigger(trigger);
        return go;
    }
    // A floor whose top is at y = top.
    GameObject* Floor(float top = 0, float thickness = 1, int layer = 8) {
        // The centre lies half a thickness below the top: top 0 and thickness 1 give y = -0.5.
        return Box("Floor", {0, top - thickness / 2, 0}, {100, thickness, 100}, false, layer);
    }
    // A controller standing with its feet at `feet` (0.4 m radius, 1.8 m tall).
    CharacterController* Controller(const Vector3& feet, const std::string& name = "Player") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(feet);
        auto* cc = go->AddComponent<CharacterController>();
        cc->SetRadius(0.4f);
        cc->SetHeight(1.8f);
        // Half the height, which puts the object's origin at the feet.
        cc->SetCenter({0, 0.9f, 0});
        cc->SetSkinWidth(0.02f);
        cc->SetStepOffset(0.35f);
        return cc;
    }
    Rigidbody* Body(GameObject* go, bool kinematic, float mass = 1) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    // Steps the simulation directly and runs no frames, so Update is not called from here.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Physics::Simulate(kStep);
    }
    // Ticks of a controller moving by `perTick` with a small push down, as the game does.
    int Walk(CharacterController* cc, const Vector3& perTick, int ticks) {
        // Returns the last Move's flags, or 0 when ticks is 0. No simulation step runs between the
        // moves.
        int flags = 0;
        for (int i = 0; i < ticks; ++i) flags = cc->Move(perTick);
        return flags;
    }
};

}  // namespace vorn::test
