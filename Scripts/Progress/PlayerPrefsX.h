#pragma once
// Booleans and arrays in the engine's settings store, which holds only ints, floats and
// strings: a bool is an int 1/0, an array is the Base64 text of a typed little-endian block.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"

class PlayerPrefsX {
 public:
  // Type codes of the block's first byte (the numbering is shared with the other array kinds
  // of the same format, which the game does not store).
  enum class ArrayType : unsigned char {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
  };

  static bool SetBool(std::string_view key, bool value);
  static bool GetBool(std::string_view key);
  static bool GetBool(std::string_view key, bool defaultValue);

  static bool SetIntArray(std::string_view key, std::span<const int> values);
  // Missing key: defaultSize entries of defaultValue. Corrupt or of another type: empty,
  // with an error line.
  static std::vector<int> GetIntArray(std::string_view key, int defaultValue = 0,
                                      int defaultSize = 0);

  static bool SetVector3Array(std::string_view key, std::span<const engine::Vector3> values);
  static std::vector<engine::Vector3> GetVector3Array(std::string_view key,
                                                      engine::Vector3 defaultValue = {},
                                                      int defaultSize = 0);
};
