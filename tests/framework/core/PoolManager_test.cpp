/*
 * Checks pooling by tag through PoolManager, the prefab-based PoolGameObject and the lookup of a
 * Singleton. The fixture writes prefabs and scenes as JSON and loads them, so most pools are built
 * the way content builds them, and errors in that content can be tested too. Tests then take
 * objects out, return them or destroy them, and compare the queues, the shared extension counter
 * and the captured log. Timed tests advance the clock with Frames, where 60 frames make one
 * second.
 */
#include <gtest/gtest.h>

#include "framework/core/PoolGameObject.h"
#include "framework/core/PoolManager.h"
#include "framework/core/Singleton.h"
#include "framework/core/TickUpdateManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Boss : public Singleton<Boss> {};
VORN_COMPONENT(Boss)

class PoolTest : public test::EngineTest {
protected:
    PoolTest() {
        content().Write("resources/Box.json", R"({"gameObject": {"name": "Box"}})");
        content().Write("resources/Fx.json",
                        R"({"gameObject": {"name": "Fx", "components": [{"type": "PoolEffect"}]}})");
        TickUpdateManager::Init();
    }
    // The pools argument is a JSON array spliced in unquoted; the text after it closes the
    // component, its list, the object, its list and the root, in that order.
    PoolManager* MakeManager(const std::string& pools) {
        content().Write("scenes/Pools.json",
                        R"({"objects": [{"name": "Pools", "components": [{"type": "PoolManager", "isDebug": true,
                            "pools": )" + pools + "}]}]}");
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(SceneManager::LoadSceneNow("Pools"));
        return PoolManager::Instance();
    }
};

TEST_F(PoolTest, ExpansionCreatesAndLogsAndReturnsQueueEverything) {
    PoolManager* m = MakeManager(R"([{"tag": "Box", "prefab": {"resource": "Box"}, "amount": 2}])");
    LogCapture cap;
    GameObject* a = m->GetFromPool("Box", {1, 0, 0}, Quaternion::identity);
    GameObject* b = m->GetFromPool("Box", {}, Quaternion::identity);
    // The amount is 2, so this third request makes a new object and raises extensionSize to 1. The
    // extra object stays with the pool: after the returns the queue holds 3.
    GameObject* c = m->GetFromPool("Box", {}, Quaternion::identity);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(cap.Contains("Box pool incremented!"));
    EXPECT_EQ(m->extensionSize, 1);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform()->position(), Vector3(1, 0, 0));
    EXPECT_EQ(a->transform()->parent()->name(), "Box_Pool");
    for (GameObject* o : {a, b, c}) m->ReturnToPool("Box", o);
    EXPECT_EQ(m->poolDictionary["Box"].size(), 3u);
    EXPECT_TRUE(m->activeObjects["Box"].empty());
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(PoolTest, ExtensionLimitIsSharedByAllPools) {
    // Both pools start empty with a limit of 1. Serving A raises the common counter to 1, so B is
    // already at its limit and gets null without having grown itself.
    PoolManager* m = MakeManager(R"([{"tag": "A", "prefab": {"resource": "Box"}, "amount": 0, "extensionLimit": 1},
                                     {"tag": "B", "prefab": {"resource": "Box"}, "amount": 0, "extensionLimit": 1}])");
    LogCapture cap;
    EXPECT_NE(m->GetFromPool("A", {}, Quaternion::identity), nullptr);
    EXPECT_EQ(m->GetFromPool("B", {}, Quaternion::identity), nullptr);
    EXPECT_TRUE(cap.Contains("You have no room left for extension on your pool: B."));
}

TEST_F(PoolTest, FailuresReturnNullWithTheirLines) {
    PoolManager* m =
        MakeManager(R"([{"tag": "Fixed", "prefab": {"resource": "Box"}, "amount": 1, "shouldExpandPool": false}])");
    LogCapture cap;
    EXPECT_EQ(m->GetFromPool("Nope", {}, Quaternion::identity), nullptr);
    EXPECT_TRUE(cap.Contains("Pool tag not found!"));
    EXPECT_NE(m->GetFromPool("Fixed", {}, Quaternion::identity), nullptr);
    EXPECT_EQ(m->GetFromPool("Fixed", {}, Quaternion::identity), nullptr);
    EXPECT_TRUE(cap.Contains("You have no object left on your pool: Fixed."));
    m->ResetPool("Nope");
    EXPECT_TRUE(cap.Contains("Couldn't reset the pool 'Nope': Pool tag not found!"));
}

TEST_F(PoolTest, SecondReturnIsIgnoredSoNoObjectIsHandedOutTwice) {
    PoolManager* m = MakeManager(R"([{"tag": "Box", "prefab": {"resource": "Box"}, "amount": 1}])");
    GameObject* a = m->GetFromPool("Box", {}, Quaternion::identity);
    m->ReturnToPool("Box", a);
    LogCapture cap;
    m->ReturnToPool("Box", a);
    EXPECT_TRUE(cap.Contains("not out of pool Box"));
    EXPECT_EQ(m->poolDictionary["Box"].size(), 1u);
    // With one queue entry, x is the idle object and y has to be a new one. Had the second return
    // been queued, both requests would have received a.
    GameObject* x = m->GetFromPool("Box", {}, Quaternion::identity);
    GameObject* y = m->GetFromPool("Box", {}, Quaternion::identity);
    EXPECT_NE(x, y);
}

TEST_F(PoolTest, IdleObjectDestroyedElsewhereIsSkipped) {
    PoolManager* m = MakeManager(R"([{"tag": "Box", "prefab": {"resource": "Box"}, "amount": 2}])");
    // Destroy takes effect later, so a frame must pass before the request. The dead entry is then
    // still at the front of the queue and has to be passed over.
    Object::Destroy(m->poolDictionary["Box"].front().get());
    Frames(1);
    GameObject* o = m->GetFromPool("Box", {}, Quaternion::identity);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(m->extensionSize, 0);  // the live idle one was used
}

TEST_F(PoolTest, PooledEffectReturnsItselfAfterItsTime) {
    PoolManager* m = MakeManager(R"([{"tag": "Fx", "prefab": {"resource": "Fx"}, "amount": 1}])");
    GameObject* fx = m->GetFromPool("Fx", {}, Quaternion::identity);
    EXPECT_EQ(fx->GetComponent<PoolEffect>()->nameObject, "Fx");
    EXPECT_EQ(m->onResetPools.size(), 1u);
    // The self-return must fall between frame 114 (1.9 s) and frame 122 (about 2.03 s). It also
    // has to remove the effect's listener from onResetPools, or listeners would pile up with
    // reuse.
    Frames(114);  // 1.9 s
    EXPECT_TRUE(fx->activeSelf());
    Frames(8);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(m->poolDictionary["Fx"].size(), 1u);
    EXPECT_TRUE(m->onResetPools.empty());
}

TEST_F(PoolTest, EarlyReturnCancelsTheEffectsPendingSelfReturn) {
    PoolManager* m = MakeManager(R"([{"tag": "Fx", "prefab": {"resource": "Fx"}, "amount": 1}])");
    GameObject* fx = m->GetFromPool("Fx", {}, Quaternion::identity);
    auto* effect = fx->GetComponent<PoolEffect>();
    Frames(60);  // 1.0 s: its owner hands it back early
    m->ReturnToPool("Fx", fx);
    EXPECT_FALSE(effect->IsInvoking("HidePool"));
    Frames(30);  // 1.5 s: out again, for a full timeHide from now
    ASSERT_EQ(m->GetFromPool("Fx", {}, Quaternion::identity), fx);
    // 60 + 30 + 36 = 126 frames, just past the point where the first timer would have fired. The
    // second timer started at 1.5 s, so the object stays out at 3.4 s and is back by 3.53 s.
    Frames(36);  // 2.1 s
    EXPECT_TRUE(fx->activeSelf()) << "taken back by the first hand-out's timer";
    Frames(78);  // 3.4 s
    EXPECT_TRUE(fx->activeSelf());
    Frames(8);  // 3.53 s
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(m->poolDictionary["Fx"].size(), 1u);
}

TEST_F(PoolTest, PoolSizesBeyondTheCapAreContentErrors) {
    // Far above the cap, one above it, and below zero; the text goes into the JSON as a bare
    // number.
    for (const char* amount : {"1e9", "10001", "-1"}) {
        content().Write("scenes/Pools.json", std::string(R"({"objects": [{"name": "Pools", "components": [
            {"type": "PoolManager", "pools": [{"tag": "Box", "prefab": {"resource": "Box"}, "amount": )") +
                                                 amount + "}]}]}]}");
        // A new capture for each amount, so that exactly one line can be expected per failed load.
        LogCapture cap;
        EXPECT_FALSE(SceneManager::LoadSceneNow("Pools")) << amount;
        ASSERT_EQ(cap.Lines().size(), 1u) << amount;
        const std::string& line = cap.Lines()[0].text;
        EXPECT_NE(line.find("scenes/Pools.json"), std::string::npos) << line;
        EXPECT_NE(line.find("/pools/0/amount: pool amount "), std::string::npos) << line;
        EXPECT_NE(line.find("outside 0..10000 (the cap on pool sizes)"), std::string::npos) << line;
        EXPECT_EQ(GameObject::Find("Pools"), nullptr) << line;
    }
}

TEST_F(PoolTest, PoolListFilledInCodeIsHeldToTheCap) {
    auto* m = GameObject::Create("Pools")->AddComponent<PoolManager>();
    // The pools are set after AddComponent, hence the explicit CreatePools call. Unlike bad
    // content, which fails the load, an amount of 10005 logs an error and is cut to 10000.
    m->pools = {Pool{"Box", Resources::Load<GameObject>("Box"), Pool::maxAmount + 5}};
    LogCapture cap;
    m->CreatePools();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "pool Box: amount 10005 is above the cap of 10000 objects"));
    EXPECT_EQ(m->poolDictionary["Box"].size(), static_cast<size_t>(Pool::maxAmount));
}

TEST_F(PoolTest, SingletonIsFoundAgainAfterASceneLoad) {
    content().Write("scenes/S1.json", R"({"objects": [{"name": "B1", "components": [{"type": "Boss"}]}]})");
    content().Write("scenes/S2.json", R"({"objects": [{"name": "B2", "components": [{"type": "Boss"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("S1"));
    EXPECT_EQ(Boss::Instance()->name(), "B1");
    ASSERT_TRUE(SceneManager::LoadSceneNow("S2"));
    EXPECT_EQ(Boss::Instance()->name(), "B2");
    // B3 joins while B2 is still the known instance; once B2 is destroyed, the next lookup finds
    // B3 alone and has nothing to report.
    GameObject::Create("B3")->AddComponent<Boss>();
    Object::DestroyImmediate(GameObject::Find("B2"));
    LogCapture cap;
    EXPECT_EQ(Boss::Instance()->name(), "B3");
    GameObject::Create("B4")->AddComponent<Boss>();
    Object::DestroyImmediate(GameObject::Find("B3"));
    // Now B4 and B5 are both alive and the known instance B3 is gone, so the lookup meets two
    // candidates and logs the error.
    GameObject::Create("B5")->AddComponent<Boss>();
    Boss::Instance();
    EXPECT_TRUE(cap.Contains("there should never be more than 1 singleton"));
}

TEST_F(PoolTest, TypedPoolRecyclesObjectsThatDisableThemselves) {
    GameObject* prefab = GameObject::Create("Bullet");
    // Deactivated before the component is added, so the prefab itself stays inactive; spawned
    // copies are active all the same.
    prefab->SetActive(false);
    prefab->AddComponent<Boss>();
    PoolGameObject pool(prefab, nullptr, 2);
    GameObject* a = pool.Spawn();
    GameObject* b = pool.Spawn();
    ASSERT_NE(a, b);
    EXPECT_TRUE(a->activeSelf());
    GameObject* c = pool.Spawn();  // both out: a new one is made
    EXPECT_NE(c, a);
    a->SetActive(false);           // its unregistration recycles it
    // b and c are still out, so the recycled a is the one idle object and must be reused.
    EXPECT_EQ(pool.Spawn(), a);
    pool.RecycleAll();
    EXPECT_FALSE(b->activeSelf());
}

}  // namespace
}  // namespace vorn
