/*
 * Computes digests and HMACs through OpenSSL's EVP interface, and converts bytes to and from
 * Base64 and to hex with code of its own. The text overloads view their input as bytes and forward
 * to the byte versions, so both give the same result for the same content. An OpenSSL failure is
 * logged and thrown, while malformed Base64 is an ordinary outcome returned as nullopt. No call
 * depends on an earlier one.
 */
#include "Engine/Crypto/Crypto.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "Engine/Log/Log.h"

namespace engine {
namespace {

// N must be the digest size of `md`: OpenSSL writes that many bytes into `out`, and `len` is
// compared with N after the write.
template <std::size_t N>
std::array<std::uint8_t, N> Digest(const EVP_MD* md, Crypto::Bytes data) {
  std::array<std::uint8_t, N> out{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1 || len != N) {
    // Only a broken OpenSSL installation gets here; an all-zero digest would be a silent lie.
    Log::Error("Crypto: digest failed");
    throw std::runtime_error("Crypto: digest failed");
  }
  return out;
}

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::array<std::uint8_t, 32> Crypto::HmacSha256(Bytes key, Bytes data) {
  std::array<std::uint8_t, 32> out{};
  std::size_t len = 0;
  // A zero-length key must still be a valid (non-null) pointer for OpenSSL.
  static const std::uint8_t kEmpty = 0;
  const std::uint8_t* keyPtr = key.empty() ? &kEmpty : key.data();
  // The call returns null on failure. `out.size()` is the room it may use, and `len` must come
  // back as the full 32 bytes.
  if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keyPtr, key.size(), data.data(),
                data.size(), out.data(), out.size(), &len) == nullptr ||
      len != out.size()) {
    Log::Error("Crypto: HMAC-SHA256 failed");
    throw std::runtime_error("Crypto: HMAC-SHA256 failed");
  }
  return out;
}

std::array<std::uint8_t, 32> Crypto::HmacSha256(std::string_view key, std::string_view data) {
  return HmacSha256(AsBytes(key), AsBytes(data));
}

std::array<std::uint8_t, 16> Crypto::Md5(Bytes data) { return Digest<16>(EVP_md5(), data); }
std::array<std::uint8_t, 16> Crypto::Md5(std::string_view data) { return Md5(AsBytes(data)); }
std::array<std::uint8_t, 32> Crypto::Sha256(Bytes data) { return Digest<32>(EVP_sha256(), data); }
std::array<std::uint8_t, 32> Crypto::Sha256(std::string_view data) {
  return Sha256(AsBytes(data));
}

std::string Crypto::Base64Encode(Bytes data) {
  std::string out;
  // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes become four 6-bit indexes: "Man" is 0x4D616E, which splits into 19, 22, 5, 46
    // and gives "TWFu".
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) |
                            data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = data.size() - i;
  // One leftover byte gives two characters and "==", two give three characters and "=". The
  // missing low bytes count as zero.
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (rest == 2) n |= std::uint32_t{data[i + 1]} << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Crypto::Base64Encode(std::string_view data) { return Base64Encode(AsBytes(data)); }

std::optional<std::vector<std::uint8_t>> Crypto::Base64Decode(std::string_view text) {
  // Empty text passes this test and decodes to an empty vector.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    // Padding is recognised in the last group alone. Any other '=' reaches Base64Value, which
    // returns -1, and the text is refused.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t n = 0;
    for (int j = 0; j < 4; ++j) {
      int v = 0;
      if (j < 4 - pad) {
        v = Base64Value(text[i + j]);
        if (v < 0) return std::nullopt;
      }
      // Padding shifts in zeros, so the bytes keep their places: "TQ==" gives 0x4D0000 and decodes
      // to 0x4D, while "TR==" gives 0x4D1000 and is refused below.
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    // Bits below the last full byte must be zero, so each byte string has one encoding.
    if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

std::string Crypto::ToHex(Bytes data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace engine
