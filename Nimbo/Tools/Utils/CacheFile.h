/*
 * Offers two routes to one file: Create, Read and Update work with a whole T, while AddNode and
 * RemoveNode edit a single top-level member without needing T. Each edit rereads the file and
 * writes the full tree back. A missing or malformed file is logged as a warning. No lock spans the
 * read and the write, so callers must not edit the same file at the same time.
 */
#pragma once
// A typed JSON file in the persistent data folder ("<folder>/<name>.json"), read and written
// whole; writes replace the file in one step.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

template <class T>
class CacheFile {
 public:
  // An empty folder means the running engine's data folder.
  explicit CacheFile(std::string fileName, std::optional<T> data = std::nullopt,
                     std::filesystem::path folder = {})
      : _fileName(std::move(fileName)), _data(std::move(data)), _folder(std::move(folder)) {}

  std::filesystem::path Path() const {
    const auto folder = _folder.empty() ? engine::Engine::Current().dataFolder() : _folder;
    return folder / (_fileName + ".json");
  }

  // nullopt (with a warning) when the file is missing or does not hold a T.
  std::optional<T> Read() const {
    const auto text = engine::FileUtil::ReadText(Path());
    if (!text) {
      engine::Log::Warning(Path().string() + " doesn't exist !");
      return std::nullopt;
    }
    // With exceptions turned off, bad text comes back as a discarded value; valid JSON of the
    // wrong shape is caught separately below.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
      engine::Log::Warning(Path().string() + " is not valid JSON.");
      return std::nullopt;
    }
    try {
      return json.template get<T>();
    } catch (const nlohmann::json::exception& e) {
      engine::Log::Warning(Path().string() + " does not hold the expected data: " + e.what());
      return std::nullopt;
    }
  }

  void Create() {
    // An existing file is left untouched, even when the constructor was given data.
    if (std::filesystem::exists(Path())) {
      engine::Log::Warning(Path().string() + " already exist !");
      return;
    }
    // The seed is a JSON object, so AddNode and RemoveNode can work on the file when there is no
    // initial data.
    engine::FileUtil::WriteTextAtomic(Path(), R"({"":{}})");
    if (_data) Update(*_data);
  }

  bool Update(const T& data) {
    // The copy in memory is replaced first and stays replaced if the write fails.
    _data = data;
    return engine::FileUtil::WriteTextAtomic(Path(), nlohmann::json(data).dump(4));
  }

  void AddNode(const JSONNode& node, std::string_view key) {
    // A placeholder has no value to store, so the file stays as it is.
    if (node.IsPlaceholder()) return;
    auto root = ReadRoot();
    if (!root) return;
    root->Add(key, node);
    engine::FileUtil::WriteTextAtomic(Path(), root->ToString());
  }

  void RemoveNode(std::string_view key) {
    if (key.empty()) return;
    auto root = ReadRoot();
    if (!root) return;
    root->Remove(key);
    engine::FileUtil::WriteTextAtomic(Path(), root->ToString());
  }

 private:
  // Reads the raw tree instead of a T, so members that T does not know survive an edit.
  std::optional<JSONNode> ReadRoot() const {
    const auto text = engine::FileUtil::ReadText(Path());
    if (!text) {
      engine::Log::Warning(Path().string() + " doesn't exist !");
      return std::nullopt;
    }
    std::string error;
    auto root = JSONNode::TryParse(*text, &error);
    // Valid JSON with another root, such as an array, is refused too; the error text is then
    // empty.
    if (!root || !root->IsObject()) {
      engine::Log::Warning(Path().string() + " is not a JSON object: " + error);
      return std::nullopt;
    }
    return root;
  }

  std::string _fileName;
  std::optional<T> _data;
  std::filesystem::path _folder;
};

}  // namespace Nimbo
