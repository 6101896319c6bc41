/*
 * Writes a run to a file of JSON lines and reads it back. Recorder stamps its lines with the frame
 * last given to SetFrame; input events reach it through the injector's observer, commands and
 * frame lengths through direct calls. Recording::Load checks the lines in file order and fills the
 * entries. StateText lists positions and saved profiles, and StateHash condenses that text so the
 * end of a replay can be compared with the end of the recorded run.
 */
#include "app/driver/Recording.h"

#include <fstream>

#include "engine/core/Core.h"
#include "engine/text/Format.h"
#include "framework/data/JsonRecord.h"
#include "game/flow/DataManager.h"

namespace vorn {
namespace {

// These names are the file format in both directions: InputEventFromJson finds a kind by comparing
// against them, so renaming one makes existing recordings unreadable.
const char* KindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Key: return "Key";
        case InputEvent::Kind::MouseMove: return "MouseMove";
        case InputEvent::Kind::MouseScroll: return "MouseScroll";
        case InputEvent::Kind::MousePresent: return "MousePresent";
        case InputEvent::Kind::Touch: return "Touch";
        case InputEvent::Kind::PadConnected: return "PadConnected";
        case InputEvent::Kind::PadAxis: return "PadAxis";
        case InputEvent::Kind::PadButton: return "PadButton";
        case InputEvent::Kind::ReleaseAll: return "ReleaseAll";
    }
    return "?";
}

const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// Mixes in one byte at a time, so order matters, and the multiplication wraps at 64 bits. Changing
// either constant changes the hash of the same state, and existing recordings would no longer
// match.
uint64_t Fnv(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

// Writes just the fields the kind uses; InputEventFromJson fills the others with defaults.
Json InputEventToJson(const InputEvent& e) {
    Json j{{"kind", KindName(e.kind)}};
    switch (e.kind) {
        case InputEvent::Kind::Key:
        case InputEvent::Kind::PadButton:
            j["code"] = e.code;
            j["down"] = e.down;
            break;
        case InputEvent::Kind::MousePresent:
        case InputEvent::Kind::PadConnected: j["down"] = e.down; break;
        case InputEvent::Kind::MouseMove:
        case InputEvent::Kind::MouseScroll:
            j["x"] = e.position.x;
            j["y"] = e.position.y;
            break;
        case InputEvent::Kind::Touch:
            j["contact"] = e.contact;
            j["phase"] = PhaseName(e.phase);
            j["x"] = e.position.x;
            j["y"] = e.position.y;
            break;
        case InputEvent::Kind::PadAxis:
            j["code"] = e.code;
            j["value"] = e.value;
            break;
        case InputEvent::Kind::ReleaseAll: break;
    }
    return j;
}

bool InputEventFromJson(const Json& j, InputEvent& out) {
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) return false;
    const std::string kind = j["kind"];
    bool known = false;
    // Relies on ReleaseAll being the highest kind: one numbered above it would not be found here.
    for (int k = 0; k <= static_cast<int>(InputEvent::Kind::ReleaseAll); ++k)
        if (kind == KindName(static_cast<InputEvent::Kind>(k))) {
            out.kind = static_cast<InputEvent::Kind>(k);
            known = true;
        }
    if (!known) return false;
    out.code = j.value("code", 0);
    out.down = j.value("down", false);
    out.contact = j.value("contact", 0L);
    out.position = Vector2(j.value("x", 0.0f), j.value("y", 0.0f));
    out.value = j.value("value", 0.0f);
    const std::string phase = j.value("phase", "Began");
    // A missing phase reads as Began, while an unknown name is no error and leaves out.phase as
    // the caller had it.
    for (int p = 0; p <= static_cast<int>(TouchPhase::Canceled); ++p)
        if (phase == PhaseName(static_cast<TouchPhase>(p))) out.phase = static_cast<TouchPhase>(p);
    return true;
}

std::string StateText() {
    std::string text;
    Runtime* rt = Runtime::TryCurrent();
    if (rt) {
        for (const auto& go : rt->allObjects()) {
            // Templates, inactive objects and objects waiting to be destroyed are left out of the
            // compared state.
            if (!go || go->isTemplate() || !go->activeInHierarchy() || go->IsDestroyRequested()) continue;
            for (const auto& c : go->components()) {
                if (!c) continue;
                const std::string& t = c->type().name;
                if (t != "ControllerPlayer" && t != "AIBot" && t != "AIEnemy") continue;
                const Vector3 p = go->transform()->position();
                // Three decimals set how fine the comparison is: 1.2341 and 1.2342 both give 1.234
                // and count as the same place. Lines follow the order of allObjects, so another
                // order of the same objects changes the hash too.
                text += t + " " + go->name() + " " + FormatFixed(p.x, 3) + " " + FormatFixed(p.y, 3) + " " +
                        FormatFixed(p.z, 3) + "\n";
            }
        }
    }
    if (auto* g = DataManager::GamePlayUtility()) text += JsonRecord::Write(g->Profile, g->key) + "\n";
    if (auto* c = DataManager::CoinUtility()) text += JsonRecord::Write(c->Profile, c->key) + "\n";
    if (auto* s = DataManager::ShopUtility()) text += JsonRecord::Write(s->Profile, s->key) + "\n";
    return text;
}

std::string StateHash() {
    // Sixteen hex digits, padded with zeros, and the closing null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(Fnv(StateText())));
    return buf;
}

bool Recording::Load(const std::string& file, Recording& out, std::string& error) {
    std::ifstream in(file);
    if (!in) return error = "cannot read the recording " + file, false;
    std::string line;
    long n = 0;
    // Starts from an empty recording. After a failure out holds what was read before the bad line,
    // so use it only when the result is true.
    out = Recording{};
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        // The last argument turns exceptions off; a malformed line comes back as a discarded value
        // and is reported with its file and line number.
        Json j = Json::parse(line, nullptr, false);
        const std::string where = file + ":" + std::to_string(n) + ": ";
        if (j.is_discarded() || !j.is_object()) return error = where + "not a JSON object", false;
        // The header has to be on the first physical line, because n counts blank lines as well.
        if (n == 1) {
            if (!j.contains("recording")) return error = where + "not a recording (no header)", false;
            out.header = j;
            continue;
        }
        if (j.contains("end")) {
            out.endFrame = j.value("end", -1L);
            out.hash = j.value("hash", "");
            continue;
        }
        Entry e;
        if (!j.contains("f") || !j["f"].is_number_integer()) return error = where + "an entry needs its frame \"f\"", false;
        e.frame = j["f"];
        if (j.contains("in")) {
            e.isInput = true;
            if (!InputEventFromJson(j["in"], e.input)) return error = where + "unknown input event", false;
        } else if (j.contains("cmd")) {
            e.command = j["cmd"];
        } else if (j.contains("dt") && j["dt"].is_number()) {
            e.dt = j["dt"];
        } else {
            return error = where + "unknown entry", false;
        }
        // Equal frames are allowed, since several events can come before one frame. Replay depends
        // on this order, as it moves through the entries with one index that never goes back.
        if (!out.entries.empty() && e.frame < out.entries.back().frame)
            return error = where + "frames go backwards", false;
        out.entries.push_back(std::move(e));
    }
    if (out.header.is_null()) return error = file + ": empty recording", false;
    if (out.endFrame < 0) return error = file + ": the recording has no end line (the run did not finish)", false;
    return true;
}

namespace {
Recorder* g_active = nullptr;
}

Recorder* Recorder::Active() { return g_active; }

Recorder::~Recorder() {
    // Clears the pointer only if it is still this recorder, so a later one that has taken over
    // stays active.
    if (g_active == this) g_active = nullptr;
    // A recorder destroyed without Finish closes its file with no end line, and Load then rejects
    // that file as an unfinished run.
    if (out_) InputInjector::SetObserver(nullptr);
    if (out_) std::fclose(out_);
}

bool Recorder::Start(const std::string& file, Json header, std::string& error) {
    out_ = std::fopen(file.c_str(), "w");
    if (!out_) return error = "cannot write the recording " + file, false;
    // Load recognises a header by this key, so it is set whatever the caller passed in.
    header["recording"] = 1;
    Write(header);
    g_active = this;
    // The callback holds this, so the recorder must stay at its address until Finish or the
    // destructor removes the observer. frame_ is read when an event arrives, not when the observer
    // is set.
    InputInjector::SetObserver([this](const InputEvent& e) { Write({{"f", frame_}, {"in", InputEventToJson(e)}}); });
    return true;
}

void Recorder::FrameLength(double dt) { Write({{"f", frame_}, {"dt", dt}}); }

void Recorder::Command(const Json& command) { Write({{"f", frame_}, {"cmd", command}}); }

void Recorder::Write(const Json& line) {
    if (!out_) return;
    const std::string text = line.dump() + "\n";
    // A short write is only remembered here; Finish reports it once the file is closed.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) failed_ = true;
}

bool Recorder::Finish(const std::string& hash) {
    if (g_active == this) g_active = nullptr;
    // The observer goes before the end line is written, so no event can land after it.
    InputInjector::SetObserver(nullptr);
    if (!out_) return false;
    Write({{"end", frame_}, {"hash", hash}});
    // fclose comes first in the test so the file is closed even after a failed write. It also
    // flushes buffered text, so its own result can reveal a write error.
    const bool ok = std::fclose(out_) == 0 && !failed_;
    out_ = nullptr;
    return ok;
}

}  // namespace vorn
