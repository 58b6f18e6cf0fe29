/*
 * Derives the header expected for a message and compares a received one with it. The constructor
 * settles the client id once; Verify then calls ExpectedHeader, which calls Token, for each
 * message. Nothing changes after construction.
 */
#include "App/ApiServer/RequestSignature.h"

#include <cctype>

#include "Engine/Crypto/Crypto.h"

namespace apiserver {

namespace {

std::string Trim(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative values, which a plain char can hold.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

RequestSignature::RequestSignature(std::string apiKey, std::string secret)
    : secret_(std::move(secret)) {
  clientId_ = Trim(apiKey);
  // The fallback hashes secret_, since the parameter has been moved from. Only the key is trimmed;
  // blanks in the secret count.
  if (clientId_.empty()) clientId_ = engine::Crypto::ToHex(engine::Crypto::Md5(secret_));
}

std::string RequestSignature::Token(std::string_view message) const {
  const auto mac = engine::Crypto::HmacSha256(secret_, message);
  std::string text = engine::Crypto::Base64Encode(mac);
  // A 32-byte MAC encodes to 44 characters with exactly one "=" at the end, so this removes
  // padding and no data.
  text.pop_back();
  return text;
}

std::string RequestSignature::ExpectedHeader(std::string_view message) const {
  return "HMAC " + clientId_ + " " + Token(message);
}

bool RequestSignature::Verify(std::string_view header, std::string_view message) const {
  // Only the scheme word is case-blind: the JSON helpers write "HMAC", the web-request
  // helpers "hmac"; the rest must match byte for byte.
  const std::string expected = ExpectedHeader(message);
  if (header.size() != expected.size() || header.size() < 5) return false;
  // The five characters include the space, so "Hmac " passes and "hmacx" does not.
  const bool schemeOk = Lower(header.substr(0, 5)) == "hmac ";
  const bool restOk = ConstantTimeEquals(header.substr(5), std::string_view(expected).substr(5));
  return schemeOk && restOk;
}

bool RequestSignature::ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences accumulate instead of ending the loop: 'a' against 'b' leaves 3, and later equal
    // bytes cannot clear it.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace apiserver
