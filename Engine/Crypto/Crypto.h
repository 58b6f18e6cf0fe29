#pragma once
// Hashes, HMAC and Base64 for request signing and checksums (OpenSSL underneath).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Crypto {
 public:
  using Bytes = std::span<const std::uint8_t>;

  static std::array<std::uint8_t, 32> HmacSha256(Bytes key, Bytes data);
  static std::array<std::uint8_t, 32> HmacSha256(std::string_view key, std::string_view data);
  static std::array<std::uint8_t, 16> Md5(Bytes data);
  static std::array<std::uint8_t, 16> Md5(std::string_view data);
  static std::array<std::uint8_t, 32> Sha256(Bytes data);
  static std::array<std::uint8_t, 32> Sha256(std::string_view data);

  // Standard alphabet with padding, no line breaks.
  static std::string Base64Encode(Bytes data);
  static std::string Base64Encode(std::string_view data);
  // Strict: nullopt for anything but canonical padded Base64 (no whitespace).
  static std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

  // Lowercase, two digits per byte.
  static std::string ToHex(Bytes data);

  static Bytes AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

}  // namespace engine
