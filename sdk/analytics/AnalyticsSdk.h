// Local stand-in of the analytics SDK: events with typed parameters, a collection switch,
// user properties and a session timeout. Every accepted call is kept in memory for tests and
// appended to the store <data>/sdk/analytics.jsonl, one JSON object per line:
//   {"type":"event","name":"start_mode","params":[{"name":"mode","text":"M0"}],"time":1.5}
//   {"type":"user_property","name":"sign_up_method","value":"Google"}
//   {"type":"collection","enabled":true}   {"type":"session_timeout","seconds":1800}
// Parameter kinds are written as the key: "int" (64-bit), "double" or "text".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorn::sdk {

struct AnalyticsParameter {
    enum class Kind { Integer, Double, Text };
    std::string name;
    Kind kind = Kind::Text;
    int64_t integer = 0;
    double number = 0;
    std::string text;

    static AnalyticsParameter Integer(std::string name, int64_t value);
    static AnalyticsParameter Double(std::string name, double value);
    static AnalyticsParameter Text(std::string name, std::string value);
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    double time = 0;  // unscaled engine time when logged (0 without a runtime)

    // The parameter of that name, or null.
    const AnalyticsParameter* Find(const std::string& parameter) const;
};

class AnalyticsSdk {
public:
    static constexpr const char* kStore = "analytics";

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
    // On by default; while off, events are dropped.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();
    static void SetUserProperty(const std::string& name, const std::string& value);
    // Empty when never set.
    static std::string UserProperty(const std::string& name);
    // Idle seconds after which a new session starts.
    static void SetSessionTimeoutDuration(double seconds);
    static double SessionTimeoutDuration();

    // Events accepted since the last Reset, in order.
    static const std::vector<AnalyticsEvent>& Events();
    // Events of the store file, in order (parameters and times as written).
    static std::vector<AnalyticsEvent> ReadStore();
    // Forgets the events, properties and switches of this process (not the store file).
    static void Reset();
};

}  // namespace vorn::sdk
