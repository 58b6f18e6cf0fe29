/*
 * Looks up the graphic's rectangle and, on joining, marks an active one as a possible hit target.
 */
#include "Engine/UI/Graphic.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(transform()); }

void Graphic::JoinEngineLists() {
  if (RectTransform* rt = RectTransform::OfActive(transform())) rt->NoteHitCandidate();
}

}  // namespace engine
