#pragma once
// How log lines print numbers, in the game and the service layer alike: a float as the shortest text that reads back as
// the same single-precision value ("0.85", "21.849"), a boolean as "True"/"False".
#include <charconv>
#include <string>

namespace engine {

class LogFormat {
 public:
  static std::string Float(float value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
  }
  static const char* Bool(bool value) { return value ? "True" : "False"; }
};

}  // namespace engine
