#pragma once
// The bookkeeping of one Instantiate: every Ref copied while the copy is being made is
// noted here, and once all objects are copied the notes pointing into the source
// hierarchy are redirected to the matching copies.
#include <unordered_map>
#include <vector>

#include "Engine/Core/Object.h"

namespace engine {

class CloneContext {
 public:
  CloneContext();
  ~CloneContext();  // ends the context (nested copies restore the outer one)
  CloneContext(const CloneContext&) = delete;
  CloneContext& operator=(const CloneContext&) = delete;

  static CloneContext* Active() { return active_; }

  void Track(RefBase& ref) { refs_.push_back(&ref); }
  void Untrack(RefBase& ref);
  void Map(const Object& source, Object& copy) { map_[&source] = &copy; }
  // Redirects every tracked Ref whose live target was copied.
  void Remap();

 private:
  static inline CloneContext* active_ = nullptr;
  CloneContext* outer_ = nullptr;
  std::vector<RefBase*> refs_;
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
