#pragma once
// The service layer's JSON document: shared nodes with insertion-ordered objects and a
// placeholder for missing keys that joins its parent only when a value is written to it.
//
// A JSONNode is a handle: copies share one node, like object references. Writing through
// a subscript (`obj["a"] = 5`, `obj["a"]["b"] = x`) stores into the parent; assigning to a
// named handle (`JSONNode n = obj["a"]; n = 5;`) only rebinds that handle.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Nimbo {

enum class JSONNodeType { Array, Object, String, Number, NullValue, Boolean, None, Custom };
enum class JSONTextMode { Compact, Indent };

// Thrown by JSONNode::Parse for text that is not JSON or is nested too deeply.
class JSONParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by Clone and ToString for a tree built deeper than JSONNode::MAX_DEPTH (or one
// that contains itself): no input may drive the recursion to the stack's end.
class JSONDepthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JSONNode {
 public:
  // A placeholder (reads as null) that belongs to nothing.
  JSONNode();
  JSONNode(std::nullptr_t);                // NOLINT: a JSON null
  JSONNode(bool value);                    // NOLINT
  JSONNode(int value);                     // NOLINT
  JSONNode(long long value);               // NOLINT
  JSONNode(double value);                  // NOLINT
  JSONNode(float value);                   // NOLINT
  JSONNode(std::string value);             // NOLINT
  JSONNode(std::string_view value);        // NOLINT
  JSONNode(const char* value);             // NOLINT

  JSONNode(const JSONNode& other);
  JSONNode(JSONNode&& other) noexcept;
  ~JSONNode();

  // On a named handle: rebinds it. On the temporary a subscript returns: stores the value
  // into the parent under that key or position (creating a placeholder's parents too).
  JSONNode& operator=(const JSONNode& other) &;
  JSONNode& operator=(JSONNode&& other) & noexcept;
  JSONNode& operator=(const JSONNode& other) &&;

  // Containers nested deeper than this are refused by Parse, Clone and ToString.
  static constexpr int MAX_DEPTH = 256;

  static JSONNode NewObject();
  static JSONNode NewArray();

  // Throws JSONParseError on malformed text and on nesting deeper than MAX_DEPTH.
  static JSONNode Parse(std::string_view text);
  // nullopt on malformed text; the reason goes to *error when given.
  static std::optional<JSONNode> TryParse(std::string_view text, std::string* error = nullptr);

  JSONNodeType Tag() const;
  bool IsObject() const { return Tag() == JSONNodeType::Object; }
  bool IsArray() const { return Tag() == JSONNodeType::Array; }
  bool IsString() const { return Tag() == JSONNodeType::String; }
  bool IsNumber() const { return Tag() == JSONNodeType::Number; }
  bool IsBoolean() const { return Tag() == JSONNodeType::Boolean; }
  // True for JSON null and for placeholders.
  bool IsNull() const;
  // A missing member or position that has not been written to.
  bool IsPlaceholder() const { return Tag() == JSONNodeType::None; }

  // Member by key (objects) and element by position (arrays); a placeholder otherwise.
  JSONNode operator[](std::string_view key) const;
  JSONNode operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  JSONNode operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  JSONNode operator[](int index) const;

  // Replaces the value of an existing key in place, otherwise appends. A placeholder
  // becomes an object first.
  void Add(std::string_view key, const JSONNode& node);
  void Add(const char* key, const JSONNode& node) { Add(std::string_view(key), node); }
  void Add(const std::string& key, const JSONNode& node) { Add(std::string_view(key), node); }
  // Appends to an array (a placeholder becomes an array first).
  void Add(const JSONNode& node);
  // The removed node, or a placeholder when nothing matched.
  JSONNode Remove(std::string_view key);
  JSONNode Remove(const char* key) { return Remove(std::string_view(key)); }
  JSONNode Remove(const std::string& key) { return Remove(std::string_view(key)); }
  JSONNode Remove(int index);
  // Removes the member or element that is this very node.
  JSONNode Remove(const JSONNode& node);

  int Count() const;
  bool HasKey(std::string_view key) const;
  std::vector<std::string> Keys() const;
  std::vector<JSONNode> Values() const;
  std::vector<JSONNode> Children() const { return Values(); }

  // The text value: strings as they are, numbers in their shortest round-trip form ("3",
  // "0.25"), booleans "true"/"false", null "null", containers and placeholders "".
  std::string Value() const;
  operator std::string() const { return Value(); }  // NOLINT: implicit, as the model asks

  int AsInt() const;
  long long AsLong() const;
  float AsFloat() const;
  double AsDouble() const;
  bool AsBool() const;
  // This node when it is of that kind, otherwise a detached placeholder.
  JSONNode AsArray() const;
  JSONNode AsObject() const;

  // Deep copy; throws JSONDepthError past MAX_DEPTH.
  JSONNode Clone() const;

  // Throw JSONDepthError past MAX_DEPTH.
  std::string ToString() const;  // compact
  std::string ToString(int indent) const;
  std::string ToString(JSONTextMode mode, int indent = 4) const;

  // Same node (not same content).
  bool SameNode(const JSONNode& other) const { return impl_ == other.impl_; }
  friend bool operator==(const JSONNode& node, std::nullptr_t) { return node.IsNull(); }
  friend bool operator==(const JSONNode& node, std::string_view text);
  friend bool operator==(const JSONNode& node, const char* text) {
    return node == std::string_view(text);
  }

 private:
  struct Impl;
  // Where a node sits or would sit: parent, and key or position.
  struct Slot {
    std::weak_ptr<Impl> parent;
    std::string key;
    int index = -1;  // by position when byIndex; -1 appends
    bool byIndex = false;
  };

  explicit JSONNode(std::shared_ptr<Impl> impl);
  JSONNode(std::shared_ptr<Impl> impl, Slot slot);

  // Turns a placeholder into a real member of its parent (parents first).
  static void Materialize(const std::shared_ptr<Impl>& impl, JSONNodeType as);
  static void StoreInto(const Slot& slot, const std::shared_ptr<Impl>& value);

  friend struct JSONNodeConvert;

  std::shared_ptr<Impl> impl_;
  // Where a subscript found this node, so that assignment through it stores there.
  Slot slot_;
};

}  // namespace Nimbo
