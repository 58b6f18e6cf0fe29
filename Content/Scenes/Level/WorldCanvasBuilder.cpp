#include "Content/Scenes/Level/WorldCanvasBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasWorldManager.h"

void WorldCanvasBuilder::Build(LevelSceneParts& parts) {
  engine::Canvas* canvas = SceneUI::CreateCanvas("CanvasWorld", engine::Canvas::RenderMode::WorldSpace);
  canvas->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  parts.canvasWorld = &canvas->gameObject();
  // The gun progress display (root, level slider and label) is laid out here with the
  // upgrade section.
  parts.canvasWorldManager = parts.canvasWorld->AddComponent<CanvasWorldManager>();
}
