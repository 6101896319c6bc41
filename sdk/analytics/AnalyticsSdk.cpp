/*
 * Keeps a process-wide record of analytics calls and writes each change a setter or a logged event
 * makes to a JSON-lines store as well. An event passes the collection switch and the name check,
 * gets its engine time, goes to the file and then joins the list that Events() shows. ReadStore()
 * works the other way, from the file alone, so what it returns does not depend on Reset().
 */
#include "sdk/analytics/AnalyticsSdk.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "sdk/common/JsonLines.h"

namespace vorn::sdk {
namespace {

struct AnalyticsState {
    bool collection = true;
    double sessionTimeout = 1800;
    std::map<std::string, std::string> userProperties;
    std::vector<AnalyticsEvent> events;
};
AnalyticsState& AnalyticsStore() {
    static AnalyticsState s;
    return s;
}

double EventClock() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->clock.unscaledTime : 0.0;
}

// Only the field matching the kind is written, under a key that names the kind: Double("x", 2.5)
// becomes {"name":"x","double":2.5}. ReadStore() picks the factory by that key, so a new kind
// needs a branch in both places.
nlohmann::json ToJson(const AnalyticsParameter& p) {
    nlohmann::json j = {{"name", p.name}};
    switch (p.kind) {
        case AnalyticsParameter::Kind::Integer:
            j["int"] = p.integer;
            break;
        case AnalyticsParameter::Kind::Double:
            j["double"] = p.number;
            break;
        case AnalyticsParameter::Kind::Text:
            j["text"] = p.text;
            break;
    }
    return j;
}

}  // namespace

// Each of the three factories fills just its own value field. The defaulted comparison looks at
// all fields, so a leftover in an unused one would make equal parameters differ.
AnalyticsParameter AnalyticsParameter::Integer(std::string name, int64_t value) {
    AnalyticsParameter p;
    p.name = std::move(name);
    p.kind = Kind::Integer;
    p.integer = value;
    return p;
}
AnalyticsParameter AnalyticsParameter::Double(std::string name, double value) {
    AnalyticsParameter p;
    p.name = std::move(name);
    p.kind = Kind::Double;
    p.number = value;
    return p;
}
AnalyticsParameter AnalyticsParameter::Text(std::string name, std::string value) {
    AnalyticsParameter p;
    p.name = std::move(name);
    p.kind = Kind::Text;
    p.text = std::move(value);
    return p;
}

// With duplicate names the first wins. The pointer leads into this event's own vector, so it is
// valid only while the event and its parameters stay unchanged.
const AnalyticsParameter* AnalyticsEvent::Find(const std::string& parameter) const {
    for (const auto& p : parameters)
        if (p.name == parameter) return &p;
    return nullptr;
}

void AnalyticsSdk::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void AnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    // Comes first, so an event logged while collection is off leaves neither a line, an entry nor
    // a warning.
    if (!AnalyticsStore().collection) return;
    if (name.empty()) {
        Log::Warning("analytics: an event without a name is dropped");
        return;
    }
    // The clock is read once, so the stored line and the entry in memory carry the same time.
    AnalyticsEvent e{name, parameters, EventClock()};
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : parameters) params.push_back(ToJson(p));
    AppendJsonLine(kStore, {{"type", "event"}, {"name", name}, {"params", params}, {"time", e.time}});
    AnalyticsStore().events.push_back(std::move(e));
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    AnalyticsStore().collection = enabled;
    AppendJsonLine(kStore, {{"type", "collection"}, {"enabled", enabled}});
}
bool AnalyticsSdk::IsAnalyticsCollectionEnabled() {
    return AnalyticsStore().collection;
}

// Not subject to the collection switch. Setting a name again replaces the value in memory but adds
// another line to the store.
void AnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
    AnalyticsStore().userProperties[name] = value;
    AppendJsonLine(kStore, {{"type", "user_property"}, {"name", name}, {"value", value}});
}
std::string AnalyticsSdk::UserProperty(const std::string& name) {
    auto it = AnalyticsStore().userProperties.find(name);
    return it == AnalyticsStore().userProperties.end() ? std::string() : it->second;
}

void AnalyticsSdk::SetSessionTimeoutDuration(double seconds) {
    AnalyticsStore().sessionTimeout = seconds;
    AppendJsonLine(kStore, {{"type", "session_timeout"}, {"seconds", seconds}});
}
double AnalyticsSdk::SessionTimeoutDuration() {
    return AnalyticsStore().sessionTimeout;
}

const std::vector<AnalyticsEvent>& AnalyticsSdk::Events() {
    return AnalyticsStore().events;
}

std::vector<AnalyticsEvent> AnalyticsSdk::ReadStore() {
    std::vector<AnalyticsEvent> out;
    for (const auto& j : ReadJsonLines(kStore)) {
        // The store mixes record types: property, switch and timeout lines are passed over, as is
        // an event without a text name.
        if (j.value("type", "") != "event" || !j.contains("name") || !j["name"].is_string()) continue;
        AnalyticsEvent e;
        e.name = j["name"].get<std::string>();
        e.time = j.value("time", 0.0);
        if (j.contains("params") && j["params"].is_array())
            for (const auto& p : j["params"]) {
                if (!p.is_object()) continue;
                const std::string n = p.value("name", "");
                // The keys are tried in the order int, double, text. A parameter with none of them
                // in the right type is left out, while its event stays.
                if (p.contains("int") && p["int"].is_number_integer())
                    e.parameters.push_back(AnalyticsParameter::Integer(n, p["int"].get<int64_t>()));
                else if (p.contains("double") && p["double"].is_number())
                    e.parameters.push_back(AnalyticsParameter::Double(n, p["double"].get<double>()));
                else if (p.contains("text") && p["text"].is_string())
                    e.parameters.push_back(AnalyticsParameter::Text(n, p["text"].get<std::string>()));
            }
        out.push_back(std::move(e));
    }
    return out;
}

void AnalyticsSdk::Reset() {
    AnalyticsStore() = AnalyticsState{};
}

}  // namespace vorn::sdk
