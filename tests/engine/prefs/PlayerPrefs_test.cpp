/*
 * Exercises the static key-value store against a real SQLite file, from plain round trips to a
 * writer process killed in mid-save. Setters and deletes change memory, Save commits them to the
 * file, Close commits what is pending, and AbandonForTest drops the store without saving, which
 * stands in for a crash. Since the store is shared by the whole process, each test starts and ends
 * by abandoning it and works in its own folder. Many tests therefore follow one path: open,
 * change, save or abandon, open again, then compare what the file gave back.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps test processes running side by side out of each other's
        // folders.
        dir_ = fs::path(::testing::TempDir()) /
               ("prefs_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.db").string();
        // The store is static, so values or an open connection from an earlier test would
        // otherwise carry over into this one.
        PlayerPrefs::AbandonForTest();
    }
    void TearDown() override {
        // Abandoning comes first so that the database is let go before its folder is deleted, and
        // nothing pending is written on the way out.
        PlayerPrefs::AbandonForTest();
        fs::remove_all(dir_);
    }

    // Reopens as a restarted application would.
    void Reopen() {
        // Close commits pending changes, so callers may go from a setter straight to Reopen
        // without calling Save.
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(path_));
    }

    // A second connection, to look at the file the way another tool would.
    std::string QueryText(const std::string& sql) {
        // Returns the first column of the first row as text. A failed open, a bad statement, no
        // row and a NULL value all give an empty string, so expectations should compare with
        // something non-empty. The text is taken as a C string and ends at the first nul byte.
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out = t ? t : "";
            }
            sqlite3_finalize(st);
        }
        // SQLite usually hands out a handle even when opening fails, so the close stands outside
        // the success branch.
        sqlite3_close(db);
        return out;
    }

    fs::path dir_;
    std::string path_;
};

// Comparing with == would not do here: NaN differs from itself, and 0.0f equals -0.0f although
// their sign bits differ.
bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST_F(PlayerPrefsTest, ValuesRoundTripAcrossCloseAndOpen) {
    const std::vector<int> ints = {0, 1, -1, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};
    // The last entry is a quiet NaN with extra payload bits, which shows that the exact bit
    // pattern survives and not merely the fact of being NaN.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       1.5f,
                                       0.1f,
                                       -123456.789f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::bit_cast<float>(0x7fc12345u)};
    // The s suffix keeps the bytes after the embedded nul, where a plain literal would stop at it.
    // The empty string has to come back as a stored value, distinct from a missing key, which
    // would read as "?".
    const std::vector<std::string> strings = {"",
                                              "plain",
                                              "ti\xe1\xba\xbfng Vi\xe1\xbb\x87t",
                                              "nul\0inside"s,
                                              std::string(100000, 'x'),
                                              "{\"json\": [1, 2]}"};

    ASSERT_TRUE(PlayerPrefs::Open(path_));
    for (size_t i = 0; i < ints.size(); ++i) PlayerPrefs::SetInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) PlayerPrefs::SetFloat("float" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i) PlayerPrefs::SetString("str" + std::to_string(i), strings[i]);
    Reopen();

    // The default 42 is not among the stored values, so a lost key cannot pass for a correct one.
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(PlayerPrefs::GetInt("int" + std::to_string(i), 42), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        const float got = PlayerPrefs::GetFloat("float" + std::to_string(i), 42.0f);
        EXPECT_TRUE(SameBits(got, floats[i])) << i << ": " << got;
    }
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(PlayerPrefs::GetString("str" + std::to_string(i), "?"), strings[i]);
}

TEST_F(PlayerPrefsTest, FileIsWalWithTypedRows) {
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 0.1f);
    PlayerPrefs::SetString("s", "text");
    // The store stays open while the second connection reads, so the rows must have been committed
    // and not just held in memory.
    ASSERT_TRUE(PlayerPrefs::Save());

    EXPECT_EQ(QueryText("PRAGMA journal_mode"), "wal");
    // Each row is printed as key, type tag and SQLite storage class: tag 1 is an integer, 2 a real
    // and 3 a blob. Strings are kept as blobs, and the sorted subquery makes the order f, i, s.
    EXPECT_EQ(
        QueryText(
            "SELECT group_concat(k || ':' || t || ':' || typeof(v), ',') FROM (SELECT * FROM kv ORDER BY k)"),
        "f:2:real,i:1:integer,s:3:blob");
    // A float is kept as the double of the float, so it reads back bit for bit.
    char expected[64];
    // Seventeen significant digits are enough to restore any double, so the SQL literal parses to
    // the very value stored. SQLite gives 1 for a true comparison.
    std::snprintf(expected, sizeof expected, "%.17g", static_cast<double>(0.1f));
    EXPECT_EQ(QueryText("SELECT v = " + std::string(expected) + " FROM kv WHERE k='f'"), "1");
}

TEST_F(PlayerPrefsTest, ReadingAnotherTypeGivesTheDefaultAndSetReplacesTheType) {
    // One stored value and what each of the three getters should return for it. Reads with the
    // wrong type give the defaults -1, -1.0f and "d".
    struct Case {
        const char* stored;
        void (*store)();
        int intRead;
        float floatRead;
        std::string stringRead;
    };
    // There is no conversion between types: the float 2.5 read as an int gives -1 and not 2, and
    // the string "5" read as an int gives -1 and not 5.
    const Case cases[] = {
        {"int", [] { PlayerPrefs::SetInt("k", 5); }, 5, -1.0f, "d"},
        {"float", [] { PlayerPrefs::SetFloat("k", 2.5f); }, -1, 2.5f, "d"},
        {"string", [] { PlayerPrefs::SetString("k", "5"); }, -1, -1.0f, "5"},
    };
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PlayerPrefs::SetInt("k", 99);  // every case starts from another type
        PlayerPrefs::SetString("k", "other");
        c.store();
        // The first pass reads the values from memory and the second reads them after a trip
        // through the file. The Reopen that ends the second pass leaves the store open for the
        // next case.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(PlayerPrefs::HasKey("k"));
            EXPECT_EQ(PlayerPrefs::GetInt("k", -1), c.intRead);
            EXPECT_EQ(PlayerPrefs::GetFloat("k", -1.0f), c.floatRead);
            EXPECT_EQ(PlayerPrefs::GetString("k", "d"), c.stringRead);
            Reopen();
        }
    }
}

TEST_F(PlayerPrefsTest, CrashLosesOnlyWhatWasNotSaved) {
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    // This saved state is what must come back after the simulated crash.
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::SetString("doomed", "still here");
    ASSERT_TRUE(PlayerPrefs::Save());

    // One change of each kind is left pending: an overwrite, a new key and a delete. All three
    // have to vanish together.
    PlayerPrefs::SetInt("kept", 2);
    PlayerPrefs::SetInt("fresh", 3);
    PlayerPrefs::DeleteKey("doomed");
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    // SQLite removes the -wal file when the last connection closes normally, so finding it
    // afterwards shows that no normal close took place.
    PlayerPrefs::AbandonForTest();
    EXPECT_TRUE(fs::exists(path_ + "-wal"));  // left as a crash leaves it

    ASSERT_TRUE(PlayerPrefs::Open(path_));
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
    EXPECT_EQ(PlayerPrefs::GetString("doomed"), "still here");
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllReachTheFileOnlyOnSave) {
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    for (const char* k : {"a", "b", "c"}) PlayerPrefs::SetInt(k, 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    // The wipe shows in memory at once, but it is abandoned before a save, so all three keys must
    // still be in the file.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::AbandonForTest();
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    EXPECT_TRUE(PlayerPrefs::HasKey("a") && PlayerPrefs::HasKey("b") && PlayerPrefs::HasKey("c"));

    // The order matters: a is deleted, everything is wiped, then b is set to 2. After the save the
    // file must hold b alone, and deleting a key that does not exist must not make the save fail.
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("b", 2);  // written after the wipe, so it survives it
    PlayerPrefs::DeleteKey("never-existed");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::AbandonForTest();
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

TEST_F(PlayerPrefsTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string garbage =
        "this is not a database, just some bytes \x01\x02\x03 repeated repeated repeated";
    { std::ofstream(path_, std::ios::binary) << garbage; }

    LogCapture cap;
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    // The check stops at "corrupt-" because the rest of the new name varies.
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "moved it to " + path_ + ".corrupt-"));
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().starts_with("prefs.db.corrupt-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    // The bytes must match exactly, since the user's only copy is moved and must not be altered.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);

    // A fresh database must now stand at the original path and be able to keep a value across a
    // reopen.
    PlayerPrefs::SetInt("after", 1);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 1);
}

TEST_F(PlayerPrefsTest, ForeignDatabaseIsMovedAsideNotOverwritten) {
    {
        // This is a valid SQLite file whose kv table lacks the columns k, t and v, so a check of
        // the file format alone would not turn it down.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE kv(name TEXT); INSERT INTO kv VALUES('theirs')", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    LogCapture cap;
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "moved it to"));
    PlayerPrefs::Close();
    int moved = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        moved += e.path().filename().string().find(".corrupt-") != std::string::npos;
    // Any name with the marker counts, so further files moved along with the database do not fail
    // the test.
    EXPECT_GE(moved, 1);
}

TEST_F(PlayerPrefsTest, UnopenableStoreKeepsValuesInMemoryButReportsThatNothingIsSaved) {
    // Unlike the function pointer in the type test, make has to be a std::function because its
    // lambdas capture the fixture.
    struct Case {
        const char* name;
        std::function<std::string()> make;  // returns the store path
    };
    const Case cases[] = {
        {"missing folder", [&] { return (dir_ / "missing-folder" / "prefs.db").string(); }},
        {"folder in its place",
         [&] {
             fs::create_directories(dir_ / "prefs.db");
             return path_;
         }},
        {"dangling link",
         [&] {
             // The link's target lies in a folder that does not exist, so opening through the link
             // cannot create the file either.
             fs::create_symlink(dir_ / "gone" / "prefs.db", dir_ / "link.db");
             return (dir_ / "link.db").string();
         }},
        {"read-only folder",
         [&] {
             fs::create_directories(dir_ / "ro");
             // Read and execute let the folder be entered and listed, but without write permission
             // no file can be created in it.
             fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return (dir_ / "ro" / "prefs.db").string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "read-only folder" && ::geteuid() == 0) continue;  // root writes anyway
        // The path is built inside the loop because the folder is emptied after each case, which
        // would remove anything prepared earlier.
        const std::string path = c.make();
        LogCapture cap;
        EXPECT_FALSE(PlayerPrefs::Open(path));
        EXPECT_FALSE(PlayerPrefs::IsOpen());
        PlayerPrefs::SetInt("k", 4);
        EXPECT_FALSE(PlayerPrefs::Save());
        // The second failing save shows that the first one neither cleared the pending change nor
        // turned into a success.
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(PlayerPrefs::GetInt("k"), 4);  // the run goes on from memory
        EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
        EXPECT_FALSE(PlayerPrefs::Close());
        // The capture spans the open, two failed saves and the close, yet one line is expected:
        // the failure is reported once and not again at each save.
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(cap.Contains("cannot open " + path)) << cap.Lines()[0].text;
        // Closed, it is a plain memory-only store again.
        PlayerPrefs::SetInt("k", 5);
        // With no file asked for, Save has nothing to miss and succeeds, whereas it failed while
        // the requested file could not be opened.
        EXPECT_TRUE(PlayerPrefs::Save());
        // The error code form does not throw in the cases that made no "ro" folder. Write
        // permission is given back before the folder is removed.
        std::error_code ec;
        fs::permissions(dir_ / "ro", fs::perms::owner_all, ec);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(PlayerPrefsTest, IntegrityVerdictIsReportedInItsOwnWords) {
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    // Enough rows to spread the table over many pages, so that the third page is in use.
    for (int i = 0; i < 3000; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(40, 'x'));
    // Closing the last connection moves the WAL contents into the main file. The edit below has to
    // come after that, so that it changes the page which the next open reads.
    ASSERT_TRUE(PlayerPrefs::Close());
    {
        // A cell count no page can hold, on the first page of the key table.
        std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
        // With 4096-byte pages, page 3 starts at byte 8192, and a b-tree page keeps its two-byte
        // cell count at offset 3. Bytes 8195 and 8196 thus become 0x7fff, a count of 32767.
        f.seekp(2 * 4096 + 3);
        f.write("\x7f\xff", 2);
    }
    LogCapture cap;
    // Open still succeeds although the check fails; the damage shows in the log.
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    ASSERT_EQ(cap.Lines().size(), 1u);
    const std::string& text = cap.Lines()[0].text;
    EXPECT_NE(text.find("(integrity check: *** in database main ***"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 3"), std::string::npos) << text;
    // "not an error" is SQLite's text for its success code. The check runs as a query that
    // succeeds and returns its findings as rows, so the log must quote those rows and not the
    // connection's last error.
    EXPECT_EQ(text.find("not an error"), std::string::npos) << text;
}

TEST_F(PlayerPrefsTest, MemoryOnlyStoreWorksWithoutAFile) {
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetString("s", "v");
    // Without a file, saving still succeeds and clears the unsaved flag.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_EQ(PlayerPrefs::GetString("s"), "v");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PlayerPrefsTest, InjectionLookingKeysAndValuesArePlainData) {
    const std::vector<std::string> keys = {
        "a'); DROP TABLE kv;--", "'", "\"", "k' OR '1'='1", "%", "_", "", "semi;colon", "nul\0key"s, "?1"};
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    // Each string serves once as a key and once as a value: key i holds key i + 1, and the last,
    // "?1", wraps round to hold the first.
    for (size_t i = 0; i < keys.size(); ++i) PlayerPrefs::SetString(keys[i], keys[(i + 1) % keys.size()]);
    Reopen();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(PlayerPrefs::GetString(keys[i], "absent"), keys[(i + 1) % keys.size()]);
    // Ten rows show that no key ran as SQL and that no two keys were merged.
    EXPECT_EQ(QueryText("SELECT count(*) FROM kv"), std::to_string(keys.size()));
    // A key cut at its embedded nul would have been stored as "nul".
    EXPECT_FALSE(PlayerPrefs::HasKey("nul"));
}

TEST_F(PlayerPrefsTest, FailedSaveKeepsChangesForTheNextSave) {
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    PlayerPrefs::SetInt("k", 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // WAL lets readers carry on beside a writer but allows one writer at a time, so this open
    // transaction makes the store's commit fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
              SQLITE_OK);  // holds the write lock
    PlayerPrefs::SetInt("k", 2);
    {
        LogCapture cap;
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "changes kept for the next save"));
    }
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(PlayerPrefs::Save());
    // Dropping the memory copy makes the final read prove that the retried save reached the file.
    PlayerPrefs::AbandonForTest();
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
}

TEST_F(PlayerPrefsTest, SaveDoesNotWaitForAnotherWriterAndCloseDoes) {
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    // Another writer holds the lock for a moment. A save that waited for it would succeed
    // once it let go; the main thread's save gives up at once and the next one commits.
    auto holdLock = [&](std::promise<void>& locked) {
        sqlite3* other = nullptr;
        sqlite3_open(path_.c_str(), &other);
        sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Signalled once the lock is held, so the main thread cannot save before there is
        // something to run into.
        locked.set_value();
        // Long enough for a save that does not wait to return first, and short enough for Close to
        // outlast.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
    {
        std::promise<void> locked;
        std::thread writer(holdLock, std::ref(locked));
        locked.get_future().wait();
        PlayerPrefs::SetInt("k", 1);
        LogCapture cap;
        EXPECT_FALSE(PlayerPrefs::Save());
        // Joining first makes sure that the lock is free, so the second save has no reason to
        // fail.
        writer.join();
        EXPECT_TRUE(PlayerPrefs::Save());  // the next save point
    }
    {
        // A promise can be fulfilled once, so each round needs its own.
        std::promise<void> locked;
        std::thread writer(holdLock, std::ref(locked));
        locked.get_future().wait();
        PlayerPrefs::SetInt("k", 2);
        EXPECT_TRUE(PlayerPrefs::Close());  // the last chance waits for the writer
        writer.join();
    }
    ASSERT_TRUE(PlayerPrefs::Open(path_));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
}

// A child process saves a counter in a loop and is killed at random moments. Every reopen
// must succeed without an error and show a state no older than the last save it reported,
// with both keys of a save always committed together.
TEST_F(PlayerPrefsTest, KilledWriterNeverLeavesAnUnreadableOrTornFile) {
    constexpr int kTrials = 50;
    // The fixed seed repeats the same waits and delays on each run, though the exact point of the
    // kill still depends on scheduling.
    std::mt19937 rng(12345);
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Each trial counts in its own range, so trial 3 starts at 300001. A value left over from
        // an earlier trial is then below anything the current child has reported.
        const int start = trial * 100000;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // The child leaves through _exit, so it does not run the parent's test teardown or
            // flush its copied buffers. The codes 2, 3 and 4 tell a failed open, save or report
            // apart in the assertion below.
            if (!PlayerPrefs::Open(path_)) ::_exit(2);
            for (int i = start + 1;; ++i) {
                PlayerPrefs::SetInt("counter", i);
                PlayerPrefs::SetString("mirror", std::to_string(i));
                if (!PlayerPrefs::Save()) ::_exit(3);
                // The number is sent after Save has returned true, so whatever the parent reads
                // from the pipe has been committed.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(fds[1]);
        // Waits for 1 to 40 reported saves and then up to 3 ms more, so that the kill lands at
        // varying points of a save.
        const int waitFor = std::uniform_int_distribution<int>(1, 40)(rng);
        int reported = 0;
        int last = 0;
        while (reported < waitFor && ::read(fds[0], &last, sizeof last) == sizeof last) ++reported;
        ::usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        ::kill(pid, SIGKILL);
        // Drains reports sent before the kill. The loop ends because the child is dead and the
        // parent has closed its own write end; with that end still open, read would block for
        // good.
        int value;
        while (::read(fds[0], &value, sizeof value) == sizeof value) last = value;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child has to die from the signal; a normal exit means that one of its own steps
        // failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

        LogCapture cap;
        ASSERT_TRUE(PlayerPrefs::Open(path_));
        EXPECT_TRUE(cap.Lines().empty()) << cap.Lines().front().text;
        const int counter = PlayerPrefs::GetInt("counter");
        // If the last report was 300017, the file may hold 300017, or 300018 when a save was
        // committed but not yet reported.
        EXPECT_GE(counter, last);
        EXPECT_LE(counter, last + 1);  // at most the save that was in flight when killed
        EXPECT_EQ(PlayerPrefs::GetString("mirror"), std::to_string(counter));
        // An SQLite connection must not be carried across fork, so the store is dropped before the
        // next trial starts its child.
        PlayerPrefs::AbandonForTest();
    }
}

}  // namespace
}  // namespace vorn
