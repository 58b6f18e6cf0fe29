#pragma once
// A one-line text field. A press on it focuses it (a press elsewhere ends the edit);
// while focused it takes the text typed each frame (Input::inputString(): "\b" deletes
// the last character, "\n" or "\r" ends the edit). Limits and content rules apply to
// typed and assigned text alike; characters count as Unicode code points.
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/Object.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace engine {

class Text;
class Graphic;

class InputField : public Selectable {
 public:
  enum class ContentType : std::uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };

  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: none
  char asteriskChar = '*';
  Ref<Text> textComponent;  // shows the text (masked when a password)
  Ref<Graphic> placeholder; // enabled while the text is empty
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  InputField() = default;
  // A copy keeps text and settings but is not focused.
  InputField(const InputField& other);

  const std::string& text() const { return text_; }
  // Raises onValueChanged when the (filtered, limited) text changes.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);
  bool masked() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }
  void SetMasked(bool on) { contentType = on ? ContentType::Password : ContentType::Standard; UpdateLabel(); }
  // What the label shows: the text, or one asterisk per character when masked.
  std::string displayText() const;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit (raising onEndEdit) when focused.
  void DeactivateInputField();
  // Typed text while focused (the event system feeds Input::inputString()).
  void ProcessTyped(std::string_view typed);

  void OnPointerDown(Vector2) override {
    if (IsInteractable()) ActivateInputField();
  }
  void Awake() override { UpdateLabel(); }
  void OnDisable() override { DeactivateInputField(); }

 private:
  std::string Filter(std::string_view in) const;
  bool Accepts(char32_t c, std::string_view current) const;
  void UpdateLabel();

  std::string text_;
  bool focused_ = false;
};

}  // namespace engine
