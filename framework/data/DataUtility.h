// DataUtility<T>: owns one saved record in memory and writes it back as JSON whenever the
// application loses focus, is paused or quits. There is no save at the moment data changes:
// while the game runs, `Profile` is the truth and is read and changed in place.
//
//   class UtilityRate : public DataUtility<ProfileRate> { public: using DataUtility::DataUtility; };
//   UtilityRate rate("rate_data");            // loads at once
//   rate.Profile.NumberShowRate++;            // saved at the next focus loss, pause or quit
//
// The JSON text is only staged in PlayerPrefs; the engine commits the store after every
// focus-loss, pause and quit listener has run. A utility unsubscribes when destroyed.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "framework/core/TickUpdateManager.h"
#include "framework/data/IData.h"
#include "framework/data/JsonRecord.h"
#include "framework/data/PlayerPrefsData.h"

namespace vorn {

template <class T>
class DataUtility {
public:
    // Stores the key, then runs Init: the record is loaded and the utility listens from here on.
    explicit DataUtility(std::string key) : key(std::move(key)) { DataUtility::Init(); }
    virtual ~DataUtility() { Unsubscribe(); }
    DataUtility(const DataUtility&) = delete;
    DataUtility& operator=(const DataUtility&) = delete;

    T Profile{};
    std::unique_ptr<IData<T>> typeData;
    std::string key;

    // A constructor runs only this class's Init; a derived utility with its own Init uses the
    // deferred constructor below and calls Init itself.
    virtual void Init() {
        Unsubscribe();
        typeData = std::make_unique<PlayerPrefsData<T>>(key);
        LoadData();
        focus_ = Application::focusChanged().Subscribe([this](bool f) { Application_focusChanged(f); });
        pauseId_ = TickUpdateManager::OnPause().AddListener([this](bool p) { Application_pauseChanged(p); });
        quit_ = Application::quitting().Subscribe([this] { Application_quitting(); });
    }

    void LoadData() { Profile = typeData->LoadData(); }
    void Save() { typeData->Save(JsonRecord::Write(Profile, key)); }

    void Application_focusChanged(bool isFocus) {
        if (!isFocus) Save();
    }
    void Application_pauseChanged(bool isPause) {
        if (isPause) Save();
    }
    void Application_quitting() {
        Log::Info("Save");
        Save();
    }

protected:
    struct DeferInit {};
    DataUtility(std::string key, DeferInit) : key(std::move(key)) {}

private:
    void Unsubscribe() {
        focus_.Reset();
        quit_.Reset();
        if (pauseId_ != 0) TickUpdateManager::OnPause().RemoveListener(std::exchange(pauseId_, 0));
    }

    Subscription focus_;
    int pauseId_ = 0;
    Subscription quit_;
};

}  // namespace vorn
