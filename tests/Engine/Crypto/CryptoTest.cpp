/*
 * Checks the hashes, the keyed hash and the Base64 codec against published vectors, then tests the
 * codec further with round trips and malformed text. Digests come back as raw bytes and are turned
 * into lowercase hex for comparison. Decoding returns an optional that is empty on rejection, and
 * the strictness tests together require that each byte sequence has exactly one accepted text.
 */
#include "Engine/Crypto/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Random.h"

namespace engine {
namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Turns each pair of hex digits into one byte, so "0a" becomes the byte 10; a single digit left at
// the end is dropped.
std::string FromHex(std::string_view hex) {
  std::string out;
  // Written as i + 1 < size because size() - 1 would wrap around to a huge value for an empty
  // string.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

TEST(CryptoTest, HmacSha256MatchesRfc4231) {
  struct Case {
    const char* name;
    std::string key, data, mac;  // mac may be truncated (test case 5)
  };
  // Keys of 131 bytes exceed SHA-256's 64-byte block, so they take the path where the key is
  // hashed first; the shorter ones are padded instead.
  const Case cases[] = {
      {"1", Repeat('\x0b', 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"2", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"3", Repeat('\xaa', 20), Repeat('\xdd', 50),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Repeat('\xcd', 50),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"5", Repeat('\x0c', 20), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
      {"6", Repeat('\xaa', 131), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"7", Repeat('\xaa', 131),
       "This is a test using a larger than block-size key and a larger than block-size "
       "data. The key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    const std::string hex = Crypto::ToHex(Crypto::HmacSha256(c.key, c.data));
    // Cut to the length of the expected text: case 5 lists 32 hex digits, half of the 64 that a
    // full result has.
    EXPECT_EQ(hex.substr(0, c.mac.size()), c.mac) << "RFC 4231 case " << c.name;
  }
  // An empty key is legal HMAC input.
  EXPECT_EQ(Crypto::ToHex(Crypto::HmacSha256("", "")),
            "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(CryptoTest, DigestsMatchKnownVectors) {
  struct Case {
    std::string input, md5, sha256;
  };
  // MD5 from RFC 1321 A.5; SHA-256 from FIPS 180-2 where given.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"a", "0cc175b9c0f1b6a831c399e269772661", ""},
      {"abc", "900150983cd24fb0d6963f7d28e17f72",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", ""},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f", ""},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a", ""},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) {
    // Rows leave a column blank where no digest is listed. The test looks at the expected digest,
    // not the input, so the row with empty input is still hashed.
    if (!c.md5.empty()) {
      EXPECT_EQ(Crypto::ToHex(Crypto::Md5(c.input)), c.md5) << c.input;
    }
    if (!c.sha256.empty()) {
      EXPECT_EQ(Crypto::ToHex(Crypto::Sha256(c.input)), c.sha256) << c.input;
    }
  }
}

TEST(CryptoTest, Base64MatchesRfc4648) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Crypto::Base64Encode(plain), encoded);
    auto decoded = Crypto::Base64Decode(encoded);
    // Stops the test here on a failed decode, since the next check dereferences the optional.
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
  }
}

TEST(CryptoTest, Base64RoundTripsEveryByteAndUsesBothHighCharacters) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (std::size_t len : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{256}}) {
    // Takes the last len bytes, so length 1 is just 0xff. Lengths 1, 2 and 3 need two, one and no
    // padding characters, and 256 covers every byte value.
    const std::vector<std::uint8_t> bytes(all.end() - static_cast<std::ptrdiff_t>(len), all.end());
    const std::string text = Crypto::Base64Encode(bytes);
    // 256 bytes make 86 groups of four, 344 characters, which some encoders would wrap into lines.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Crypto::Base64Decode(text), bytes) << len;
  }
  // The bits of fb ff split into 62, 63 and 60, which are '+', '/' and '8'; the missing third byte
  // becomes '='.
  EXPECT_EQ(Crypto::Base64Encode(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(CryptoTest, Base64DecodeRejectsMalformedInput) {
  // In the last two entries the final character carries bits that belong to no byte. 'h' is 33,
  // binary 100001, and its low four bits must be zero, as in "Zg=="; '9' is 61, binary 111101, and
  // its low two bits must be zero, as in "Zm8=".
  const char* bad[] = {
      "Zg",        // missing padding
      "Zg=",       // short padding
      "Z===",      // too much padding
      "====",      //
      "Zm9=v===",  // padding inside
      "Zg==Zg==",  // padding before the end
      "Zm9v YmFy", // whitespace
      "Zm9v\n",    //
      "Zm!v",      // outside the alphabet
      "Zm9-",      // URL-safe alphabet is not standard Base64
      "Zh==",      // non-zero bits after the last byte
      "Zm9=",      //
  };
  for (const char* text : bad) EXPECT_FALSE(Crypto::Base64Decode(text).has_value()) << text;

  // Arbitrary input never crashes, and whatever decodes re-encodes to the same text.
  Random r(11);
  // Mixes valid characters with padding, the URL-safe pair and whitespace, so that both accepted
  // and rejected texts can come up.
  const std::string alphabet = "ABCxyz019+/=-_ \n";
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    const int len = r.Range(0, 13);
    for (int j = 0; j < len; ++j) {
      text += alphabet[static_cast<std::size_t>(r.Range(0, static_cast<int>(alphabet.size())))];
    }
    if (auto decoded = Crypto::Base64Decode(text)) {
      // Holds only for a strict decoder: one that ignored the spare bits would take "Zh==" and
      // give back "Zg==", and one that skipped whitespace would lose it.
      EXPECT_EQ(Crypto::Base64Encode(*decoded), text);
    }
  }
}

}  // namespace
}  // namespace engine
