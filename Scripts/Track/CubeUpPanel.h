#pragma once
// The star display above a cube box: only holds the star images, which the box fills.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

namespace engine {
class Image;
}

class CubeUpPanel : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Image>> starFillImageList;

  CubeUpPanel() = default;
  CubeUpPanel(const CubeUpPanel&) = default;
  ~CubeUpPanel() override = default;
};
