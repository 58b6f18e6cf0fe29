#include "Nimbo/Tools/Utils/LogExcerpt.h"

namespace Nimbo {

std::string LogExcerpt(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  std::size_t end = max;
  // Back off continuation bytes (10xxxxxx) so the cut falls between characters.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... [cut, " + std::to_string(text.size()) + " bytes]";
}

}  // namespace Nimbo
