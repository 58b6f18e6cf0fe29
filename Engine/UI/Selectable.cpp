/*
 * When a control joins the engine lists, flags its active rectangle so the pointer cast will
 * consider it.
 */
#include "Engine/UI/Selectable.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/RectTransform.h"

namespace engine {

RectTransform* Selectable::rectTransform() const { return RectTransform::Of(transform()); }

void Selectable::JoinEngineLists() {
  if (RectTransform* rt = RectTransform::OfActive(transform())) rt->NoteHitCandidate();
}

}  // namespace engine
