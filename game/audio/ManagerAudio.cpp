/*
 * Plays sounds by name through sources that are kept and reused. A play call first checks the
 * settings switch, then finds the entry, picks or creates a source for the name, copies the
 * entry's values onto it and starts it. Config() runs Init when there is no live controller, so a
 * play before the startup hook also works. The source maps, the controller and the set of reported
 * names are shared static state that Init and Reset clear together.
 */
#include "game/audio/ManagerAudio.h"

#include <memory>
#include <set>

#include "engine/core/Core.h"
#include "game/flow/DataManager.h"

namespace vorn {

namespace {
Ref<AudioConfig>& Loaded() {
    static Ref<AudioConfig> config;
    return config;
}
// Stands in for a missing configuration: every name is unknown.
AudioConfig& Empty() {
    // Allocated once and never deleted, so the pointer Config() hands out stays valid until the
    // program ends.
    static AudioConfig* empty = new AudioConfig();
    return *empty;
}
// Names already reported as unknown, so a missing name is one line, not one per call.
std::set<std::string>& Reported() {
    static std::set<std::string> names;
    return names;
}

bool MusicOn() {
    // Without settings the channel counts as on.
    const UtilitySettings* s = DataManager::SettingsUtility();
    return !s || s->Profile.Music;
}
bool SoundOn() {
    const UtilitySettings* s = DataManager::SettingsUtility();
    return !s || s->Profile.Sound;
}

// The result points into the list itself and holds only while the vector is not changed.
const AudioData* Find(const std::vector<AudioData>& list, const std::string& name) {
    for (const AudioData& d : list)
        if (d.name == name) return &d;
    return nullptr;
}

// The entry with a clip, or null with one line per name.
const AudioData* Playable(const std::vector<AudioData>& list, const std::string& name) {
    const AudioData* d = Find(list, name);
    if (d && d->clip) return d;
    // insert().second is true only the first time a name goes in. Music and sounds share the set,
    // so a name that fails in both lists gives one line until Init or Reset clears it.
    if (Reported().insert(name).second)
        Log::Warning(d ? "[ManagerAudio] sound \"" + name + "\" has no clip"
                       : "[ManagerAudio] no sound \"" + name + "\" in AudioConfig");
    return nullptr;
}

// Both are tested because the reference can be null while isInit is still set; Config() then
// builds a new controller.
bool ControllerAlive() { return ManagerAudio::isInit && ManagerAudio::controller; }

GameObject* NameObject(const std::string& name) {
    // Uses the controller unchecked, so Config() must have run first, as it does in the play
    // methods.
    GameObject* go = GameObject::Create(name, ManagerAudio::controller->transform());
    return go;
}

AudioSource* NewSource(GameObject* go, bool positional) {
    AudioSource* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    s->volume = 1;
    if (positional) {
        s->spatialBlend = 1;
        s->minDistance = 0;
        s->rolloffMode = AudioRolloffMode::Linear;
    }
    return s;
}
}  // namespace

AudioConfig* ManagerAudio::Config() {
    // A missing asset does not repeat Init on each call: the controller is alive by then, and the
    // empty configuration answers.
    if (!ControllerAlive()) Init();
    return Loaded() ? Loaded().get() : &Empty();
}

void ManagerAudio::Init() {
    Loaded() = Resources::Load<AudioConfig>("AudioConfig");
    if (!Loaded()) Log::Error("[ManagerAudio] no \"AudioConfig\" resource: every sound name is unknown");
    GameObject* go = GameObject::Create("Audio Controller");
    KeepAcrossLoads(go);
    controller = go;
    // Sources made under an earlier controller are forgotten, so each name gets a new object under
    // this one.
    MusicSources.clear();
    SoundSources.clear();
    Reported().clear();
    isInit = true;
}

void ManagerAudio::Reset() {
    if (controller) Object::Destroy(controller.get());
    controller = nullptr;
    Loaded() = nullptr;
    MusicSources.clear();
    SoundSources.clear();
    Reported().clear();
    isInit = false;
}

// Prefers an idle source of the name. If all of them play, the first is stopped and returned while
// the others go on. A list whose first source is gone counts as stale and is replaced as a whole.
AudioSource* ManagerAudio::GetAudioSourceOne(Sources& sources, const std::string& name) {
    auto it = sources.find(name);
    if (it != sources.end() && !it->second.empty() && it->second.front()) {
        for (const auto& s : it->second)
            if (s && !s->isPlaying()) return s.get();
        // Every source of the name plays: restart the name's own one.
        AudioSource* s = it->second.front().get();
        s->Stop();
        return s;
    }
    AudioSource* s = NewSource(NameObject(name), false);
    sources[name] = {Ref<AudioSource>(s)};
    return s;
}

AudioSource* ManagerAudio::PlayOneShot(Sources& sources, const std::vector<AudioData>& list, const std::string& name) {
    // Looked up before a source is requested, so an unknown name or one without a clip creates no
    // object.
    const AudioData* d = Playable(list, name);
    if (!d) return nullptr;
    AudioSource* s = GetAudioSourceOne(sources, name);
    s->loop = d->isLoop;
    s->clip = d->clip;
    s->volume = d->volume;
    s->Play();
    return s;
}

AudioSource* ManagerAudio::PlayMusic(const std::string& name) {
    // Tested first: with the switch off nothing is created and no name is reported. Sources
    // already playing are left alone.
    if (!MusicOn()) return nullptr;
    return PlayOneShot(MusicSources, Config()->AudioMusicData, name);
}

AudioSource* ManagerAudio::PlaySoundOne(const std::string& name) {
    if (!SoundOn()) return nullptr;
    return PlayOneShot(SoundSources, Config()->AudioSoundData, name);
}

AudioSource* ManagerAudio::GetAudioSource3D(const std::string& name) {
    auto it = SoundSources.find(name);
    if (it != SoundSources.end() && !it->second.empty() && it->second.front()) {
        for (const auto& s : it->second)
            if (s && !s->isPlaying()) return s.get();
        // Every known source is busy, so another joins the same object and the sounds overlap.
        // With two playing, a third play makes the list three long.
        AudioSource* s = NewSource(it->second.front()->gameObject(), true);
        it->second.emplace_back(s);
        return s;
    }
    AudioSource* s = NewSource(NameObject(name), true);
    SoundSources[name] = {Ref<AudioSource>(s)};
    return s;
}

AudioSource* ManagerAudio::PlaySound3D(const std::string& name, const Vector3& posSpawn) {
    if (!SoundOn()) return nullptr;
    const AudioData* d = Playable(Config()->AudioSoundData, name);
    if (!d) return nullptr;
    AudioSource* s = GetAudioSource3D(name);
    s->clip = d->clip;
    s->loop = d->isLoop;
    s->volume = d->volume;
    // Set again on each play because SoundSources is shared with PlaySoundOne, which creates its
    // sources without these positional settings.
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->maxDistance = d->maxDistance;
    // The sources of a name sit on one object, so this also moves those still playing.
    s->transform()->SetPosition(posSpawn);
    s->Play();
    return s;
}

namespace {
// Uses find, not the index operator, so asking for an unknown name adds no empty entry. Stopped
// sources stay in the map for the next play.
void StopList(ManagerAudio::Sources& sources, const std::string& name) {
    auto it = sources.find(name);
    if (it == sources.end()) return;
    for (const auto& s : it->second)
        if (s) s->Stop();
}
void StopEvery(ManagerAudio::Sources& sources) {
    for (auto& [name, list] : sources)
        for (const auto& s : list)
            if (s) s->Stop();
}
bool AnyPlaying(const ManagerAudio::Sources& sources, const std::string& name) {
    auto it = sources.find(name);
    if (it == sources.end()) return false;
    for (const auto& s : it->second)
        if (s && s->isPlaying()) return true;
    return false;
}
}  // namespace

void ManagerAudio::StopMusic(const std::string& name) { StopList(MusicSources, name); }
void ManagerAudio::StopSounds(const std::string& name) { StopList(SoundSources, name); }
void ManagerAudio::StopAllMusic() { StopEvery(MusicSources); }
void ManagerAudio::StopAllSounds() { StopEvery(SoundSources); }
void ManagerAudio::StopAll() {
    StopAllMusic();
    StopAllSounds();
}
bool ManagerAudio::GetSoundIsPlaying(const std::string& name) { return AnyPlaying(SoundSources, name); }
bool ManagerAudio::GetMusicIsPlaying(const std::string& name) { return AnyPlaying(MusicSources, name); }

// After the first scene, before the service adapters (500) and the loading screen.
VORN_STARTUP_HOOK(AfterSceneLoad, 400, "ManagerAudio.Init", [] { ManagerAudio::Init(); })

}  // namespace vorn
