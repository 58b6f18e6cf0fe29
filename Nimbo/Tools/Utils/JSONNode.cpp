/*
 * Holds JSON values as handles onto shared nodes: copying a handle does not copy the tree, and a
 * change made to a node through one handle shows in the others, while Clone builds a separate
 * tree. Text is measured for nesting, parsed by nlohmann::json and converted into nodes; writing
 * converts them back. Looking up a missing member yields a placeholder that remembers its place,
 * and the first write to it creates the missing parents. Numeric and boolean conversions fall back
 * to zero or false instead of throwing.
 */
#include "Nimbo/Tools/Utils/JSONNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "Nimbo/Tools/Utils/LogExcerpt.h"

namespace Nimbo {

// One node of the tree. The type tells which of the value fields counts; members are filled only
// for objects and items only for arrays, and other code here relies on both being empty otherwise.
struct JSONNode::Impl {
  JSONNodeType type = JSONNodeType::None;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<std::pair<std::string, std::shared_ptr<Impl>>> members;  // insertion order
  std::vector<std::shared_ptr<Impl>> items;
  Slot lazy;  // placeholders only: where the node goes once written to

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // Without recursion: a deep tree built by hand must not end the stack when it goes.
  // Children this node alone owns are emptied before they are released.
  ~Impl() {
    std::vector<std::shared_ptr<Impl>> pending;
    TakeChildren(pending);
    while (!pending.empty()) {
      std::shared_ptr<Impl> child = std::move(pending.back());
      pending.pop_back();
      // A count of one means the popped pointer is the last owner, so the child dies here and its
      // children join the list first. A child that a handle still holds keeps its own children.
      if (child && child.use_count() == 1) child->TakeChildren(pending);
    }
  }

  void TakeChildren(std::vector<std::shared_ptr<Impl>>& out) {
    for (auto& member : members) out.push_back(std::move(member.second));
    members.clear();
    for (auto& item : items) out.push_back(std::move(item));
    items.clear();
  }

  static std::shared_ptr<Impl> Make(JSONNodeType t) {
    auto impl = std::make_shared<Impl>();
    impl->type = t;
    return impl;
  }
};

namespace {

using Ordered = nlohmann::ordered_json;

// Accepts the text only if all of it is a number after trimming spaces, tabs and one plus sign,
// which from_chars would refuse. " +1.5 " gives 1.5, while "12px" fails because parsing stops
// before the end.
bool ParseDouble(std::string_view text, double& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

std::string FormatNumber(double value) {
  // Whole numbers print without a fraction or exponent, so 3.0 gives "3". The bound keeps the cast
  // well inside long long; other values take the shortest text that reads back the same, so 0.1
  // gives "0.1".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Converts with truncation and saturation, because casting a double outside the target's range is
// undefined. For int, 2.9 gives 2 and 1e20 gives 2147483647.
template <class Int>
Int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr auto lo = static_cast<double>(std::numeric_limits<Int>::min());
  // For long long the maximum rounds up to 2^63, which no longer fits the type, so the test below
  // must include equality.
  constexpr auto hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= lo) return std::numeric_limits<Int>::min();
  if (value >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// The deepest nesting of brackets outside strings, stopping once past `limit`; the parser
// itself recurses, so the text is measured before it sees it.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // The exact depth no longer matters past the limit, so the rest of the text is not scanned.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      // Stray closing brackets can take the count below zero; the parser rejects such text by
      // itself.
      --depth;
    }
  }
  return deepest;
}

void CheckDepth(int depth) {
  if (depth > JSONNode::MAX_DEPTH) {
    throw JSONDepthError("JSON nested deeper than " + std::to_string(JSONNode::MAX_DEPTH) +
                         " levels");
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // Going through unsigned char matters: tolower is undefined for negative values other than EOF,
  // which bytes above 127 can become.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// The recursive walks over a tree: from the parser's values, back to them, and node to node. Each
// passes its depth down and lets CheckDepth throw before the recursion goes past MAX_DEPTH.
struct JSONNodeConvert {
  using Impl = JSONNode::Impl;

  // Depth counts containers: the text was measured, the guard keeps it so.
  static std::shared_ptr<Impl> FromJson(const Ordered& j, int depth = 0) {
    switch (j.type()) {
      case Ordered::value_t::object: {
        CheckDepth(depth + 1);
        auto impl = Impl::Make(JSONNodeType::Object);
        for (const auto& [key, value] : j.items()) {
          // Keys are already unique in the parsed object, so members are appended in its order
          // without a search.
          impl->members.emplace_back(key, FromJson(value, depth + 1));
        }
        return impl;
      }
      case Ordered::value_t::array: {
        CheckDepth(depth + 1);
        auto impl = Impl::Make(JSONNodeType::Array);
        for (const auto& value : j) impl->items.push_back(FromJson(value, depth + 1));
        return impl;
      }
      case Ordered::value_t::string: {
        auto impl = Impl::Make(JSONNodeType::String);
        impl->text = j.get<std::string>();
        return impl;
      }
      case Ordered::value_t::boolean: {
        auto impl = Impl::Make(JSONNodeType::Boolean);
        impl->boolean = j.get<bool>();
        return impl;
      }
      case Ordered::value_t::number_integer:
      case Ordered::value_t::number_unsigned:
      case Ordered::value_t::number_float: {
        auto impl = Impl::Make(JSONNodeType::Number);
        // Integers are held as doubles as well, so they are exact only up to 2^53 in size;
        // 9007199254740993 becomes 9007199254740992.
        impl->number = j.get<double>();
        return impl;
      }
      default:
        return Impl::Make(JSONNodeType::NullValue);
    }
  }

  static Ordered ToJson(const Impl& impl, int depth = 0) {
    switch (impl.type) {
      case JSONNodeType::Object: {
        CheckDepth(depth + 1);
        Ordered j = Ordered::object();
        for (const auto& [key, value] : impl.members) j[key] = ToJson(*value, depth + 1);
        return j;
      }
      case JSONNodeType::Array: {
        CheckDepth(depth + 1);
        Ordered j = Ordered::array();
        for (const auto& value : impl.items) j.push_back(ToJson(*value, depth + 1));
        return j;
      }
      case JSONNodeType::String:
        return impl.text;
      case JSONNodeType::Boolean:
        return impl.boolean;
      case JSONNodeType::Number:
        // Whole numbers are written as integers, so 3.0 becomes 3 and not 3.0. The bound lies just
        // under 2^63, about 9.22e18, so the cast cannot overflow; 1e19 stays a floating-point
        // value.
        if (std::isfinite(impl.number) && impl.number == std::trunc(impl.number) &&
            std::fabs(impl.number) < 9.2e18) {
          return static_cast<std::int64_t>(impl.number);
        }
        if (!std::isfinite(impl.number)) return nullptr;  // JSON has no NaN or infinity
        return impl.number;
      default:
        return nullptr;
    }
  }

  // Copies every level, so the result shares no node with the source. The lazy slot is not copied.
  static std::shared_ptr<Impl> Clone(const Impl& impl, int depth = 0) {
    if (impl.type == JSONNodeType::Object || impl.type == JSONNodeType::Array) CheckDepth(depth + 1);
    auto copy = Impl::Make(impl.type);
    copy->boolean = impl.boolean;
    copy->number = impl.number;
    copy->text = impl.text;
    for (const auto& [key, value] : impl.members) {
      copy->members.emplace_back(key, Clone(*value, depth + 1));
    }
    for (const auto& value : impl.items) copy->items.push_back(Clone(*value, depth + 1));
    return copy;
  }
};

// A default handle is a placeholder without a slot: writing to it gives it a type but stores it
// nowhere else.
JSONNode::JSONNode() : impl_(Impl::Make(JSONNodeType::None)) {}
JSONNode::JSONNode(std::nullptr_t) : impl_(Impl::Make(JSONNodeType::NullValue)) {}
JSONNode::JSONNode(bool value) : impl_(Impl::Make(JSONNodeType::Boolean)) {
  impl_->boolean = value;
}
JSONNode::JSONNode(int value) : JSONNode(static_cast<double>(value)) {}
JSONNode::JSONNode(long long value) : JSONNode(static_cast<double>(value)) {}
JSONNode::JSONNode(float value) : JSONNode(static_cast<double>(value)) {}
JSONNode::JSONNode(double value) : impl_(Impl::Make(JSONNodeType::Number)) {
  impl_->number = value;
}
JSONNode::JSONNode(std::string value) : impl_(Impl::Make(JSONNodeType::String)) {
  impl_->text = std::move(value);
}
JSONNode::JSONNode(std::string_view value) : JSONNode(std::string(value)) {}
// A null pointer becomes the empty string, since std::string must not be built from one.
JSONNode::JSONNode(const char* value) : JSONNode(std::string(value ? value : "")) {}
JSONNode::JSONNode(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
JSONNode::JSONNode(std::shared_ptr<Impl> impl, Slot slot)
    : impl_(std::move(impl)), slot_(std::move(slot)) {}

// Copies and moves produce plain handles: only the temporary a subscript returns stores.
JSONNode::JSONNode(const JSONNode& other) : impl_(other.impl_) {}
JSONNode::JSONNode(JSONNode&& other) noexcept : impl_(std::move(other.impl_)) {
  // The source gets a fresh node because the methods use impl_ without a null check.
  other.impl_ = Impl::Make(JSONNodeType::None);
}
JSONNode::~JSONNode() = default;

// Assigning to a named handle only rebinds it. After auto n = root["a"], the line n = other leaves
// root unchanged.
JSONNode& JSONNode::operator=(const JSONNode& other) & {
  impl_ = other.impl_;
  slot_ = {};
  return *this;
}

JSONNode& JSONNode::operator=(JSONNode&& other) & noexcept {
  // On self-assignment the node must stay, or the handle would lose its value to the fresh
  // placeholder.
  if (this != &other) {
    impl_ = std::move(other.impl_);
    other.impl_ = Impl::Make(JSONNodeType::None);
  }
  slot_ = {};
  return *this;
}

// Chosen when the left side is a temporary, as in root["a"] = value: the node goes into the parent
// that the slot names. The node is shared, not copied.
JSONNode& JSONNode::operator=(const JSONNode& other) && {
  // A placeholder written into a slot stores a real null.
  auto value = other.IsPlaceholder() ? Impl::Make(JSONNodeType::NullValue) : other.impl_;
  StoreInto(slot_, value);
  impl_ = std::move(value);
  return *this;
}

// Turns a placeholder into a real container and hooks it into its parent; nodes that already have
// a type are left alone. For root["a"]["b"] = value with "a" missing, storing "b" first makes the
// placeholder for "a" an object, which stores itself in root, and then "b" goes into it.
void JSONNode::Materialize(const std::shared_ptr<Impl>& impl, JSONNodeType as) {
  if (impl->type != JSONNodeType::None) return;
  impl->type = as;
  // The slot is taken out before storing, so the node is attached only once and keeps no link to
  // its old place.
  Slot slot = std::move(impl->lazy);
  impl->lazy = {};
  StoreInto(slot, impl);
}

void JSONNode::StoreInto(const Slot& slot, const std::shared_ptr<Impl>& value) {
  // The slot does not own its parent, so the parent may be gone by the time of the write.
  auto parent = slot.parent.lock();
  if (!parent) return;  // detached: there is nowhere to store
  Materialize(parent, slot.byIndex ? JSONNodeType::Array : JSONNodeType::Object);
  if (slot.byIndex) {
    if (parent->type != JSONNodeType::Array) return;
    // An index of -1 stands for appending. An index that has fallen outside the array since the
    // lookup appends as well.
    if (slot.index >= 0 && slot.index < static_cast<int>(parent->items.size())) {
      parent->items[static_cast<std::size_t>(slot.index)] = value;
    } else {
      parent->items.push_back(value);
    }
    return;
  }
  if (parent->type != JSONNodeType::Object) return;
  for (auto& [key, member] : parent->members) {
    if (key == slot.key) {
      // Replacing in place keeps the member's position; only new keys go to the end.
      member = value;
      return;
    }
  }
  parent->members.emplace_back(slot.key, value);
}

JSONNode JSONNode::NewObject() { return JSONNode(Impl::Make(JSONNodeType::Object)); }
JSONNode JSONNode::NewArray() { return JSONNode(Impl::Make(JSONNodeType::Array)); }

JSONNode JSONNode::Parse(std::string_view text) {
  std::string error;
  auto node = TryParse(text, &error);
  // TryParse folds syntax and depth errors into one text, so callers see JSONParseError for both.
  if (!node) throw JSONParseError(error);
  return *node;
}

std::optional<JSONNode> JSONNode::TryParse(std::string_view text, std::string* error) {
  try {
    // Measured first because the parser must not start on text nested too deeply. The error text
    // is written only on failure.
    if (NestingDepth(text, MAX_DEPTH) > MAX_DEPTH) {
      throw JSONDepthError("JSON nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
    }
    return JSONNode(JSONNodeConvert::FromJson(Ordered::parse(text)));
  } catch (const std::exception& e) {
    if (error) *error = LogExcerpt(e.what());  // the parser quotes the text it stopped at
    return std::nullopt;
  }
}

JSONNodeType JSONNode::Tag() const { return impl_->type; }

// Placeholders count as null too; IsPlaceholder tells a missing member from a stored null.
bool JSONNode::IsNull() const {
  return impl_->type == JSONNodeType::NullValue || impl_->type == JSONNodeType::None;
}

// A found member comes with its slot, so assigning to the result replaces it in the parent. A
// missing key gives a placeholder, and reading it adds nothing to the object.
JSONNode JSONNode::operator[](std::string_view key) const {
  Slot slot{impl_, std::string(key), -1, false};
  if (impl_->type == JSONNodeType::Object) {
    for (const auto& [k, member] : impl_->members) {
      if (k == key) return JSONNode(member, std::move(slot));
    }
  } else if (impl_->type != JSONNodeType::None) {
    return JSONNode();  // scalars and arrays have no members
  }
  auto placeholder = Impl::Make(JSONNodeType::None);
  // Both copies of the slot are needed: the node's serves nested writes and Add, the handle's
  // serves direct assignment.
  placeholder->lazy = slot;
  return JSONNode(std::move(placeholder), std::move(slot));
}

JSONNode JSONNode::operator[](int index) const {
  if (impl_->type == JSONNodeType::Array) {
    // A negative index is not counted from the end; it falls through to the appending placeholder
    // like one past the end.
    if (index >= 0 && index < static_cast<int>(impl_->items.size())) {
      return JSONNode(impl_->items[static_cast<std::size_t>(index)], Slot{impl_, {}, index, true});
    }
  } else if (impl_->type == JSONNodeType::Object) {
    // Objects answer by position too, read-only.
    if (index >= 0 && index < static_cast<int>(impl_->members.size())) {
      const auto& [key, member] = impl_->members[static_cast<std::size_t>(index)];
      return JSONNode(member, Slot{impl_, key, -1, false});
    }
    return JSONNode();
  } else if (impl_->type != JSONNodeType::None) {
    return JSONNode();
  }
  // Past the end (or on a placeholder): appends when written to.
  Slot slot{impl_, {}, -1, true};
  auto placeholder = Impl::Make(JSONNodeType::None);
  placeholder->lazy = slot;
  return JSONNode(std::move(placeholder), std::move(slot));
}

// Replaces the value when the key exists. An array ignores the key and appends, and a scalar is
// left unchanged.
void JSONNode::Add(std::string_view key, const JSONNode& node) {
  Materialize(impl_, JSONNodeType::Object);
  if (impl_->type == JSONNodeType::Array) {
    Add(node);
    return;
  }
  if (impl_->type != JSONNodeType::Object) return;
  // The node is shared with the caller's handle, so later additions through that handle show in
  // this tree.
  auto value = node.IsPlaceholder() ? Impl::Make(JSONNodeType::NullValue) : node.impl_;
  StoreInto(Slot{impl_, std::string(key), -1, false}, value);
}

void JSONNode::Add(const JSONNode& node) {
  // A placeholder becomes an array here, whereas the overload with a key makes it an object.
  Materialize(impl_, JSONNodeType::Array);
  auto value = node.IsPlaceholder() ? Impl::Make(JSONNodeType::NullValue) : node.impl_;
  if (impl_->type == JSONNodeType::Array) {
    impl_->items.push_back(value);
  } else if (impl_->type == JSONNodeType::Object) {
    // Objects need a key; a fresh positional one keeps the order visible.
    impl_->members.emplace_back(std::to_string(impl_->members.size()), value);
  }
}

JSONNode JSONNode::Remove(std::string_view key) {
  auto& members = impl_->members;
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->first == key) {
      // This handle keeps the node alive after the erase, so the caller can still use it.
      JSONNode removed(it->second);
      members.erase(it);
      return removed;
    }
  }
  return JSONNode();
}

JSONNode JSONNode::Remove(int index) {
  auto& items = impl_->items;
  if (impl_->type != JSONNodeType::Array || index < 0 || index >= static_cast<int>(items.size())) {
    // A wrong type or index gives a placeholder, and nothing is removed.
    return JSONNode();
  }
  JSONNode removed(items[static_cast<std::size_t>(index)]);
  items.erase(items.begin() + index);
  return removed;
}

// Compares node identity, not content: a separate node with equal text does not match. Only the
// first occurrence goes, and only direct children are searched.
JSONNode JSONNode::Remove(const JSONNode& node) {
  auto& members = impl_->members;
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->second == node.impl_) {
      members.erase(it);
      return node;
    }
  }
  auto& items = impl_->items;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (*it == node.impl_) {
      items.erase(it);
      return node;
    }
  }
  return JSONNode();
}

int JSONNode::Count() const {
  if (impl_->type == JSONNodeType::Object) return static_cast<int>(impl_->members.size());
  if (impl_->type == JSONNodeType::Array) return static_cast<int>(impl_->items.size());
  // Scalars, nulls and placeholders have no children.
  return 0;
}

bool JSONNode::HasKey(std::string_view key) const {
  return std::any_of(impl_->members.begin(), impl_->members.end(),
                     [&](const auto& m) { return m.first == key; });
}

std::vector<std::string> JSONNode::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(impl_->members.size());
  for (const auto& m : impl_->members) keys.push_back(m.first);
  return keys;
}

// The handles share the tree's nodes, so Add on one changes the tree, while assigning to one only
// rebinds it. Scalars give an empty list.
std::vector<JSONNode> JSONNode::Values() const {
  std::vector<JSONNode> values;
  if (impl_->type == JSONNodeType::Object) {
    for (const auto& [key, member] : impl_->members) {
      values.push_back(JSONNode(member, Slot{impl_, key, -1, false}));
    }
  } else if (impl_->type == JSONNodeType::Array) {
    for (std::size_t i = 0; i < impl_->items.size(); ++i) {
      values.push_back(JSONNode(impl_->items[i], Slot{impl_, {}, static_cast<int>(i), true}));
    }
  }
  return values;
}

std::string JSONNode::Value() const {
  switch (impl_->type) {
    case JSONNodeType::String:
      return impl_->text;
    case JSONNodeType::Number:
      return FormatNumber(impl_->number);
    case JSONNodeType::Boolean:
      return impl_->boolean ? "true" : "false";
    case JSONNodeType::NullValue:
      return "null";
    default:
      // Containers and placeholders have no text of their own; only a stored null answers "null".
      return {};
  }
}

double JSONNode::AsDouble() const {
  switch (impl_->type) {
    case JSONNodeType::Number:
      return impl_->number;
    case JSONNodeType::Boolean:
      return impl_->boolean ? 1.0 : 0.0;
    case JSONNodeType::String: {
      double value = 0.0;
      // Text that is not wholly a number counts as zero, so a caller cannot tell "abc" from "0" by
      // this result.
      return ParseDouble(impl_->text, value) ? value : 0.0;
    }
    default:
      return 0.0;
  }
}

float JSONNode::AsFloat() const { return static_cast<float>(AsDouble()); }
int JSONNode::AsInt() const { return ClampToInt<int>(AsDouble()); }

long long JSONNode::AsLong() const {
  if (impl_->type == JSONNodeType::String) {
    long long value = 0;
    const auto& t = impl_->text;
    // Integer text is tried directly first, since a double would lose digits: "9007199254740993"
    // stays exact. Text such as "12.7" does not end where the integer does and falls through to
    // the double, giving 12.
    const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return value;
  }
  return ClampToInt<long long>(AsDouble());
}

bool JSONNode::AsBool() const {
  switch (impl_->type) {
    case JSONNodeType::Boolean:
      return impl_->boolean;
    case JSONNodeType::Number:
      return impl_->number != 0.0;
    case JSONNodeType::String: {
      const auto lower = Lower(impl_->text);
      if (lower == "true") return true;
      if (lower == "false") return false;
      // Other text is true unless empty, so "0" and "no" are both true. The two words above match
      // in any letter case.
      return !impl_->text.empty();
    }
    default:
      return false;
  }
}

// The result is another handle to the same node, not a copy; on a type mismatch it is a detached
// placeholder.
JSONNode JSONNode::AsArray() const { return IsArray() ? JSONNode(impl_) : JSONNode(); }
JSONNode JSONNode::AsObject() const { return IsObject() ? JSONNode(impl_) : JSONNode(); }

JSONNode JSONNode::Clone() const {
  // The copy of a placeholder is detached, so writing to it does not reach the original's parent.
  if (IsPlaceholder()) return JSONNode();
  return JSONNode(JSONNodeConvert::Clone(*impl_));
}

std::string JSONNode::ToString() const { return ToString(JSONTextMode::Compact); }
std::string JSONNode::ToString(int indent) const { return ToString(JSONTextMode::Indent, indent); }

std::string JSONNode::ToString(JSONTextMode mode, int indent) const {
  // A placeholder gives empty text, whereas a stored null gives "null".
  if (IsPlaceholder()) return {};
  const auto j = JSONNodeConvert::ToJson(*impl_);
  // Text that is not UTF-8 is written with replacement characters instead of failing.
  return j.dump(mode == JSONTextMode::Indent ? indent : -1, ' ', false,
                Ordered::error_handler_t::replace);
}

// Compares the text form, so the number 3 equals "3" and a stored null equals "null".
bool operator==(const JSONNode& node, std::string_view text) {
  const std::string value = node.Value();
  return std::string_view(value) == text;
}

}  // namespace Nimbo
