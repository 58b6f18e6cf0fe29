#pragma once
// The persistent key-value settings store: int, float and string values under string keys,
// held in memory and written to an SQLite file on Save in one transaction.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

class SettingsStore {
 public:
  // The store's file inside a persistent data folder (the engine's and the tools').
  static constexpr const char* kFileName = "prefs.sqlite";

  using Value = std::variant<std::int32_t, float, std::string>;

  struct Entry {
    enum class Type { Int, Float, String };
    std::string key;
    Type type;
    Value value;
  };

  enum class OpenMode {
    ReadWrite,
    // For tools that only look: nothing on disk is created, moved or changed, and the
    // store can be read from a folder the reader may not write. Save fails.
    ReadOnly,
  };

  // Loads every stored value. A database that is damaged (or whose table has another
  // layout) is moved aside as "<name>.corrupt-<timestamp>" and a fresh one is started; one
  // that cannot be opened for writing at all (a write-protected file among them) leaves the
  // store working in memory only (Save then fails, OpenError says why). A new file is
  // readable by its owner only. ReadOnly never moves anything aside: a damaged or missing
  // file is just not persistent.
  explicit SettingsStore(std::filesystem::path dbFile, OpenMode mode = OpenMode::ReadWrite);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A read with another type than the stored one answers the default.
  std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;

  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes what changed since the last save in one transaction. Changes written before a
  // crash are either all on disk or none are. False (and logged) on failure; the changes
  // stay pending for the next try. Inside a SaveBatch it only notes that a save is due.
  bool Save();

  // Coalesces the saves of a burst of work (start-up, one frame) into one transaction made
  // when the outermost batch ends, if any Save was asked for inside it.
  class SaveBatch {
   public:
    explicit SaveBatch(SettingsStore& store) : store_(&store) { ++store.batchDepth_; }
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

   private:
    SettingsStore* store_;
  };

  // Every value, sorted by key.
  std::vector<Entry> List() const;

  bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }
  // False when no database could be opened (values then live for this run only).
  bool IsPersistent() const { return db_ != nullptr; }
  // Why the store is not persistent (empty when it is).
  const std::string& OpenError() const { return openError_; }
  const std::filesystem::path& path() const { return path_; }
  // Transactions written to disk so far (each Save that had something to write).
  int SaveCount() const { return saveCount_; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

  void Open();
  bool OpenAndLoad(std::string& error, bool& corrupt);
  bool CheckLayout(sqlite3* db, bool& hasTable, std::string& error, bool& corrupt);
  void MoveAside();
  void Set(std::string_view key, Value value);
  bool Write();

  std::filesystem::path path_;
  OpenMode mode_;
  std::string openError_;
  int batchDepth_ = 0;
  bool saveDue_ = false;
  int saveCount_ = 0;
  DbPtr db_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // changed or deleted since the last save
  bool clearAll_ = false;                     // DeleteAll since the last save
};

}  // namespace engine
