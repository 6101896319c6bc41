// IRemoteConfigService: the provider behind ServiceRemoteConfig. GetValue<T> reads one key as
// text, int, float or bool; a value that is missing or does not convert reads as the type's
// default (empty text, 0, false).
#pragma once

#include <string>
#include <type_traits>

#include "engine/coro/Task.h"

namespace vorn {

class IRemoteConfigService {
public:
    virtual ~IRemoteConfigService() = default;
    virtual void Initialize() = 0;
    virtual Task<void> FetchRemoteConfig() = 0;

    template <class T>
    T GetValue(const std::string& key) {
        if constexpr (std::is_same_v<T, std::string>)
            return GetText(key);
        else if constexpr (std::is_same_v<T, bool>)
            return GetBool(key);
        else if constexpr (std::is_same_v<T, int>)
            return GetInt(key);
        else if constexpr (std::is_same_v<T, float>)
            return GetFloat(key);
        else
            static_assert(!sizeof(T*), "remote values are read as std::string, int, float or bool");
    }

protected:
    virtual std::string GetText(const std::string& key) = 0;
    virtual int GetInt(const std::string& key) = 0;
    virtual float GetFloat(const std::string& key) = 0;
    virtual bool GetBool(const std::string& key) = 0;
};

}  // namespace vorn
