/*
 * Packs bools, int arrays and vector arrays into the settings store's ints and strings, and
 * unpacks them again. An array setter writes a type byte and then 32-bit words, and stores the
 * block as Base64 text. A getter returns the caller's defaults for a missing key; otherwise
 * ReadBlock checks the length and then the type before any word is read from offset 1.
 */
#include "Scripts/Progress/PlayerPrefsX.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Crypto/Crypto.h"
#include "Engine/Storage/SettingsStore.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

engine::SettingsStore& Store() { return engine::Engine::Current().settings(); }

// Shifts fix the byte order whatever the machine's own: 258 is appended as 2, 1, 0, 0.
void PutUInt32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Does no bounds check: four bytes must exist from offset on, which ReadBlock's length test
// guarantees for whole elements. Each byte is widened to unsigned first, as a promoted int shifted
// by 24 could run into the sign bit.
std::uint32_t ReadUInt32(const Bytes& in, std::size_t offset) {
  return std::uint32_t{in[offset]} | (std::uint32_t{in[offset + 1]} << 8) |
         (std::uint32_t{in[offset + 2]} << 16) | (std::uint32_t{in[offset + 3]} << 24);
}

// The decoded block when it is whole and of the expected type; nullopt (after the error
// line) otherwise. Text that is not Base64 at all counts as corrupt.
std::optional<Bytes> ReadBlock(std::string_view key, PlayerPrefsX::ArrayType type,
                               std::string_view typeName, std::size_t componentCount) {
  const auto decoded = engine::Crypto::Base64Decode(Store().GetString(key));
  const std::size_t elementBytes = 4 * componentCount;
  // Emptiness is tested first, because size() - 1 would wrap around on an empty block. With three
  // components an element takes 12 bytes, so 25 bytes hold two vectors and 24 are rejected; a lone
  // type byte passes as an empty array.
  if (!decoded || decoded->empty() || (decoded->size() - 1) % elementBytes != 0) {
    engine::Log::Error("Corrupt preference file for " + std::string(key));
    return std::nullopt;
  }
  if ((*decoded)[0] != static_cast<std::uint8_t>(type)) {
    engine::Log::Error(std::string(key) + " is not a " + std::string(typeName) + " array");
    return std::nullopt;
  }
  return decoded;
}

}  // namespace

bool PlayerPrefsX::SetBool(std::string_view key, bool value) {
  Store().SetInt(key, value ? 1 : 0);
  return true;
}

bool PlayerPrefsX::GetBool(std::string_view key) { return GetBool(key, false); }

bool PlayerPrefsX::GetBool(std::string_view key, bool defaultValue) {
  if (!Store().HasKey(key)) return defaultValue;
  return Store().GetInt(key) == 1;
}

bool PlayerPrefsX::SetIntArray(std::string_view key, std::span<const int> values) {
  Bytes block;
  block.reserve(1 + 4 * values.size());
  block.push_back(static_cast<std::uint8_t>(ArrayType::Int32));
  // The conversion keeps the bit pattern, so -1 is stored as four bytes of 255 and the cast in
  // GetIntArray turns it back into -1.
  for (const int v : values) PutUInt32(block, static_cast<std::uint32_t>(v));
  Store().SetString(key, engine::Crypto::Base64Encode(block));
  return true;
}

std::vector<int> PlayerPrefsX::GetIntArray(std::string_view key, int defaultValue,
                                           int defaultSize) {
  // A negative size is clamped to 0, since it would otherwise convert to a huge unsigned length.
  if (!Store().HasKey(key)) return std::vector<int>(std::max(defaultSize, 0), defaultValue);
  const auto block = ReadBlock(key, ArrayType::Int32, "Int32", 1);
  if (!block) return {};
  std::vector<int> values;
  values.reserve((block->size() - 1) / 4);
  for (std::size_t offset = 1; offset < block->size(); offset += 4) {
    values.push_back(static_cast<int>(ReadUInt32(*block, offset)));
  }
  return values;
}

bool PlayerPrefsX::SetVector3Array(std::string_view key, std::span<const engine::Vector3> values) {
  Bytes block;
  block.reserve(1 + 12 * values.size());
  block.push_back(static_cast<std::uint8_t>(ArrayType::Vector3));
  for (const auto& v : values) {
    // The raw bits are stored, not a decimal text, so no precision is lost. GetVector3Array relies
    // on this x, y, z order.
    PutUInt32(block, std::bit_cast<std::uint32_t>(v.x));
    PutUInt32(block, std::bit_cast<std::uint32_t>(v.y));
    PutUInt32(block, std::bit_cast<std::uint32_t>(v.z));
  }
  Store().SetString(key, engine::Crypto::Base64Encode(block));
  return true;
}

std::vector<engine::Vector3> PlayerPrefsX::GetVector3Array(std::string_view key,
                                                           engine::Vector3 defaultValue,
                                                           int defaultSize) {
  if (!Store().HasKey(key)) {
    return std::vector<engine::Vector3>(std::max(defaultSize, 0), defaultValue);
  }
  const auto block = ReadBlock(key, ArrayType::Vector3, "Vector3", 3);
  if (!block) return {};
  std::vector<engine::Vector3> values;
  values.reserve((block->size() - 1) / 12);
  // Vector i starts at 1 + 12 * i: the second has x at 13, y at 17 and z at 21.
  for (std::size_t offset = 1; offset < block->size(); offset += 12) {
    values.push_back({std::bit_cast<float>(ReadUInt32(*block, offset)),
                      std::bit_cast<float>(ReadUInt32(*block, offset + 4)),
                      std::bit_cast<float>(ReadUInt32(*block, offset + 8))});
  }
  return values;
}
