/*
 * Runs one `prefs` command against a settings store: the words are parsed and checked first, then
 * the store is opened, and one value or all of them are printed as text lines. A saved array lives
 * in the store as an ordinary string, so DecodeArray and EncodeArray translate between its Base64
 * block and readable elements, both guided by the kArrayKinds table. Everything a user can mistype
 * in a `set` is refused before the folder is created or the store opened. `get`, `delete` and
 * `set` finish by printing through FormatEntry, so their output has the same form as a line of
 * `list`.
 */
#include "App/cuberun/PrefsCommand.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Engine/Crypto/Crypto.h"
#include "Engine/Storage/DataFolder.h"
#include "Engine/Storage/FileUtil.h"

namespace cuberun {
namespace {

constexpr std::string_view kStoreFile = engine::SettingsStore::kFileName;

const char* TypeName(engine::SettingsStore::Entry::Type type) {
  switch (type) {
    case engine::SettingsStore::Entry::Type::Int: return "int";
    case engine::SettingsStore::Entry::Type::Float: return "float";
    case engine::SettingsStore::Entry::Type::String: return "string";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}

// The array kinds the game saves, as the first byte of the block names them (the game's
// PlayerPrefsX numbering), with their components per element.
struct ArrayKind {
  std::string_view name;
  // First byte of the decoded block. The codes in the table differ, so a block can match one row
  // at most.
  std::uint8_t code;
  // Each component takes four bytes, so a vec3array element is 12 bytes long.
  std::size_t components;
  // Says whether the four bytes are the bits of a float or a signed 32-bit integer.
  bool floats;
};
constexpr ArrayKind kArrayKinds[] = {
    {"intarray", 1, 1, false},
    {"floatarray", 0, 1, true},
    {"vec3array", 5, 3, true},
};

// The result points into the constant table, so it stays valid for the whole run. Null means the
// word is not an array kind, which Run uses to tell arrays from plain types.
const ArrayKind* KindNamed(std::string_view name) {
  for (const auto& kind : kArrayKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

std::string FloatText(float f) {
  char buf[32];
  // Without a format or precision, to_chars writes the shortest text that reads back as the same
  // float: 0.1f gives "0.1". The text has no terminating zero, so its end comes from ptr.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, ec == std::errc() ? ptr : buf);
}

// "intarray 1 2" for a string that is a whole, well-formed saved array; nullopt for any
// other text, which then prints as the string it is.
std::optional<std::string> DecodeArray(const std::string& text) {
  // A block is the kind byte followed by little-endian 32-bit words. The nine bytes 1, 1 0 0 0, 2
  // 0 0 0 have 8 bytes after the kind, a multiple of 4, and come out as "intarray 1 2".
  const auto block = engine::Crypto::Base64Decode(text);
  if (!block || block->empty()) return std::nullopt;
  for (const auto& kind : kArrayKinds) {
    const std::size_t elementBytes = 4 * kind.components;
    // The length test keeps the reads below inside the block, since only whole elements get past
    // it. A block holding just the kind byte passes too and prints as the bare kind name, an empty
    // array.
    if ((*block)[0] != kind.code || (block->size() - 1) % elementBytes != 0) continue;
    std::string out(kind.name);
    for (std::size_t at = 1; at < block->size(); at += elementBytes) {
      out += ' ';
      for (std::size_t c = 0; c < kind.components; ++c) {
        const std::size_t o = at + 4 * c;
        // The word is put together byte by byte, so the result does not depend on the byte order
        // of the machine. PutUInt32 writes the same order.
        const std::uint32_t bits = std::uint32_t{(*block)[o]} | std::uint32_t{(*block)[o + 1]} << 8 |
                                   std::uint32_t{(*block)[o + 2]} << 16 |
                                   std::uint32_t{(*block)[o + 3]} << 24;
        if (c > 0) out += ',';
        out += kind.floats ? FloatText(std::bit_cast<float>(bits))
                           : std::to_string(static_cast<std::int32_t>(bits));
      }
    }
    return out;
  }
  return std::nullopt;
}

std::optional<engine::SettingsStore::Entry> Find(const engine::SettingsStore& store, std::string_view key) {
  // A linear search that returns a copy, so the entry can still be printed after its key has been
  // deleted.
  for (auto& e : store.List()) {
    if (e.key == key) return e;
  }
  return std::nullopt;
}

// A number read from the whole of `text`, or why it is not one.
template <class T>
std::optional<T> Number(std::string_view text, std::string& why) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and still reports success, so "12x" is
  // refused only by this test. It takes no leading space or plus sign either.
  const bool whole = ptr == text.data() + text.size() && !text.empty();
  if constexpr (std::is_floating_point_v<T>) {
    // On an out-of-range number such as 1e99, from_chars still moves ptr past the digits. That
    // lets a number that is too large get its own message, apart from text that is no number.
    if (ec == std::errc::result_out_of_range && whole) {
      why = "'" + std::string(text) + "' is out of single-precision range";
      return std::nullopt;
    }
    // from_chars accepts "inf" and "nan" as floats; the isfinite test turns them away.
    if (ec != std::errc() || !whole || !std::isfinite(value)) {
      why = "'" + std::string(text) + "' is not a finite number";
      return std::nullopt;
    }
  } else if (ec != std::errc() || !whole) {
    // Covers overflow as well as bad text: 2147483648 is one above the largest value and ends
    // here.
    why = "'" + std::string(text) + "' is not a 32-bit whole number";
    return std::nullopt;
  }
  return value;
}

void PutUInt32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Lowest byte first: 258 is stored as 2, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The saved-array text of `values` (one word per element, "x,y,z" for vectors).
std::optional<std::string> EncodeArray(const ArrayKind& kind, std::span<const std::string_view> values,
                                       std::string& why) {
  // With no values the block stays this single byte, which DecodeArray reads back as an empty
  // array.
  std::vector<std::uint8_t> block{kind.code};
  for (std::string_view word : values) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
      const auto comma = word.find(',', from);
      // A count of npos means the rest of the word. "1,0.5,-2" splits into three parts, while
      // "1,,2" yields an empty middle part that Number refuses later.
      parts.push_back(word.substr(from, comma == std::string_view::npos ? comma : comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    // The split yields at least one part even for an empty word, so such a word passes here for a
    // one-component kind and fails in Number.
    if (parts.size() != kind.components) {
      why = "'" + std::string(word) + "' is not " +
            (kind.components == 1 ? "one number" : "three numbers x,y,z");
      return std::nullopt;
    }
    for (std::string_view part : parts) {
      if (kind.floats) {
        // Number has already filled `why` when it fails, so the caller can print the reason as it
        // is.
        const auto f = Number<float>(part, why);
        if (!f) return std::nullopt;
        PutUInt32(block, std::bit_cast<std::uint32_t>(*f));
      } else {
        const auto i = Number<std::int32_t>(part, why);
        if (!i) return std::nullopt;
        PutUInt32(block, static_cast<std::uint32_t>(*i));
      }
    }
  }
  return engine::Crypto::Base64Encode(block);
}

}  // namespace

std::string PrefsCommand::Usage() {
  return "usage: cuberun prefs list [--data-dir DIR]\n"
         "       cuberun prefs get KEY [--data-dir DIR]\n"
         "       cuberun prefs set KEY int|float|string VALUE [--data-dir DIR]\n"
         "       cuberun prefs set KEY intarray|floatarray|vec3array [VALUE...] [--data-dir DIR]\n"
         "       cuberun prefs delete KEY [--data-dir DIR]\n"
         "\n"
         "Reads and edits the saved settings of a data folder (default as for the game).\n"
         "Prints one \"KEY TYPE VALUE\" line per value; saved arrays print as their elements,\n"
         "a vector as x,y,z (e.g. \"set cubeInMergeFieldPositionArray vec3array 1,0.5,-2\").\n"
         "list and get only read: they change nothing and work on a read-only folder.\n"
         "\n"
         "exit status: 0 done, 1 the store could not be read or written, 2 a usage error\n"
         "(nothing changed), 3 get or delete of a key that holds no value.\n";
}

std::string PrefsCommand::FormatEntry(const engine::SettingsStore::Entry& entry) {
  std::string line = entry.key + " ";
  // The alternative held by the variant picks the form of the value; entry.type only supplies the
  // printed name.
  if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
    line += std::string(TypeName(entry.type)) + " " + std::to_string(*i);
  } else if (const auto* f = std::get_if<float>(&entry.value)) {
    line += std::string(TypeName(entry.type)) + " " + FloatText(*f);
  } else {
    const auto& text = std::get<std::string>(entry.value);
    // The store does not mark arrays, so any string that decodes as one prints as one: the text
    // "AQ==" is the single byte 1 and shows as an empty intarray.
    const auto array = DecodeArray(text);
    line += array ? *array : std::string(TypeName(entry.type)) + " " + text;
  }
  return line;
}

int PrefsCommand::Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::vector<std::string_view> words;
  std::string dataDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Only in place of the command: after it, "--help" may be a value to store.
    if (words.empty() && (args[i] == "--help" || args[i] == "-h")) {
      out << Usage();
      return kOk;
    }
    // The folder option is taken out wherever it stands, so the remaining words are the command,
    // key, type and values in order. If it is given twice, the later one counts.
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "cuberun prefs: --data-dir needs a folder\n" << Usage();
        return kUsage;
      }
      dataDir = args[++i];
    } else if (args[i].starts_with("--data-dir=")) {
      // 11 is the length of "--data-dir=".
      dataDir = args[i].substr(11);
    } else {
      words.push_back(args[i]);
    }
  }
  // Prints the reason with the usage text and hands back the status, so a check can report and
  // leave in one return statement.
  auto usage = [&](std::string_view why) {
    err << "cuberun prefs: " << why << "\n" << Usage();
    return kUsage;
  };
  if (words.empty()) return usage("missing command");
  const std::string_view command = words[0];
  // The size test comes first because words[2] exists only from three words on. An array takes any
  // number of values, so "set KEY intarray" is complete and stores an empty array.
  const bool arraySet = command == "set" && words.size() >= 3 && KindNamed(words[2]) != nullptr;
  // words is not empty here, so 0 can never be a real count and serves to mark an unknown command.
  const std::size_t expected = command == "list" ? 1
                               : command == "get" || command == "delete" ? 2
                               : command == "set" ? 4
                                                  : 0;
  if (expected == 0) return usage("unknown command '" + std::string(command) + "'");
  if (arraySet ? words.size() < 3 : words.size() != expected) {
    return usage("wrong number of arguments for '" + std::string(command) + "'");
  }

  const std::filesystem::path folder = engine::DataFolder::Resolve(dataDir);
  const std::filesystem::path file = folder / kStoreFile;
  const bool writes = command == "set" || command == "delete";
  std::string value;  // what `set` stores
  // Arrays and plain strings both keep this type; only int and float change it.
  engine::SettingsStore::Entry::Type type = engine::SettingsStore::Entry::Type::String;
  if (command == "set") {
    // Checked before the store is touched, so a mistake changes nothing.
    if (words[1].empty()) return usage("the key must not be empty");
    const std::string_view typeWord = words[2];
    std::string why;
    if (const ArrayKind* kind = KindNamed(typeWord)) {
      // The first three words are the command, the key and the kind; what follows are the
      // elements.
      const auto encoded = EncodeArray(*kind, std::span(words).subspan(3), why);
      if (!encoded) return usage(why);
      value = *encoded;
    } else if (typeWord == "int") {
      // Parsed here only to check it. The text itself is kept in `value` and parsed again when it
      // is stored.
      if (!Number<std::int32_t>(words[3], why)) return usage(why);
      type = engine::SettingsStore::Entry::Type::Int;
    } else if (typeWord == "float") {
      if (!Number<float>(words[3], why)) return usage(why);
      type = engine::SettingsStore::Entry::Type::Float;
    } else if (typeWord != "string") {
      return usage("type '" + std::string(typeWord) +
                   "' is none of int, float, string, intarray, floatarray, vec3array");
    }
    if (!KindNamed(typeWord)) value = words[3];
  }

  std::error_code ec;
  // The overload with an error code is used so that a failing lookup does not throw.
  if (!writes && !std::filesystem::exists(file, ec)) {
    // A read must not leave an empty store (or a folder) behind where there was none.
    if (command == "list") return kOk;
    err << "cuberun prefs: no value under '" << words[1] << "'\n";
    return kMissingKey;
  }
  if (writes) engine::FileUtil::CreatePrivateDirectories(folder);

  // The store logs its own trouble (a damaged file, a failed save); that goes to stderr
  // with the rest of this command's messages.
  engine::SettingsStore store(file, writes ? engine::SettingsStore::OpenMode::ReadWrite
                                           : engine::SettingsStore::OpenMode::ReadOnly);
  if (!store.IsPersistent()) {
    err << "cuberun prefs: cannot open " << file.string() << ": " << store.OpenError() << "\n";
    return kStoreFailed;
  }

  if (command == "list") {
    for (const auto& entry : store.List()) out << FormatEntry(entry) << '\n';
    return kOk;
  }
  const std::string key(words[1]);
  if (command == "get" || command == "delete") {
    // Taken before the deletion, so `delete` can show the value it removed, and only once the save
    // has succeeded.
    const auto entry = Find(store, key);
    if (!entry) {
      err << "cuberun prefs: no value under '" << key << "'\n";
      return kMissingKey;
    }
    if (command == "delete") {
      store.DeleteKey(key);
      if (!store.Save()) {
        err << "cuberun prefs: could not save the store\n";
        return kStoreFailed;
      }
    }
    out << FormatEntry(*entry) << '\n';
    return kOk;
  }
  std::string why;
  // The dereferenced results hold a number because the same text passed the same Number check
  // before the store was opened.
  switch (type) {
    case engine::SettingsStore::Entry::Type::Int: store.SetInt(key, *Number<std::int32_t>(value, why)); break;
    case engine::SettingsStore::Entry::Type::Float: store.SetFloat(key, *Number<float>(value, why)); break;
    case engine::SettingsStore::Entry::Type::String: store.SetString(key, value); break;
  }
  if (!store.Save()) {
    err << "cuberun prefs: could not save the store\n";
    return kStoreFailed;
  }
  // Read back from the store instead of echoing the arguments, so the line shows what was stored:
  // "set k float 0.10" prints "k float 0.1".
  out << FormatEntry(*Find(store, key)) << '\n';
  return kOk;
}

}  // namespace cuberun
