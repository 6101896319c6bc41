/*
 * Keeps typed preferences in one process-wide in-memory store and mirrors them to a SQLite table.
 * Setters and deletes change the map and stage the affected keys; Save replays the staged work in
 * one transaction and clears it only after the commit succeeds. Open loads the whole table into
 * the map, moving a damaged or foreign file aside and trying once more. The connection handle and
 * the failed path together tell three states apart: open, never opened, and failed to open. There
 * is no locking, so calls must come from one thread.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <sqlite3.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/core/Log.h"

namespace vorn {

namespace {

// Type codes in the kv.t column. They are part of the file format: never renumber.
enum TypeCode : int { kInt = 1, kFloat = 2, kString = 3 };

using Value = std::variant<int, float, std::string>;

// Opening and closing wait this long for another process's write to end; a save in between
// does not wait at all (it runs on the main thread) and leaves its changes for the next one.
constexpr int kBusyTimeoutMs = 2000;

// State shared by the functions here. A null db means memory-only; a non-empty failedPath then
// marks that an Open failed, which makes Save and Close report false.
struct Store {
    std::unordered_map<std::string, Value> values;
    // Staged since the last successful Save. A key is in at most one of dirty and deleted.
    std::unordered_set<std::string> dirty;
    // Keys to remove from the table at the next commit, including keys that were never in it;
    // deleting an absent row does no harm.
    std::unordered_set<std::string> deleted;
    // Empties the table before the staged upserts run. While it is set, single deletes need no
    // staging of their own.
    bool deleteAll = false;

    sqlite3* db = nullptr;
    std::string path;
    // The file asked for when Open failed: nothing can be saved until the next Open.
    std::string failedPath;
    // The three statements are prepared once by TryOpen and reused by each Commit. They belong to
    // db and are finalized before it closes.
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
};

// Built on first use, so a call during another file's static initialization still finds a
// constructed store.
Store& S() {
    static Store store;
    return store;
}

void ClearStaged(Store& s) {
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = false;
}

// Removing the key from deleted keeps the two sets disjoint. deleteAll stays set, since Commit
// empties the table before it writes the dirty keys.
void Put(const std::string& key, Value value) {
    Store& s = S();
    s.values.insert_or_assign(key, std::move(value));
    s.deleted.erase(key);
    s.dirty.insert(key);
}

std::string SqliteMessage(sqlite3* db, int rc) {
    std::string msg = sqlite3_errstr(rc);
    // The connection's own text only when it holds a failure (a verdict we raise ourselves
    // would otherwise read "... (not an error)").
    if (db && sqlite3_errcode(db) != SQLITE_OK) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && msg != detail) msg += std::string(" (") + detail + ")";
    }
    return msg;
}

// Can run twice, as it does in Close: finalizing a null pointer is a no-op, and the pointers are
// nulled here.
void FinalizeStatements(Store& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    sqlite3_finalize(s.removeAll);
    s.upsert = s.remove = s.removeAll = nullptr;
}

void CloseConnection(Store& s) {
    FinalizeStatements(s);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.path.clear();
}

// Outcome of one attempt to open the file.
enum class OpenResult { Ok, NotADatabase, Failed };

struct Attempt {
    OpenResult result = OpenResult::Ok;
    std::string message;
};

// A file that holds something other than our store is moved aside; any other failure
// (permissions, missing folder, locked by another process) leaves the file alone.
OpenResult Classify(int rc, bool schemaStep) {
    // The low byte of an extended SQLite code is its primary code: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return OpenResult::NotADatabase;
    // During the schema steps a generic error means that the tables do not fit. An existing kv
    // table without a v column, for instance, gets past CREATE TABLE IF NOT EXISTS and then fails
    // when the SELECT is prepared.
    if (schemaStep && primary == SQLITE_ERROR) return OpenResult::NotADatabase;
    return OpenResult::Failed;
}

// Accepts a row only when the storage class of v fits the type code in t. The key is filled in
// even on failure, so the caller can name it in its warning; value is then left as it was.
bool ReadRow(sqlite3_stmt* row, std::string& key, Value& value) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    key.assign(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    const sqlite3_int64 type = sqlite3_column_int64(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    switch (type) {
        case kInt: {
            if (storage != SQLITE_INTEGER) return false;
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            // SQLite integers have 64 bits. A value such as 3000000000 is rejected rather than
            // wrapped into an int.
            if (v < INT_MIN || v > INT_MAX) return false;
            value = static_cast<int>(v);
            return true;
        }
        case kFloat:
            if (storage == SQLITE_FLOAT) {
                value = static_cast<float>(sqlite3_column_double(row, 2));
                return true;
            }
            // NaN cannot be a REAL in SQLite (it becomes NULL), so it is kept as its bits.
            if (storage == SQLITE_BLOB && sqlite3_column_bytes(row, 2) == 4) {
                uint32_t bits;
                std::memcpy(&bits, sqlite3_column_blob(row, 2), 4);
                value = std::bit_cast<float>(bits);
                return true;
            }
            return false;
        case kString: {
            if (storage != SQLITE_BLOB && storage != SQLITE_TEXT) return false;
            const void* data = sqlite3_column_blob(row, 2);
            const int size = sqlite3_column_bytes(row, 2);
            // SQLite returns a null pointer for a zero-length blob, so an empty string has to be
            // rebuilt from "".
            value = std::string(data ? static_cast<const char*>(data) : "", static_cast<size_t>(size));
            return true;
        }
        default:
            return false;
    }
}

// Expects no open connection and an empty value map. On Ok the connection, path and statements are
// set and the map is filled; on any failure the connection is closed again and the map is empty,
// which leaves the store memory-only.
Attempt TryOpen(const std::string& path, Store& s) {
    Attempt out;
    auto fail = [&](int rc, bool schemaStep, const char* step) {
        out.result = Classify(rc, schemaStep);
        // The message has to be built before CloseConnection, because the detailed text belongs to
        // the connection.
        out.message = std::string(step) + ": " + SqliteMessage(s.db, rc);
        CloseConnection(s);
        return out;
    };

    int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails. It carries the error text and
    // still has to be closed, and fail does both.
    if (rc != SQLITE_OK) return fail(rc, false, "open");
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);

    // WAL is remembered by the file; synchronous is per connection and must be set every time.
    rc = sqlite3_exec(s.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // SQLite does not read the file on open, so one that is not a database typically shows up only
    // here, as SQLITE_NOTADB.
    if (rc != SQLITE_OK) return fail(rc, false, "journal mode");
    rc = sqlite3_exec(s.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false, "synchronous");

    {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            verdict = text ? text : "";
        }
        sqlite3_finalize(check);
        // quick_check reports damage as a row of text, not as an error code. A step without a row
        // is therefore a real failure, and a row other than "ok" is turned into SQLITE_CORRUPT so
        // that the file gets moved aside.
        if (rc != SQLITE_ROW) return fail(rc, false, "integrity check");
        if (verdict != "ok") return fail(SQLITE_CORRUPT, false, ("integrity check: " + verdict).c_str());
    }

    rc =
        sqlite3_exec(s.db,
                     "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, t INTEGER NOT NULL, v BLOB) "
                     "WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, true, "create table");

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(s.db, "SELECT k, t, v FROM kv", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc, true, "read keys");
    std::string key;
    Value value;
    int skipped = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        if (ReadRow(select, key, value)) {
            // The moved-from value can be reused, since ReadRow assigns a whole new value before
            // it returns true.
            s.values.insert_or_assign(key, std::move(value));
        } else {
            // Left in the file untouched; a later set of the key replaces it.
            Log::Warning("PlayerPrefs: " + path + ": skipping key \"" + key + "\" with an unreadable value");
            ++skipped;
        }
    }
    sqlite3_finalize(select);
    // The loop ends on any code other than a row, and only SQLITE_DONE means that the whole table
    // was read. Rows loaded before an error are dropped so that a partial set is not taken for the
    // file's content.
    if (rc != SQLITE_DONE) {
        s.values.clear();
        return fail(rc, true, "read keys");
    }

    // A conflict replaces t together with v, so a key that changes from int to string does not
    // keep its old type code.
    const char* upsertSql =
        "INSERT INTO kv(k, t, v) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(k) DO UPDATE SET t=excluded.t, v=excluded.v";
    rc = sqlite3_prepare_v2(s.db, upsertSql, -1, &s.upsert, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(s.db, "DELETE FROM kv WHERE k=?1", -1, &s.remove, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(s.db, "DELETE FROM kv", -1, &s.removeAll, nullptr);
    if (rc != SQLITE_OK) {
        s.values.clear();
        return fail(rc, true, "prepare statements");
    }
    s.path = path;
    // From here a lock held by another process makes BEGIN IMMEDIATE fail at once. Close raises
    // the timeout again for its last save.
    sqlite3_busy_timeout(s.db, 0);
    return out;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames the damaged file (and its WAL) out of the way so nothing ever overwrites it.
bool MoveAside(const std::string& path, std::string& movedTo) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string base = path + ".corrupt-" + Timestamp();
    movedTo = base;
    // Timestamps have one-second resolution, so a second file moved within the same second gets
    // the suffix -2, the next one -3.
    for (int n = 2; fs::exists(movedTo, ec); ++n) movedTo = base + "-" + std::to_string(n);
    fs::rename(path, movedTo, ec);
    if (ec) {
        Log::Error("PlayerPrefs: cannot move " + path + " aside: " + ec.message());
        return false;
    }
    // SQLite finds a WAL by the database's name plus "-wal". Renaming both the same way keeps
    // committed pages with the old file and away from the new one created at this path.
    if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", movedTo + "-wal", ec);
    // The shared-memory index is rebuilt from the WAL; a stale one must not survive.
    fs::remove(path + "-shm", ec);
    return true;
}

// Runs a statement that returns no rows, so SQLITE_DONE is the only success. It is reset and
// unbound on both paths, which leaves it ready for the next key and drops pointers into the
// caller's strings.
bool Step(sqlite3* db, sqlite3_stmt* stmt, std::string& error) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    error = SqliteMessage(db, rc);
    return false;
}

bool WriteValue(Store& s, const std::string& key, const Value& value, std::string& error) {
    sqlite3_stmt* st = s.upsert;
    // SQLITE_STATIC makes no copy. That holds because key and value outlive the Step call below,
    // which clears the bindings.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(st, 2, kInt);
        sqlite3_bind_int64(st, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(st, 2, kFloat);
        if (std::isnan(*f)) {
            const uint32_t bits = std::bit_cast<uint32_t>(*f);
            // bits goes out of scope before Step runs, so SQLite has to take its own copy.
            sqlite3_bind_blob(st, 3, &bits, 4, SQLITE_TRANSIENT);
        } else {
            // Each float is exactly representable as a double, so narrowing it again in ReadRow
            // gives back the same number.
            sqlite3_bind_double(st, 3, static_cast<double>(*f));
        }
    } else {
        const std::string& str = std::get<std::string>(value);
        sqlite3_bind_int(st, 2, kString);
        // A non-null pointer keeps an empty string an empty BLOB rather than NULL.
        sqlite3_bind_blob(st, 3, str.empty() ? "" : str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    return Step(s.db, st, error);
}

bool Commit(Store& s, std::string& error) {
    // Takes the write lock up front, so a file locked by another writer fails here before any
    // change is made.
    int rc = sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = "begin: " + SqliteMessage(s.db, rc);
        return false;
    }
    bool ok = true;
    // The wipe has to come before the upserts. After DeleteAll and then SetInt("coins", 10), the
    // table is emptied first and coins is written into it; the other order would lose the new
    // value.
    if (s.deleteAll) ok = Step(s.db, s.removeAll, error);
    for (auto it = s.deleted.begin(); ok && it != s.deleted.end(); ++it) {
        sqlite3_bind_text(s.remove, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
        ok = Step(s.db, s.remove, error);
    }
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) {
        const auto found = s.values.find(*it);
        if (found != s.values.end()) ok = WriteValue(s, *it, found->second, error);
    }
    if (ok) {
        rc = sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        error = "commit: " + SqliteMessage(s.db, rc);
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
    // staged sets are not touched here, so a later Save can repeat the work.
    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// The stored type must match exactly and nothing is converted: after SetInt("volume", 1),
// GetFloat("volume", 0.5f) returns 0.5.
template <class T>
std::optional<T> Lookup(const std::string& key) {
    const Store& s = S();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

}  // namespace

bool PlayerPrefs::Open(const std::string& dbPath) {
    Store& s = S();
    if (s.db) Close();
    // Close has already emptied the staged sets of an open file, so this concerns only changes
    // made while no file was open.
    if (HasUnsavedChanges()) {
        Log::Warning("PlayerPrefs: dropping " + std::to_string(s.dirty.size() + s.deleted.size()) +
                     " unsaved memory-only change(s) on opening " + dbPath);
    }
    s.values.clear();
    ClearStaged(s);
    s.failedPath.clear();

    Attempt attempt = TryOpen(dbPath, s);
    if (attempt.result == OpenResult::NotADatabase) {
        std::string movedTo;
        if (!MoveAside(dbPath, movedTo)) {
            Log::Error("PlayerPrefs: " + dbPath + " is not a usable store (" + attempt.message +
                       "); keeping preferences in memory only, nothing will be saved");
            s.failedPath = dbPath;
            return false;
        }
        Log::Error("PlayerPrefs: " + dbPath + " is not a usable store (" + attempt.message +
                   "); moved it to " + movedTo + " and starting empty");
        // The path is free now, so SQLite creates a new database there. This attempt can fail too,
        // and the check below covers both attempts.
        attempt = TryOpen(dbPath, s);
    }
    if (attempt.result != OpenResult::Ok) {
        Log::Error("PlayerPrefs: cannot open " + dbPath + " (" + attempt.message +
                   "); keeping preferences in memory only, nothing will be saved");
        s.failedPath = dbPath;
        return false;
    }
    return true;
}

bool PlayerPrefs::Close() {
    Store& s = S();
    if (!s.db) {
        // Clearing failedPath means that the failure is reported by one Close only; a second call
        // returns true.
        const bool failed = !s.failedPath.empty();  // already reported by Open
        s.failedPath.clear();
        s.values.clear();
        ClearStaged(s);
        return !failed;
    }
    // The last chance to save: worth waiting for another process's write to end.
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
    const bool saved = Save();
    // The message needs the path and the staged counts, so it has to be logged before they are
    // cleared below.
    if (!saved) {
        Log::Error("PlayerPrefs: closing " + s.path + " with " +
                   std::to_string(s.dirty.size() + s.deleted.size()) + " change(s) that could not be saved");
    }
    FinalizeStatements(s);
    // Fold the WAL back into the main file so the folder holds one file between runs.
    sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    CloseConnection(s);
    s.values.clear();
    ClearStaged(s);
    return saved;
}

bool PlayerPrefs::IsOpen() {
    return S().db != nullptr;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Put(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Put(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

std::optional<int> PlayerPrefs::TryGetInt(const std::string& key) {
    return Lookup<int>(key);
}
std::optional<float> PlayerPrefs::TryGetFloat(const std::string& key) {
    return Lookup<float>(key);
}
std::optional<std::string> PlayerPrefs::TryGetString(const std::string& key) {
    return Lookup<std::string>(key);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return TryGetInt(key).value_or(defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return TryGetFloat(key).value_or(defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Store& s = S();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return S().values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = S();
    // Staged even when absent from memory: the file may hold the key with an unreadable value.
    s.values.erase(key);
    s.dirty.erase(key);
    // Under deleteAll the table wipe already covers this key, and removing it from dirty keeps it
    // from being written back.
    if (!s.deleteAll) s.deleted.insert(key);
}

// Earlier staged work is dropped because the wipe replaces it. Keys set afterwards are staged as
// dirty and survive the commit.
void PlayerPrefs::DeleteAll() {
    Store& s = S();
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = true;
}

bool PlayerPrefs::HasUnsavedChanges() {
    const Store& s = S();
    return s.deleteAll || !s.dirty.empty() || !s.deleted.empty();
}

bool PlayerPrefs::Save() {
    Store& s = S();
    if (!s.db) {
        if (!s.failedPath.empty()) return false;  // Open reported it; changes stay in memory
        // With no file asked for, the staged marks are dropped while the values stay readable, so
        // HasUnsavedChanges turns false as it does after a real save.
        ClearStaged(s);
        return true;
    }
    if (!HasUnsavedChanges()) return true;
    std::string error;
    if (!Commit(s, error)) {
        Log::Error("PlayerPrefs: saving " + s.path + " failed (" + error +
                   "); changes kept for the next save");
        return false;
    }
    ClearStaged(s);
    return true;
}

void PlayerPrefs::AbandonForTest() {
    Store& s = S();
    s.failedPath.clear();
    // Closing the last connection normally folds the WAL into the main file and deletes it. This
    // option turns that off, so the WAL remains as a crash would leave it.
    if (s.db) sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseConnection(s);
    s.values.clear();
    ClearStaged(s);
}

}  // namespace vorn
