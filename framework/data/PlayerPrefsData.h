// PlayerPrefsData<T>: a record kept as JSON text under one PlayerPrefs key.
//
//   PlayerPrefsData<ProfileRate> store("rate_data");
//   ProfileRate r = store.LoadData();        // defaults when nothing usable is stored
//   store.Save(JsonRecord::Write(r));        // staged; the store commits on pause / quit
//
// Nothing stored is ever dropped unseen: a text that is not a JSON object, a value of another
// type under the key, or a record with members that had to fall back to their defaults, is
// first copied to a backup key (key + ".corrupt", then ".corrupt.2", ...) with a warning, so
// the next save, which writes the mended record, does not overwrite the only copy.
#pragma once

#include <optional>
#include <string>

#include "framework/data/IData.h"
#include "framework/data/JsonRecord.h"

namespace vorn {

namespace detail {
// The text under `key`; empty when absent or empty. A value of another type is kept aside.
std::optional<std::string> ReadRecordText(const std::string& key);
// Copies `text` to a free backup key of `key` and logs why; returns the backup key.
std::string KeepAside(const std::string& key, const std::string& text, const std::string& why);
}  // namespace detail

template <class T>
class PlayerPrefsData : public IData<T> {
public:
    explicit PlayerPrefsData(std::string key) : key(std::move(key)) {}

    T LoadData() override {
        T record{};
        const std::optional<std::string> text = detail::ReadRecordText(key);
        if (!text) return record;
        T loaded{};
        const JsonRecord::ReadResult r = JsonRecord::Read(*text, loaded, key);
        if (!r.parsed) {
            detail::KeepAside(key, *text, "unreadable (" + r.error + "); starting from the defaults");
            return record;
        }
        if (r.warnings > 0)
            detail::KeepAside(key, *text, std::to_string(r.warnings) + " member(s) kept their defaults");
        return loaded;
    }

    void Save(const std::string& data) override;

    std::string key;
};

namespace detail {
void StoreRecordText(const std::string& key, const std::string& data);
}

template <class T>
void PlayerPrefsData<T>::Save(const std::string& data) {
    detail::StoreRecordText(key, data);
}

}  // namespace vorn
