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

  // Loads every stored value. A database that is damaged is moved aside as
  // "<name>.corrupt-<timestamp>" and a fresh one is started; one that cannot be opened at
  // all leaves the store working in memory only (Save then fails).
  explicit SettingsStore(std::filesystem::path dbFile);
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
  // stay pending for the next try.
  bool Save();

  // Every value, sorted by key.
  std::vector<Entry> List() const;

  bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }
  // False when no database could be opened (values then live for this run only).
  bool IsPersistent() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

  void Open();
  bool OpenAndLoad(std::string& error, bool& corrupt);
  void MoveAside();
  void Set(std::string_view key, Value value);

  std::filesystem::path path_;
  DbPtr db_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // changed or deleted since the last save
  bool clearAll_ = false;                     // DeleteAll since the last save
};

}  // namespace engine
