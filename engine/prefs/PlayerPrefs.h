// PlayerPrefs: the key-value settings store (int, float and string values under text keys).
//
// Every key lives in an in-memory map; reads never touch the disk. Writes are staged and
// reach the database file only when Save() runs, all of them in one transaction, so a crash
// loses at most the changes made since the last Save and never leaves a half-written file.
// The application calls Save() when it pauses, loses focus or quits; Close() saves too.
//
//   PlayerPrefs::Open(dataDir + "/prefs.db");
//   PlayerPrefs::SetInt("coins", 10);
//   int coins = PlayerPrefs::GetInt("coins");     // 10, even before Save
//   PlayerPrefs::Save();                          // durable from here on
//
// Without Open the store is memory-only (tests, tools) and Save is a successful no-op. After a
// failed Open it is memory-only too, but Save and Close report false: nothing reaches a file.
// A value read with another type than it was stored with gives the default; a set replaces
// the stored type. Strings are byte strings (UTF-8 text by convention) and round-trip exactly,
// embedded NUL bytes included. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace vorn {

class PlayerPrefs {
public:
    // Opens (or creates) the database and reads every key into memory. A file that is not a
    // usable database is renamed to <path>.corrupt-<timestamp> and the store starts empty.
    // Returns false (one error logged) if the file cannot be used at all; the store then stays
    // memory-only and Save() returns false until the next Open.
    // Opening while open closes (and saves) the current file first. Changes staged while
    // memory-only are dropped with a warning: the file's content is the truth.
    static bool Open(const std::string& dbPath);
    // Saves, then closes the file. The store is memory-only and empty afterwards. False when
    // changes were lost (a failed save, or an Open that had failed).
    static bool Close();
    static bool IsOpen();

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    // Empty when the key is absent or holds another type.
    static std::optional<int> TryGetInt(const std::string& key);
    static std::optional<float> TryGetFloat(const std::string& key);
    static std::optional<std::string> TryGetString(const std::string& key);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Commits every staged change in one transaction and syncs it to disk. On failure the
    // changes stay staged (and in memory) for the next attempt, and an error is logged. A file
    // locked by another process fails at once rather than stalling the main thread.
    static bool Save();
    // Whether changes are waiting for Save.
    static bool HasUnsavedChanges();

    // Tests only: drops the connection without committing, as a crash would (the WAL file is
    // left as it is), and empties the memory store.
    static void AbandonForTest();
};

}  // namespace vorn
