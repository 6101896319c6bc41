/*
 * Holds the out-of-line parts of an event: setting a value, writing a value as text, and handing
 * the event to ServiceLogEvent, which filters it and forwards it to the back end.
 */
#include "services/logevent/LogEventParameter.h"

#include "engine/text/Format.h"
#include "services/API.h"
#include "services/logevent/ServiceLogEvent.h"

namespace vorn {

std::string LogEventValueText(const LogEventValue& value) {
    struct Visitor {
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return FormatFloat(v); }
        std::string operator()(double v) const { return FormatFloat(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

LogEventParameter& LogEventParameter::AddParam(const std::string& key, LogEventValue value) {
    // A linear scan instead of a map keeps the order of first adding: a=1, b=2, a=3 ends as a=3,
    // b=2.
    for (auto& [k, v] : params_)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    params_.emplace_back(key, std::move(value));
    return *this;
}

void LogEventParameter::Log() const {
    // Without a ServiceLogEvent in the locator the event is dropped.
    if (auto* service = API::Get<ServiceLogEvent>()) service->Log(*this);
}

}  // namespace vorn
