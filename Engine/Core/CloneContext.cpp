#include "Engine/Core/CloneContext.h"

namespace engine {

CloneContext::CloneContext() : outer_(active_) { active_ = this; }

CloneContext::~CloneContext() { active_ = outer_; }

void CloneContext::Untrack(RefBase& ref) {
  // Temporaries die soon after they were made: search from the back.
  for (auto it = refs_.rbegin(); it != refs_.rend(); ++it) {
    if (*it == &ref) {
      *it = nullptr;
      return;
    }
  }
}

void CloneContext::Remap() {
  for (RefBase* ref : refs_) {
    if (!ref || !ref->obj_) continue;
    auto it = map_.find(ref->obj_);
    // Only a Ref that still names its live source object is redirected.
    if (it == map_.end() || ref->Resolve() == nullptr) continue;
    ref->obj_ = it->second;
    ref->id_ = it->second->id();
  }
  refs_.clear();
}

}  // namespace engine
