// LogEventParameter: one analytics event, a name and named values in the order first added.
//   LogEventParameter::Create("level_up").AddParam("level", 3).AddParam("mode", "M0").Log();
// Values keep their kind: a 32-bit integer is sent as an integer parameter, float and double
// as floating-point parameters, everything else (64-bit integers, bools, text) as its text.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn {

using LogEventValue = std::variant<int32_t, int64_t, float, double, bool, std::string>;
using LogEventParams = std::vector<std::pair<std::string, LogEventValue>>;

// The text a value is sent as when it is not a number parameter ("True"/"False" for bools).
std::string LogEventValueText(const LogEventValue& value);

class LogEventParameter {
public:
    explicit LogEventParameter(std::string name) : name_(std::move(name)) {}
    static LogEventParameter Create(std::string name) { return LogEventParameter(std::move(name)); }

    const std::string& Name() const { return name_; }
    const LogEventParams& Params() const { return params_; }
    void SetParams(LogEventParams params) { params_ = std::move(params); }

    // Sets key to value (a later value of the same key replaces the earlier one in place).
    LogEventParameter& AddParam(const std::string& key, LogEventValue value);
    template <class V>
    requires(!std::same_as<std::remove_cvref_t<V>, LogEventValue>)
        LogEventParameter& AddParam(const std::string& key, V&& value) {
        return AddParam(key, ToValue(std::forward<V>(value)));
    }

    // Sends through the analytics service of the locator.
    void Log() const;

private:
    template <class V>
    static LogEventValue ToValue(V&& v) {
        using D = std::remove_cvref_t<V>;
        if constexpr (std::is_convertible_v<V, std::string_view>)
            return LogEventValue(std::string(std::string_view(v)));
        else if constexpr (std::same_as<D, bool>)
            return LogEventValue(v);
        else if constexpr (std::is_integral_v<D> && std::is_signed_v<D> && sizeof(D) <= 4)
            return LogEventValue(static_cast<int32_t>(v));
        else if constexpr (std::is_integral_v<D>)
            return LogEventValue(static_cast<int64_t>(v));
        else if constexpr (std::same_as<D, float>)
            return LogEventValue(v);
        else if constexpr (std::is_floating_point_v<D>)
            return LogEventValue(static_cast<double>(v));
        else
            static_assert(!sizeof(D*), "event values are numbers, bools or text");
    }

    std::string name_;
    LogEventParams params_;
};

}  // namespace vorn
