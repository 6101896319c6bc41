// API: the service locator. Creates the four framework services once, initialises them in a
// fixed order and hands them out by type.
//   API::Init();                                     // start-up hook after the first scene
//   if (auto* ads = API::Get<ServiceAds>()) ads->ShowBanner();
//   const nlohmann::json* info = API::Info();         // build information, null when missing
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/coro/Routine.h"
#include "framework/core/IService.h"

namespace vorn {

class API {
public:
    // Once: classic locale, the services (tracking, remote configuration, analytics events,
    // ads), a block of the main thread, then Initialize on each in that order.
    static void Init();
    static bool isInitialized();

    // Appends the service unless that very object is registered already.
    template <class T>
    static void AddService(std::shared_ptr<T> service) {
        AddServiceObject(std::static_pointer_cast<IService>(std::move(service)));
    }
    // The first registered service that is a T, or null.
    template <class T>
    static T* Get() {
        for (const auto& s : services())
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    static const std::vector<std::shared_ptr<IService>>& services();

    // The build information (resource "Android_Info", a JSON object), loaded on first use.
    // Null while it is missing or not a JSON object; that is logged on every such use.
    static const nlohmann::json* Info();
    // Replaces the build information unless the value is null.
    static void SetInfo(const nlohmann::json& info);

    // Runs a routine on the tick scheduler's object, for framework code without an object.
    static CoroutineHandle RunRoutine(Routine routine);

    // How long Init blocks the main thread (0.25 s; tests set 0).
    static void SetInitBlockSeconds(double seconds);
    static double InitBlockSeconds();

    // Disposes the services and forgets them, the build information and the static state of
    // the remote configuration, analytics and tracking services (for tests and shutdown).
    static void Reset();

private:
    static void AddServiceObject(std::shared_ptr<IService> service);
};

}  // namespace vorn
