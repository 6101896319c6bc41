// The audio manager on the build's "AudioConfig": every name the game plays exists with a
// clip, one source per one-shot name, positional plays growing sources on one object.
#include "game/audio/ManagerAudio.h"

#include "game/flow/GameFlowFixture.h"

namespace vorn {
namespace {

class ManagerAudioTest : public test::GameFlowTest {
protected:
    // Boots the real build content. A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(rt().Boot()); }
};

TEST_F(ManagerAudioTest, EveryNamedSoundOfTheGameHasAClip) {
    const char* music[] = {"BGMenu", "BGIngame"};
    const char* sounds[] = {"ClickButton", "PlayerJump", "PlayerLanding", "PlayerDieFalling", "PlayerJetpack",
                            "BounceTable", "PlayerFootsteps0", "PlayerFootsteps1", "PlayerFootsteps2",
                            "PlayerFootsteps3", "BarkingDog", "ColliderCheckPoint", "CollectCoin", "Jumpscare",
                            "CollectItem", "BazookaShooting", "CarDriver", "Helicopter", "IncreaseEnergy", "BeepTNT",
                            "ExplosionTNT", "VentilationDoor", "Button3D", "Lever", "BGGreenLightRedLight",
                            "GreenLight", "RedLight", "ShootingLaser", "ExplosionLaser", "ExplosionRocket"};
    for (const char* n : music) EXPECT_NE(ManagerAudio::PlayMusic(n), nullptr) << n;
    for (const char* n : sounds) {
        // Null means that nothing was played, so this must stop the test before the clip is read.
        AudioSource* s = ManagerAudio::PlaySoundOne(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_GT(s->clip->length(), 0.02f) << n;
        // Never a silent placeholder.
        float peak = 0;
        // The largest absolute sample of the whole clip. It has to reach an audible level and stay
        // within 1, the full scale of float samples.
        for (float v : s->clip->data()->samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f) << n;
        EXPECT_LE(peak, 1.0f) << n;
    }
}

TEST_F(ManagerAudioTest, ANameHasOneSourceAndPlayingItAgainRestartsIt) {
    AudioSource* a = ManagerAudio::PlaySoundOne("ClickButton");
    ASSERT_NE(a, nullptr);
    // Lets the first play move on by a frame, so that a time near 0 on the same source shows a
    // restart.
    Frames(1);
    AudioSource* b = ManagerAudio::PlaySoundOne("ClickButton");
    EXPECT_EQ(a, b);
    EXPECT_EQ(ManagerAudio::SoundSources["ClickButton"].size(), 1u);
    EXPECT_LT(b->time(), 0.01f);
    EXPECT_TRUE(ManagerAudio::GetSoundIsPlaying("ClickButton"));
    // A clip that does not loop ends.
    Frames(60);
    EXPECT_FALSE(ManagerAudio::GetSoundIsPlaying("ClickButton"));
}

TEST_F(ManagerAudioTest, OverlappingPositionalSoundsPlayOnSourcesOfOneObject) {
    // Both plays fall into the same frame, so the first still sounds when the second starts and a
    // second source is needed.
    AudioSource* a = ManagerAudio::PlaySound3D("ExplosionRocket", Vector3(1, 0, 0));
    AudioSource* b = ManagerAudio::PlaySound3D("ExplosionRocket", Vector3(5, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->gameObject(), b->gameObject());
    // The sources share one object, so the second play moves the first sound to (5, 0, 0) as well.
    EXPECT_EQ(b->transform()->position(), Vector3(5, 0, 0));
    EXPECT_EQ(a->spatialBlend, 1);
    EXPECT_EQ(a->rolloffMode, AudioRolloffMode::Linear);
    EXPECT_EQ(a->maxDistance, 40);
}

TEST_F(ManagerAudioTest, SettingsOffPlayNothingAndUnknownNamesLogOnce) {
    // A reference to the live profile: each change applies to the next play call.
    auto& settings = DataManager::SettingsUtility()->Profile;
    settings.Sound = false;
    EXPECT_EQ(ManagerAudio::PlaySoundOne("PlayerJump"), nullptr);
    EXPECT_EQ(ManagerAudio::PlaySound3D("ExplosionRocket", Vector3::zero), nullptr);
    // With sound off the call leaves no source entry for the name either; count() does not add
    // one.
    EXPECT_FALSE(ManagerAudio::SoundSources.count("PlayerJump"));
    settings.Music = false;
    EXPECT_EQ(ManagerAudio::PlayMusic("BGMenu"), nullptr);
    // Sound has to be on again, or the null results below could come from the setting and not from
    // the unknown name.
    settings.Sound = true;
    LogCapture cap;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ManagerAudio::PlaySoundOne("NoSuchSound"), nullptr);
    // Three failed plays leave one line, so a sound requested again and again does not flood the
    // log.
    EXPECT_EQ(cap.Count("NoSuchSound"), 1);
    EXPECT_FALSE(ManagerAudio::GetSoundIsPlaying("NoSuchSound"));
}

}  // namespace
}  // namespace vorn
