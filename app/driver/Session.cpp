/*
 * Runs one session of the game from the command line: a replay, a script, autoplay, a drive loop
 * on standard input or plain frames, with a recording alongside if asked for. SeedPrefs,
 * FixRecordSeed and ApplyReplayHeader prepare the options and stored preferences. RunSession then
 * registers the game's static calls, builds the driver, attaches the recorder and picks one mode.
 * Header saves the start options that ApplyReplayHeader later restores, so the two must agree on
 * their keys. The result is an exit code, 0 for success.
 */
#include "app/driver/Session.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/driver/Autoplay.h"
#include "app/driver/Recording.h"
#include "engine/core/Core.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "framework/ui/UIManager.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"

namespace vorn {
namespace {

bool ReadText(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Panels by their type name: the shown instance, else a copy of the configured template.
BaseUI* PanelByName(const std::string& name, bool spawn) {
    // A panel needs the UI root as its parent, so without one there is nothing to return or
    // create. A null entry in Panels counts as no panel and goes on to the templates.
    if (!UIManager::UIRoot) return nullptr;
    auto it = UIManager::Panels.find(name);
    if (it != UIManager::Panels.end() && it->second) return it->second.get();
    // HidePanel passes spawn as false, so hiding a panel that was never shown reports an error
    // instead of creating it.
    if (!spawn || !UIManager::Config) return nullptr;
    for (const auto& t : UIManager::Config->Panels) {
        if (!t) continue;
        for (const auto& c : t->components())
            if (auto* panel = dynamic_cast<BaseUI*>(c.get()); panel && c->type().name == name) {
                // The copy is named after the panel's type, which lets object paths find it, and
                // it stays inactive until ShowPanel turns it on.
                GameObject* copy = Instantiate(t.get(), UIManager::UIRoot->transform(), false);
                copy->SetName(name);
                copy->SetActive(false);
                for (const auto& cc : copy->components())
                    if (auto* made = dynamic_cast<BaseUI*>(cc.get())) {
                        // Stored under the type name, so the next call returns this copy instead
                        // of making another.
                        UIManager::Panels[name] = made;
                        return made;
                    }
            }
    }
    return nullptr;
}

Json Error(const std::string& e) { return {{"error", e}}; }

}  // namespace

void RegisterGameStatics() {
    Driver::RegisterStatic("UIManager.ShowPanel", [](const Json& a) -> Json {
        // The argument is either the bare name or an object with name and, optionally, duration; a
        // bare name shows the panel with duration 0.
        const std::string name = a.is_string() ? a.get<std::string>() : a.value("name", "");
        BaseUI* p = PanelByName(name, true);
        if (!p) return Error("no panel named '" + name + "'");
        // The object is made active before SetInfo and Show run on it, and then moves to the end
        // of its siblings.
        p->gameObject()->SetActive(true);
        p->SetInfo();
        p->Show(a.is_object() ? a.value("duration", 0.0f) : 0.0f);
        p->transform()->SetAsLastSibling();
        return true;
    });
    Driver::RegisterStatic("UIManager.HidePanel", [](const Json& a) -> Json {
        const std::string name = a.is_string() ? a.get<std::string>() : a.value("name", "");
        BaseUI* p = PanelByName(name, false);
        if (!p) return Error("no panel named '" + name + "'");
        p->gameObject()->SetActive(false);
        return true;
    });
    Driver::RegisterStatic("ManagerGame.CurrentNameMode", [](const Json&) -> Json { return ManagerGame::CurrentNameMode(); });
    Driver::RegisterStatic("ControllerGame.State", [](const Json&) -> Json {
        return Codec<GameState>::Write(ControllerGame::State());
    });
    Driver::RegisterStatic("ControllerMap.CurrentCheckPoint", [](const Json&) -> Json { return ControllerMap::CurrentCheckPoint(); });
    // The checkpoint a skip moves on to (the last one stays the last).
    Driver::RegisterStatic("ControllerMap.NextCheckPoint", [](const Json&) -> Json {
        ControllerMap* map = ControllerMap::Current();
        if (!map) return Error("no map");
        // With 5 checkpoints and current 3 this gives 4, and with current 4 it is min(5, 4), again
        // 4. The max keeps the limit at 0 for a map with no checkpoints.
        return std::min(ControllerMap::CurrentCheckPoint() + 1, std::max(0, map->TotalCheckPoint() - 1));
    });
    Driver::RegisterStatic("ControllerMap.CheckPointPosition", [](const Json&) -> Json {
        ControllerMap* map = ControllerMap::Current();
        const int i = ControllerMap::CurrentCheckPoint();
        // The index is checked against both ends before the array is read, and an empty slot gives
        // the same error as a missing map.
        if (!map || i < 0 || i >= map->TotalCheckPoint() || !map->ArrCheckPoint[i]) return Error("no checkpoint");
        const Vector3 p = map->ArrCheckPoint[i]->transform()->position();
        return Json::array({p.x, p.y, p.z});
    });
    Driver::RegisterStatic("Player.Position", [](const Json&) -> Json {
        MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
        if (!mp) return Error("no player");
        const Vector3 p = mp->transform()->position();
        return Json::array({p.x, p.y, p.z});
    });
    Driver::RegisterStatic("ControllerGame.LoadMode", [](const Json& a) -> Json {
        ControllerGame* g = ControllerGame::Current();
        if (!g) return Error("no game controller");
        // Anything but a whole number, including no argument, loads mode 0.
        g->LoadMode(a.is_number_integer() ? a.get<int>() : 0);
        return true;
    });
    Driver::RegisterStatic("Time.time", [](const Json&) -> Json { return Time::timeAsDouble(); });
    Driver::RegisterStatic("Time.frameCount", [](const Json&) -> Json { return Time::frameCount(); });
    Driver::RegisterStatic("Application.isSuspended", [](const Json&) -> Json { return Application::isSuspended(); });
}

// Stores the start preferences from a file or, when no file is named, from the text in prefsJson.
// Having neither is a success that changes nothing.
bool SeedPrefs(const CommandLine& cmd, std::string& error) {
    std::string text = cmd.prefsJson;
    const std::string file = cmd.prefsFile.empty() ? "the recording" : cmd.prefsFile;
    if (!cmd.prefsFile.empty() && !ReadText(cmd.prefsFile, text)) return error = "cannot read " + cmd.prefsFile, false;
    if (text.empty()) return true;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return error = file + ": expected a JSON object of keys and values", false;
    // All values are checked before the first is stored, so a bad entry halfway through leaves the
    // preferences as they were. Booleans, nulls, arrays and objects are refused.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        if (!(v.is_number() || v.is_string()))
            return error = file + ": /" + it.key() + ": a stored value is a whole number, a number or a text", false;
        if (v.is_number_integer() && (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
            return error = file + ": /" + it.key() + ": whole numbers are 32-bit", false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        // The spelling in the JSON picks the stored type: 1 becomes an int, 1.0 a float and "1" a
        // string. Whole numbers are tested first because is_number is true for them as well.
        if (v.is_number_integer()) PlayerPrefs::SetInt(it.key(), static_cast<int>(v.get<int64_t>()));
        else if (v.is_number()) PlayerPrefs::SetFloat(it.key(), v.get<float>());
        else PlayerPrefs::SetString(it.key(), v.get<std::string>());
    }
    PlayerPrefs::Save();
    return true;
}

// Picks a seed from the clock when a recording is wanted and none was given. It has to run before
// Header, which would otherwise write seed 0 whatever the run used.
void FixRecordSeed(CommandLine& cmd) {
    if (!cmd.recordFile.empty() && !cmd.seed)
        cmd.seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool ApplyReplayHeader(CommandLine& cmd, std::string& error) {
    if (cmd.replayFile.empty()) return true;
    Recording rec;
    if (!Recording::Load(cmd.replayFile, rec, error)) return false;
    const Json& h = rec.header;
    if (h.contains("partial")) return error = cmd.replayFile + ": a part of a run; replay it with the driver's replay", false;
    cmd.seed = h.value("seed", 0u);
    // A header without a frame time keeps the one from this command line, while a missing seed,
    // scene or flag falls back to 0, empty or false.
    cmd.frameTime = h.value("frameTime", cmd.frameTime);
    cmd.scene = h.value("scene", "");
    cmd.offline = h.value("offline", false);
    cmd.dev = h.value("dev", false);
    // SeedPrefs prefers a file over prefsJson, so the file name is cleared to let the recorded
    // preferences take effect.
    cmd.prefsFile.clear();
    cmd.prefsJson = h.contains("prefs") ? h["prefs"].dump() : "";
    // Window options of this run stay; the recorded run's SDK options come back.
    std::vector<std::string> extra;
    // Options with the three prefixes are dropped from this run and then taken from the header, so
    // a replay does not mix both sets. Header picks its options by the same prefixes; change the
    // two lists together.
    for (const std::string& e : cmd.extra)
        if (e.rfind("--ads-", 0) != 0 && e.rfind("--remote-config-", 0) != 0 && e.rfind("--sdk-", 0) != 0)
            extra.push_back(e);
    for (const Json& o : h.value("options", Json::array())) extra.push_back(o.get<std::string>());
    cmd.extra = extra;
    return true;
}

namespace {

Json Header(const CommandLine& cmd) {
    Json options = Json::array();
    for (const std::string& e : cmd.extra)
        if (e.rfind("--ads-", 0) == 0 || e.rfind("--remote-config-", 0) == 0 || e.rfind("--sdk-", 0) == 0)
            options.push_back(e);
    Json h{{"seed", cmd.seed.value_or(0)}, {"frameTime", cmd.frameTime}, {"scene", cmd.scene},
           {"offline", cmd.offline}, {"dev", cmd.dev}, {"options", options}};
    // Same precedence as SeedPrefs: the file's text replaces prefsJson. The recording carries the
    // values themselves, so a replay does not need the file.
    std::string text = cmd.prefsJson;
    if (!cmd.prefsFile.empty()) {
        std::ifstream in(cmd.prefsFile);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    if (!text.empty()) h["prefs"] = Json::parse(text, nullptr, false);
    return h;
}

int Replay(const CommandLine& cmd, Driver& d, DriverHost& host) {
    Recording rec;
    std::string error;
    if (!Recording::Load(cmd.replayFile, rec, error)) {
        std::fprintf(stderr, "vornrun: %s\n", error.c_str());
        return 1;
    }
    size_t next = 0;
    while (Time::frameCount() < rec.endFrame && !d.finished()) {
        double dt = 0;
        // Applies what is due before the coming frame: an entry with f 120 is applied when
        // frameCount is 120, ahead of the next host.frame call. next is kept between frames, so no
        // entry is applied twice.
        for (; next < rec.entries.size() && rec.entries[next].frame <= Time::frameCount(); ++next) {
            const auto& e = rec.entries[next];
            if (e.isInput) InputInjector::Apply(e.input);
            else if (!e.command.is_null()) d.Handle(e.command);
            else dt = e.dt;
        }
        // The host can end the replay early by returning false; the hash is still taken and
        // compared with the recorded one.
        if (!host.frame(dt)) break;
    }
    const std::string hash = StateHash();
    std::printf("replayed frames: %ld\nstate hash: %s (recorded %s)\n", Time::frameCount(), hash.c_str(), rec.hash.c_str());
    if (hash != rec.hash) {
        // Prints the state this replay reached, since the recording holds only the hash and not
        // the text behind it.
        std::fprintf(stderr, "vornrun: the replay ended in another state than the recording\n%s", StateText().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Replay, script, autoplay and drive are tried in that order, and the first one set on the command
// line wins. A recording that cannot be opened ends the session with 2 before a mode runs; a
// failed mode gives 1.
int RunSession(const CommandLine& cmd, Runtime& rt, DriverHost host) {
    (void)rt;
    RegisterGameStatics();
    Driver d(host);
    if (!cmd.recordFile.empty()) {
        auto rec = std::make_unique<Recorder>();
        std::string error;
        // Set before Start attaches the observer, so the first recorded event already carries the
        // current frame.
        rec->SetFrame(Time::frameCount());
        if (!rec->Start(cmd.recordFile, Header(cmd), error)) {
            std::fprintf(stderr, "vornrun: %s\n", error.c_str());
            return 2;
        }
        // The driver owns the recorder from here on; the code after the modes reaches it through
        // d.recorder().
        d.SetRecorder(std::move(rec));
    }
    int code = 0;
    if (!cmd.replayFile.empty()) {
        code = Replay(cmd, d, host);
    } else if (!cmd.script.empty()) {
        std::string failure;
        const bool passed = RunScript(d, cmd.script, failure, cmd.trace ? &std::cout : nullptr);
        if (passed)
            std::printf("script passed: %s (%.2f simulated seconds)\n", cmd.script.c_str(), Time::timeAsDouble());
        else
            std::printf("script failed: %s\n", failure.c_str());
        code = passed ? 0 : 1;
    } else if (!cmd.autoplay.empty()) {
        Autoplay a(d);
        // The first character is skipped and the rest read as the mode number, so "m3" gives 3.
        // Digits must follow it, as std::stoi throws without them.
        const int mode = std::stoi(cmd.autoplay.substr(1));
        const Autoplay::Report r = a.PlayMode(mode, 900);
        std::printf("autoplay %s: %s\nsimulated seconds: %s\nwall seconds: %s\ncheckpoints reached: %d of %d\ndeaths: %d\n",
                    cmd.autoplay.c_str(), r.won ? "won" : ("not won: " + r.failure).c_str(),
                    FormatFixed(r.simulatedSeconds, 2).c_str(), FormatFixed(r.wallSeconds, 2).c_str(),
                    r.checkpointsReached, r.checkpoints, r.deaths);
        code = r.won ? 0 : 1;
    } else if (cmd.drive) {
        RunDriveLoop(d, std::cin, std::cout);
    } else {
        // Recording a plain run: headless for --seconds, in the window until it closes.
        const long frames = host.frameTime > 0 ? static_cast<long>(cmd.seconds / host.frameTime + 0.5) : 0;
        for (long i = 0; (cmd.headless ? i < frames : true) && !d.finished(); ++i) d.Step(1);
    }
    // Closes the recording after whichever mode ran. The hash and the final frame are taken before
    // Finish, as they make up the end line that a replay runs to and compares with.
    if (Recorder* r = d.recorder(); r && r->active()) {
        const std::string hash = StateHash();
        r->SetFrame(Time::frameCount());
        if (!r->Finish(hash)) {
            std::fprintf(stderr, "vornrun: the recording %s could not be written\n", cmd.recordFile.c_str());
            // A failed recording turns a successful run into 1 but does not hide an earlier
            // failure code.
            code = code ? code : 1;
        } else {
            // The drive loop uses standard output for its own stream, so the summary goes to
            // standard error there.
            std::fprintf(cmd.drive ? stderr : stdout, "recorded frames: %ld\nstate hash: %s\n", Time::frameCount(), hash.c_str());
        }
    }
    return code;
}

}  // namespace vorn
