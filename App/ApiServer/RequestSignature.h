#pragma once
// Server side of the publisher's request signature: recomputes the "Authorization" header a
// client must have sent for a signed message and compares it in constant time.
#include <string>
#include <string_view>

namespace apiserver {

class RequestSignature {
 public:
  // apiKey: the game's API key (blanks around it ignored); when empty, clients identify
  // themselves with the MD5 of the secret instead, as the signing helpers do.
  RequestSignature(std::string apiKey, std::string secret);

  // Base64 of HMAC-SHA256(secret, message) without its final "=" (43 characters).
  std::string Token(std::string_view message) const;
  // The identifier a client puts between the scheme word and the token.
  const std::string& ClientId() const { return clientId_; }
  // "HMAC <client id> <token>".
  std::string ExpectedHeader(std::string_view message) const;

  // The header must carry the scheme word "HMAC" (any case), the client id and the token of
  // `message`; the comparison takes the same time wherever the first difference is.
  bool Verify(std::string_view authorizationHeader, std::string_view message) const;

  static bool ConstantTimeEquals(std::string_view a, std::string_view b);

 private:
  std::string secret_;
  std::string clientId_;
};

}  // namespace apiserver
