// The service layer's JSON document on any text: parsing never crashes or recurses without
// bound, and whatever parses writes, copies and reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Nimbo/Tools/Utils/JSONNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto node = Nimbo::JSONNode::TryParse(text);
  if (!node) return 0;

  const std::string compact = node->ToString();
  (void)node->ToString(2);
  if (node->Clone().ToString() != compact) __builtin_trap();
  const auto again = Nimbo::JSONNode::TryParse(compact);
  if (!again || again->ToString() != compact) __builtin_trap();

  // The read side: members, conversions and missing keys.
  for (const std::string& key : node->Keys()) (void)(*node)[key].Value();
  for (const Nimbo::JSONNode& child : node->Values()) {
    (void)child.AsLong();
    (void)child.AsBool();
    (void)child["missing"].IsNull();
  }
  return 0;
}
