#include "App/cuberun/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "Engine/Storage/DataFolder.h"

namespace cuberun {
namespace {

constexpr std::string_view kStoreFile = engine::SettingsStore::kFileName;

const char* TypeName(engine::SettingsStore::Entry::Type type) {
  switch (type) {
    case engine::SettingsStore::Entry::Type::Int: return "int";
    case engine::SettingsStore::Entry::Type::Float: return "float";
    case engine::SettingsStore::Entry::Type::String: return "string";
  }
  return "?";
}

std::optional<engine::SettingsStore::Entry> Find(const engine::SettingsStore& store, std::string_view key) {
  for (auto& e : store.List()) {
    if (e.key == key) return e;
  }
  return std::nullopt;
}

template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string PrefsCommand::Usage() {
  return "usage: cuberun prefs list|get KEY|set KEY int|float|string VALUE|delete KEY [--data-dir DIR]\n";
}

std::string PrefsCommand::FormatEntry(const engine::SettingsStore::Entry& entry) {
  std::string line = entry.key + " " + TypeName(entry.type) + " ";
  if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
    line += std::to_string(*i);
  } else if (const auto* f = std::get_if<float>(&entry.value)) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, *f);
    line.append(buf, ec == std::errc() ? ptr : buf);
  } else {
    line += std::get<std::string>(entry.value);
  }
  return line;
}

int PrefsCommand::Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::vector<std::string_view> words;
  std::string dataDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "cuberun prefs: --data-dir needs a folder\n" << Usage();
        return 2;
      }
      dataDir = args[++i];
    } else if (args[i].starts_with("--data-dir=")) {
      dataDir = args[i].substr(11);
    } else {
      words.push_back(args[i]);
    }
  }
  auto usage = [&](std::string_view why) {
    err << "cuberun prefs: " << why << "\n" << Usage();
    return 2;
  };
  if (words.empty()) return usage("missing command");
  const std::string_view command = words[0];
  const std::size_t expected = command == "list" ? 1
                               : command == "get" || command == "delete" ? 2
                               : command == "set" ? 4
                                                  : 0;
  if (expected == 0) return usage("unknown command '" + std::string(command) + "'");
  if (words.size() != expected) return usage("wrong number of arguments for '" + std::string(command) + "'");

  const std::filesystem::path folder = engine::DataFolder::Resolve(dataDir);
  // A read must not leave an empty store (or a folder) behind where there was none.
  const bool writes = command == "set" || command == "delete";
  std::error_code ec;
  if (!writes && !std::filesystem::exists(folder / kStoreFile, ec)) {
    if (command == "list") return 0;
    err << "cuberun prefs: no value under '" << words[1] << "'\n";
    return 3;
  }
  if (writes) std::filesystem::create_directories(folder, ec);

  // The store logs its own trouble (a damaged file moved aside, a failed save); that goes
  // to stderr with the rest of this command's messages.
  engine::SettingsStore store(folder / kStoreFile);
  if (!store.IsPersistent()) {
    err << "cuberun prefs: cannot open " << (folder / kStoreFile).string() << "\n";
    return 1;
  }

  if (command == "list") {
    for (const auto& entry : store.List()) out << FormatEntry(entry) << '\n';
    return 0;
  }
  const std::string key(words[1]);
  if (command == "get") {
    const auto entry = Find(store, key);
    if (!entry) {
      err << "cuberun prefs: no value under '" << key << "'\n";
      return 3;
    }
    out << FormatEntry(*entry) << '\n';
    return 0;
  }
  if (command == "delete") {
    const auto entry = Find(store, key);
    if (!entry) {
      err << "cuberun prefs: no value under '" << key << "'\n";
      return 3;
    }
    store.DeleteKey(key);
    if (!store.Save()) {
      err << "cuberun prefs: could not save the store\n";
      return 1;
    }
    out << FormatEntry(*entry) << '\n';
    return 0;
  }
  // set KEY TYPE VALUE
  if (key.empty()) return usage("the key must not be empty");
  const std::string_view type = words[2];
  const std::string_view value = words[3];
  if (type == "int") {
    const auto v = Number<std::int32_t>(value);
    if (!v) return usage("'" + std::string(value) + "' is not a 32-bit whole number");
    store.SetInt(key, *v);
  } else if (type == "float") {
    const auto v = Number<float>(value);
    if (!v) return usage("'" + std::string(value) + "' is not a finite number");
    store.SetFloat(key, *v);
  } else if (type == "string") {
    store.SetString(key, value);
  } else {
    return usage("type '" + std::string(type) + "' is none of int, float, string");
  }
  if (!store.Save()) {
    err << "cuberun prefs: could not save the store\n";
    return 1;
  }
  out << FormatEntry(*Find(store, key)) << '\n';
  return 0;
}

}  // namespace cuberun
