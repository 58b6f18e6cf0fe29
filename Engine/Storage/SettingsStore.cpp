/*
 * Keeps settings in memory, backed by an SQLite table. Opening loads the rows into values_, and
 * getters answer from there; setters change only memory and note the key in dirty_. Save writes
 * the noted keys in one transaction, or waits for the outermost SaveBatch to end. A damaged file
 * is moved aside and replaced by an empty one, unless the store is read-only. If no database can
 * be opened, the store still works in memory, but saving changes fails.
 */
#include "Engine/Storage/SettingsStore.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <system_error>

#include "Engine/Log/Log.h"
#include "Engine/Storage/FileUtil.h"

namespace engine {
namespace {

// Floats are stored as their bit pattern: SQLite's REAL would turn NaN into NULL.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

// Owns one prepared statement. If preparing fails it stays null, which the bool test shows, and
// the reason has to be read from the connection before another call replaces it.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  // SQLite allocates msg, so it is copied into error before being freed. On success error is left
  // as it was.
  error = msg != nullptr ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";

// A path as the path part of an SQLite "file:" URI.
std::string UriPath(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // A raw '?' or '#' would end the path part of the URI, so such bytes are escaped: "/my save?.db"
  // becomes "/my%20save%3F.db".
  for (const char c : std::filesystem::absolute(path).string()) {
    // isalnum needs a non-negative value, and the shift below needs one to index kHex, so bytes
    // above 127 must not stay signed.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    }
  }
  return out;
}

// No write permission for anyone: someone protected the file on purpose, and even a
// process that could write it anyway (root) must not take it over.
bool IsWriteProtected(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsCorruption(int code) {
  // Extended codes keep the basic code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

void SettingsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SettingsStore::SettingsStore(std::filesystem::path dbFile, OpenMode mode)
    : path_(std::move(dbFile)), mode_(mode) {
  Open();
}

// Does not save: changes made since the last successful Save are dropped.
SettingsStore::~SettingsStore() = default;

void SettingsStore::Open() {
  const bool readOnly = mode_ == OpenMode::ReadOnly;
  if (!readOnly) {
    if (path_.has_parent_path()) FileUtil::CreatePrivateDirectories(path_.parent_path());
    // SQLite gives its write-ahead and index files the database file's mode, so making
    // the file first makes all three the owner's alone.
    FileUtil::CreatePrivateFile(path_);
  }

  std::string error;
  bool corrupt = false;
  const bool opened = OpenAndLoad(error, corrupt);
  // SQLite's own reports can list every damaged page.
  error = LogExcerpt(error);
  if (opened) return;
  // Only damage justifies replacing the file. One that is locked, write-protected or missing is
  // left alone, and the store goes on with no loaded values.
  if (!corrupt || readOnly) {
    openError_ = error;
    Log::Error("SettingsStore: cannot open " + path_.string() + ": " + error +
               (readOnly ? "" : "; settings will not be saved"));
    return;
  }
  Log::Error("SettingsStore: " + path_.string() + " is damaged (" + error +
             "); starting with empty settings");
  // Has to come before the new file is made, because CreatePrivateFile leaves an existing file as
  // it is.
  MoveAside();
  FileUtil::CreatePrivateFile(path_);
  if (!OpenAndLoad(error, corrupt)) {
    openError_ = LogExcerpt(error);
    Log::Error("SettingsStore: cannot create " + path_.string() + ": " + openError_ +
               "; settings will not be saved");
  }
}

bool SettingsStore::OpenAndLoad(std::string& error, bool& corrupt) {
  // Open may call this a second time after a failure, so nothing of the first try may remain.
  db_.reset();
  values_.clear();
  corrupt = false;
  const bool readOnly = mode_ == OpenMode::ReadOnly;

  std::string name = path_.string();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (readOnly) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) {
      error = "no such file";
      return false;
    }
    // Without a write-ahead log every committed save is in the file itself, so it can be
    // read as immutable: no lock, no index file, nothing written beside it. With one (a
    // game running, or killed) the log must be read too.
    std::filesystem::path wal = path_;
    wal += "-wal";
    name = "file:" + UriPath(path_) +
           (std::filesystem::exists(wal, ec) ? "?mode=ro" : "?immutable=1");
    flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // A failed open usually still hands back a handle that must be closed, so it is owned before rc
  // is looked at. It is null only when memory ran out.
  DbPtr db(raw);
  if (rc != SQLITE_OK) {
    error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    corrupt = IsCorruption(rc);
    return false;
  }
  sqlite3_extended_result_codes(db.get(), 1);
  // Waits up to two seconds for another connection's lock before reporting the database as busy.
  sqlite3_busy_timeout(db.get(), 2000);

  auto failed = [&] {
    // Asks for the connection's latest error, so it must run before any further SQLite call
    // replaces it.
    corrupt = IsCorruption(sqlite3_errcode(db.get()));
    return false;
  };
  if (!readOnly) {
    // SQLite quietly opens a write-protected file read-only; every save would then fail.
    if (sqlite3_db_readonly(db.get(), "main") == 1 || IsWriteProtected(path_)) {
      error = "the file is read-only";
      return false;
    }
    // WAL keeps the last committed save readable whenever the process dies. NORMAL does
    // not wait on the disk at each commit: a crashed or killed process loses nothing (the
    // system holds what was written), only a power cut can lose the last saves, and never
    // leaves a damaged file.
    if (!Exec(db.get(), "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL;", error)) {
      // SQLite reads the file lazily, so one that is not a database tends to be found out here
      // rather than at the open.
      return failed();
    }
  }

  {
    // Only the first row is read: "ok" for a sound file, otherwise the first problem. The
    // enclosing scope finalizes the half-read statement, ending its read before the table is
    // created.
    Statement check(db.get(), "PRAGMA quick_check");
    if (!check) {
      error = sqlite3_errmsg(db.get());
      return failed();
    }
    const int step = sqlite3_step(check.get());
    if (step != SQLITE_ROW) {
      error = sqlite3_errmsg(db.get());
      return failed();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (text == nullptr || std::string_view(text) != "ok") {
      error = text != nullptr ? text : "integrity check failed";
      // The query itself succeeded, so SQLite holds no error code that failed() could judge by.
      corrupt = true;
      return false;
    }
  }

  bool hasTable = false;
  if (!CheckLayout(db.get(), hasTable, error, corrupt)) return false;
  if (!hasTable) {
    if (!readOnly && !Exec(db.get(), kCreateTable, error)) return failed();
    // A database without the table counts as empty settings here, since a read-only store cannot
    // create it.
    if (readOnly) {
      db_ = std::move(db);
      return true;
    }
  }

  Statement select(db.get(), "SELECT key, type, value FROM prefs");
  if (!select) {
    error = sqlite3_errmsg(db.get());
    return failed();
  }
  int step;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    // The text is fetched before its length, because column_text may convert the value and
    // column_bytes then counts the converted form. Passing the length also keeps any zero bytes
    // inside the key.
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(keyText != nullptr ? keyText : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    switch (sqlite3_column_int(s, 1)) {
      case kInt:
        values_[key] = static_cast<std::int32_t>(sqlite3_column_int64(s, 2));
        break;
      case kFloat:
        values_[key] =
            std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(s, 2)));
        break;
      case kString: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        values_[key] = std::string(text != nullptr ? text : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
        break;
      }
      default:
        // The row itself stays in the table, since saving touches only noted keys; setting this
        // key or DeleteAll replaces or removes it.
        Log::Warning("SettingsStore: skipping key \"" + LogExcerpt(key, 100) + "\" of unknown type");
        break;
    }
  }
  if (step != SQLITE_DONE) {
    error = sqlite3_errmsg(db.get());
    // A load that stopped midway is thrown away rather than shown as the full settings.
    values_.clear();
    return failed();
  }
  // Handed over last, so a non-null db_ means the whole load succeeded.
  db_ = std::move(db);
  return true;
}

// The table must be the one this store writes: other columns (an older or foreign file)
// would fail every save, or read values under the wrong types.
bool SettingsStore::CheckLayout(sqlite3* db, bool& hasTable, std::string& error,
                                bool& corrupt) {
  // Gives one row per column and none when the table does not exist, which is how hasTable is
  // found.
  Statement info(db, "PRAGMA table_info(prefs)");
  if (!info) {
    error = sqlite3_errmsg(db);
    corrupt = IsCorruption(sqlite3_errcode(db));
    return false;
  }
  static constexpr std::string_view kColumns[] = {"key", "type", "value"};
  std::size_t column = 0;
  bool same = true;
  int step;
  while ((step = sqlite3_step(info.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
    const bool primary = sqlite3_column_int(info.get(), 5) != 0;
    // The order of the tests matters: the bound is checked before kColumns is indexed, and the
    // name for null before it is compared. Only the first column, key, may be part of the primary
    // key.
    same = same && column < std::size(kColumns) && name != nullptr &&
           kColumns[column] == name && primary == (column == 0);
    ++column;
  }
  if (step != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    corrupt = IsCorruption(sqlite3_errcode(db));
    return false;
  }
  hasTable = column > 0;
  // The count is checked too, because a table with just key and type would match as far as it
  // goes.
  if (hasTable && (!same || column != std::size(kColumns))) {
    error = "the prefs table has another layout";
    // Counted as damage so that a writable store moves the file aside and starts afresh.
    corrupt = true;
    return false;
  }
  return true;
}

// Renames instead of deleting, so the old data is kept. OpenAndLoad has already closed its failed
// connection by now, so no handle of this store follows the file to its new name.
void SettingsStore::MoveAside() {
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::filesystem::path aside = path_;
  aside += ".corrupt-" + std::to_string(stamp);
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  if (ec) {
    Log::Error("SettingsStore: cannot move " + path_.string() + " aside: " + ec.message());
    // The log and index stay too, as they still belong to the file that could not be moved.
    return;
  }
  Log::Warning("SettingsStore: damaged file kept as " + aside.string());
  // The write-ahead log belongs to the damaged file; the shared-memory index is rebuilt.
  std::filesystem::path wal = path_, walAside = aside;
  wal += "-wal";
  walAside += "-wal";
  // Left in place, the old log would sit beside the new database under the name SQLite looks for.
  // Often there is none, so an error is ignored.
  std::filesystem::rename(wal, walAside, ec);
  std::filesystem::path shm = path_;
  shm += "-shm";
  std::filesystem::remove(shm, ec);
}

std::int32_t SettingsStore::GetInt(std::string_view key, std::int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // Types are not converted: a key holding the float 2.0 answers def here, just like a missing
  // key.
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v != nullptr ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(def);
}

void SettingsStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  // Only the key is noted. Write looks up the value when saving, so setting a key three times
  // stores just the last value.
  dirty_.emplace(key);
}

void SettingsStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void SettingsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.contains(key); }

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // A noted key with no value in memory tells Write to delete its row.
  dirty_.emplace(key);
}

void SettingsStore::DeleteAll() {
  values_.clear();
  // Earlier changes no longer matter, as Write empties the table first. Keys set after this are
  // noted anew and inserted after that delete.
  dirty_.clear();
  clearAll_ = true;
}

SettingsStore::SaveBatch::~SaveBatch() {
  // With nested batches only the outermost one writes, and only if Save was called meanwhile. The
  // result is dropped here, so a failure shows only in the log and the changes stay noted.
  if (--store_->batchDepth_ > 0 || !store_->saveDue_) return;
  store_->saveDue_ = false;
  store_->Write();
}

bool SettingsStore::Save() {
  if (batchDepth_ > 0) {
    saveDue_ = true;
    // True means only that the save was put off, not that it succeeded.
    return true;
  }
  return Write();
}

bool SettingsStore::Write() {
  // With nothing to write this succeeds even without a database or in read-only mode.
  if (!HasUnsavedChanges()) return true;
  if (!db_) {
    Log::Error("SettingsStore: no database, settings not saved");
    return false;
  }
  if (mode_ == OpenMode::ReadOnly) {
    Log::Error("SettingsStore: opened read-only, settings not saved");
    return false;
  }
  sqlite3* db = db_.get();
  std::string error;
  auto fail = [&](const std::string& what) {
    Log::Error("SettingsStore: save failed (" + LogExcerpt(what) + ")");
    std::string ignored;
    // Autocommit is off only inside a transaction, so nothing is rolled back when BEGIN failed or
    // SQLite already undid it. dirty_ and clearAll_ are kept, so the next Save tries the same
    // changes again.
    if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK", ignored);
    return false;
  };

  // IMMEDIATE takes the write lock now, so a busy database is noticed before any row is changed.
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return fail(error);
  // Must come before the inserts, or it would erase them.
  if (clearAll_ && !Exec(db, "DELETE FROM prefs", error)) return fail(error);

  Statement upsert(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
  Statement remove(db, "DELETE FROM prefs WHERE key = ?1");
  if (!upsert || !remove) return fail(sqlite3_errmsg(db));

  for (const std::string& key : dirty_) {
    auto it = values_.find(key);
    sqlite3_stmt* s = it != values_.end() ? upsert.get() : remove.get();
    // Both statements are reused for many keys, and SQLite refuses new bindings until a stepped
    // statement is reset.
    sqlite3_reset(s);
    // SQLITE_STATIC makes no copy, so the text must outlive the step; dirty_ and values_ are not
    // changed during this loop.
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values_.end()) {
      const Value& value = it->second;
      if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int64(s, 3, *i);
      } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(s, 2, kFloat);
        // Stores the bits, not the number: 1.0f goes in as 1065353216, and OpenAndLoad casts it
        // back.
        sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f));
      } else {
        const auto& str = std::get<std::string>(value);
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
      }
    }
    if (sqlite3_step(s) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  }
  if (!Exec(db, "COMMIT", error)) return fail(error);
  ++saveCount_;
  // Cleared only after the commit, since until then the changes exist nowhere but in memory.
  dirty_.clear();
  clearAll_ = false;
  return true;
}

std::vector<SettingsStore::Entry> SettingsStore::List() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    // The variant's index becomes the type, so Entry::Type has to list its types in the order of
    // Value's alternatives.
    const auto type = static_cast<Entry::Type>(value.index());
    out.push_back(Entry{key, type, value});
  }
  return out;
}

}  // namespace engine
