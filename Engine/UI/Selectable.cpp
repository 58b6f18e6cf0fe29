#include "Engine/UI/Selectable.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/RectTransform.h"

namespace engine {

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

}  // namespace engine
