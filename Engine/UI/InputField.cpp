/*
 * Filters, edits and displays a field's text, stepping through it by UTF-8 code point. Assigned
 * text passes through Filter; typed text is edited on a copy under the same Accepts rules and then
 * handed to SetText, so both routes end in one place that updates the label and raises
 * onValueChanged. Focus is held both here and in the event system, and ending an edit clears both
 * before onEndEdit is raised.
 */
#include "Engine/UI/InputField.h"

#include "Engine/UI/Graphic.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/EventSystem.h"

namespace engine {
namespace {

// One UTF-8 sequence from s at i; malformed bytes come back as single units so nothing
// is lost or read past the end.
std::size_t NextCodePoint(std::string_view s, std::size_t i, char32_t& out) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0xC3 starts with 110, so two bytes. A stray
  // continuation byte matches no pattern and counts as one.
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + len > s.size()) len = 1;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
      len = 1;
      break;
    }
  }
  if (len == 1) {
    out = b;
  } else {
    // The mask drops the length bits, then each further byte adds six: C3 A9 gives 3, then 3 * 64
    // + 0x29 = 0xE9.
    char32_t c = b & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out = c;
  }
  return len;
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t n = 0;
  char32_t c;
  for (std::size_t i = 0; i < s.size(); i += NextCodePoint(s, i, c)) ++n;
  return n;
}

void PopCodePoint(std::string& s) {
  if (s.empty()) return;
  // Steps back over continuation bytes to the lead byte, so a multi-byte character is removed
  // whole.
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char32_t c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// focused_ is left out and so starts false. A new setting must be listed here to be copied.
InputField::InputField(const InputField& other)
    : Selectable(other),
      contentType(other.contentType),
      characterLimit(other.characterLimit),
      asteriskChar(other.asteriskChar),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      onValueChanged(other.onValueChanged),
      onEndEdit(other.onEndEdit),
      text_(other.text_) {}

bool InputField::Accepts(char32_t c, std::string_view current) const {
  if (c < 0x20 || c == 0x7F) return false;  // control characters never enter the text
  switch (contentType) {
    case ContentType::IntegerNumber:
      // `current` is the text accepted so far, so a minus fits only at the front: "1-2" becomes
      // "12".
      return IsDigit(c) || (c == '-' && current.empty());
    case ContentType::DecimalNumber:
      return IsDigit(c) || (c == '-' && current.empty()) ||
             (c == '.' && current.find('.') == std::string_view::npos);
    case ContentType::Alphanumeric:
      return IsAlnum(c);
    case ContentType::Pin:
      return IsDigit(c);
    case ContentType::Standard:
    case ContentType::Password:
      return true;
  }
  return true;
}

std::string InputField::Filter(std::string_view in) const {
  std::string out;
  std::size_t count = 0;
  char32_t c;
  for (std::size_t i = 0, len; i < in.size(); i += len) {
    len = NextCodePoint(in, i, c);
    // Only accepted characters count towards the limit: with a limit of 2, a Pin field turns
    // "a1b23" into "12".
    if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
    if (!Accepts(c, out)) continue;
    out.append(in.substr(i, len));
    ++count;
  }
  return out;
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  text_ = Filter(text);
  UpdateLabel();
}

void InputField::SetText(std::string_view text) {
  std::string before = text_;
  SetTextWithoutNotify(text);
  if (text_ != before) onValueChanged.Invoke(text_);
}

std::string InputField::displayText() const {
  if (!masked()) return text_;
  return std::string(CodePointCount(text_), asteriskChar);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  // Set before SetFocus, which can end another field's edit and run its onEndEdit handlers.
  focused_ = true;
  EventSystem::SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a handler that calls back in returns at the guard and onEndEdit
  // is not raised twice.
  focused_ = false;
  EventSystem::ClearFocus(this);
  onEndEdit.Invoke(text_);
}

void InputField::ProcessTyped(std::string_view typed) {
  if (!focused_ || typed.empty()) return;
  // Working on a copy means one onValueChanged at most for the whole batch: "ab\bc" typed into an
  // empty Standard field reports just "ac". Anything after a line end is dropped.
  std::string next = text_;
  bool submit = false;
  char32_t c;
  for (std::size_t i = 0, len; i < typed.size() && !submit; i += len) {
    len = NextCodePoint(typed, i, c);
    if (c == '\b') {
      PopCodePoint(next);
    } else if (c == '\n' || c == '\r') {
      submit = true;
    } else if (Accepts(c, next) &&
               (characterLimit <= 0 || CodePointCount(next) < static_cast<std::size_t>(characterLimit))) {
      next.append(typed.substr(i, len));
    }
  }
  SetText(next);
  // Runs after SetText so that onEndEdit receives the final text.
  if (submit) DeactivateInputField();
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.get()) label->text = displayText();
  if (Graphic* ph = placeholder.get()) ph->SetEnabled(text_.empty());
}

}  // namespace engine
