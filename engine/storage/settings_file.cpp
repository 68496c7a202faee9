// The settings store's values in one SQLite database (WAL mode): what a
// native build persists them in. See docs/settings-store.md.
#include "engine/storage/settings_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace engine {
namespace {

// Another process holding the write lock (a second copy of the game) gets a
// short wait, never a frozen frame.
constexpr int kBusyTimeoutMs = 250;
constexpr int kMaxSetAsideNames = 1000;
// The write-ahead log is folded into the database every this many pages
// (about 256 KiB), and cut back to kWalSizeLimit after each fold, so it never
// takes more than about a third of a megabyte, however long the game plays.
constexpr int kWalCheckpointPages = 64;
constexpr long kWalSizeLimit = 256 * 1024;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL,"  // 'bool', 'int' or 'string'
    " value NOT NULL"
    ") WITHOUT ROWID";

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Runs a statement and returns its first column of the first row in result.
int queryText(sqlite3* db, const char* sql, std::string& result) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            result.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// The first problems a check reports, short enough for one log line.
std::string oneLine(std::string text) {
    constexpr size_t kMax = 160;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// Renames a corrupt database (and the log of changes beside it) out of the
// way, keeping it for inspection. Returns false if nothing could be moved.
bool setAside(const std::string& path, std::string& movedTo) {
    for (int n = 0; n < kMaxSetAsideNames; ++n) {
        std::string target = path + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (fileExists(target) || fileExists(target + "-wal")) continue;
        if (rename(path.c_str(), target.c_str()) != 0) return false;
        // A stale write-ahead log must never be replayed onto the fresh file.
        std::string wal = path + "-wal";
        if (fileExists(wal) && rename(wal.c_str(), (target + "-wal").c_str()) != 0) remove(wal.c_str());
        remove((path + "-shm").c_str());
        movedTo = target;
        return true;
    }
    return false;
}

enum class OpenResult { Ok, Corrupt, Failed };

class SqliteFile : public SettingsFile {
public:
    SqliteFile(sqlite3* db, sqlite3_stmt* upsert) : db_(db), upsert_(upsert) {}
    ~SqliteFile() override {
        sqlite3_finalize(upsert_);
        // The last connection to close checkpoints the log into the database file.
        sqlite3_close(db_);
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool write(const std::string& key, const SettingsValue& value, std::string& why) override {
        using Kind = SettingsValue::Kind;
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const char* kind = value.kind == Kind::Bool ? "bool" : value.kind == Kind::Int ? "int" : "string";
        sqlite3_bind_text(upsert_, 2, kind, -1, SQLITE_STATIC);
        if (value.kind == Kind::Text)
            sqlite3_bind_text64(upsert_, 3, value.text.data(), value.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_bind_int64(upsert_, 3, value.number);
        const int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc == SQLITE_DONE) return true;
        why = sqlite3_errmsg(db_);
        return false;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* upsert_;
};

OpenResult loadValues(sqlite3* db, SettingsValues& into, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return isCorruption(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Corrupt : OpenResult::Failed;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto column = [st](int i) {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
        };
        std::string key = column(0);
        std::string kind = column(1);
        SettingsValue e;
        bool numeric = sqlite3_column_type(st, 2) == SQLITE_INTEGER;
        if (kind == "bool" && numeric) {
            e.kind = SettingsValue::Kind::Bool;
            e.number = sqlite3_column_int64(st, 2) != 0;
        } else if (kind == "int" && numeric) {
            e.kind = SettingsValue::Kind::Int;
            e.number = sqlite3_column_int64(st, 2);
        } else if (kind == "string") {
            e.kind = SettingsValue::Kind::Text;
            e.text = column(2);
        } else {
            logWarning("settings: ignoring the stored value of \"%s\" (kind \"%s\")", key.c_str(), kind.c_str());
            continue;
        }
        into[key] = std::move(e);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errstr(rc);
        return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    return OpenResult::Ok;
}

OpenResult tryOpen(const std::string& path, SettingsValues& values, std::unique_ptr<SqliteFile>& opened,
                   std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](OpenResult result, const std::string& reason) {
        why = reason;
        // What can still be read is kept in memory; a corrupt file gives nothing.
        if (result == OpenResult::Failed && db) {
            std::string ignored;
            loadValues(db, values, ignored);
        }
        if (result == OpenResult::Corrupt) {
            values.clear();
            // Closing would copy the log into the damaged file; keep both as found.
            if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        sqlite3_close(db);
        return result;
    };
    if (rc != SQLITE_OK) return fail(OpenResult::Failed, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    rc = queryText(db, "PRAGMA quick_check", check);
    if (isCorruption(rc)) return fail(OpenResult::Corrupt, sqlite3_errstr(rc));
    if (rc != SQLITE_OK) return fail(OpenResult::Failed, sqlite3_errmsg(db));
    if (check != "ok") return fail(OpenResult::Corrupt, "quick check: " + oneLine(check));

    if (sqlite3_db_readonly(db, "main") == 1) return fail(OpenResult::Failed, "the file is read-only");

    // WAL: a commit is one append to the log file, and a reader never sees a
    // half-written transaction. synchronous=NORMAL does not fsync at each
    // commit; the append has reached the kernel when sqlite3_step returns, so
    // the write survives the process being killed at any moment after that,
    // and the database is never corrupted. Only a power loss or an OS crash can
    // roll back the last few writes. FULL would add an fsync to every write,
    // and the game writes "touchState" at nearly every step of every scene.
    std::string mode;
    rc = queryText(db, "PRAGMA journal_mode=WAL", mode);
    if (isCorruption(rc)) return fail(OpenResult::Corrupt, sqlite3_errstr(rc));
    if (rc != SQLITE_OK) return fail(OpenResult::Failed, sqlite3_errmsg(db));
    if (mode != "wal")
        logWarning("settings: %s cannot use a write-ahead log (journal mode %s)", path.c_str(), mode.c_str());
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    const std::string bounds = "PRAGMA wal_autocheckpoint=" + std::to_string(kWalCheckpointPages) +
                               "; PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit);
    sqlite3_exec(db, bounds.c_str(), nullptr, nullptr, nullptr);
    // What a killed run left in the log goes into the database now, and the log
    // starts empty: on a nearly full disk its space is what the next writes need.
    // Busy (another copy of the game is reading) only means it is done later.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);

    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (isCorruption(rc)) return fail(OpenResult::Corrupt, sqlite3_errstr(rc));
    if (rc != SQLITE_OK) return fail(OpenResult::Failed, sqlite3_errmsg(db));

    // A folder that is read-only shows only when a transaction commits (the
    // log cannot be created), so commit one now rather than fail on every set.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE; PRAGMA user_version=1; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed, "write test: " + reason);
    }

    sqlite3_stmt* upsert = nullptr;
    rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", -1, &upsert,
                            nullptr);
    if (rc != SQLITE_OK) {
        // A "settings" table of another shape: keep that file aside rather than lose it.
        std::string reason = std::string("unexpected layout: ") + sqlite3_errmsg(db);
        return fail(isCorruption(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Corrupt : OpenResult::Failed, reason);
    }
    SettingsValues loaded;
    OpenResult result = loadValues(db, loaded, why);
    if (result != OpenResult::Ok) {
        sqlite3_finalize(upsert);
        return fail(result, why);
    }
    values = std::move(loaded);
    opened = std::make_unique<SqliteFile>(db, upsert);
    return OpenResult::Ok;
}

}  // namespace

std::unique_ptr<SettingsFile> SettingsFile::open(const std::string& databasePath, SettingsValues& values) {
    if (databasePath.empty()) {
        logWarning("settings: no database path; settings are kept in memory for this run");
        return nullptr;
    }
    std::filesystem::path folder = std::filesystem::path(databasePath).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    struct stat st;
    if (stat(databasePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        logWarning("settings: %s is not a file; settings are kept in memory for this run", databasePath.c_str());
        return nullptr;
    }

    std::string why;
    std::unique_ptr<SqliteFile> opened;
    OpenResult result = tryOpen(databasePath, values, opened, why);
    if (result == OpenResult::Corrupt) {
        std::string movedTo;
        if (!setAside(databasePath, movedTo)) {
            logWarning(
                "settings: database %s is corrupt (%s) and cannot be moved aside; settings are kept in memory "
                "for this run",
                databasePath.c_str(), why.c_str());
            values.clear();
            return nullptr;
        }
        logWarning("settings: database %s is corrupt; moved aside to %s, starting a fresh one (%s)",
                   databasePath.c_str(), movedTo.c_str(), why.c_str());
        values.clear();
        result = tryOpen(databasePath, values, opened, why);
    }
    if (result != OpenResult::Ok) {
        logWarning("settings: cannot use database %s (%s); settings are kept in memory for this run",
                   databasePath.c_str(), why.c_str());
        return nullptr;
    }
    return opened;
}

}  // namespace engine
