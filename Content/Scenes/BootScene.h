#pragma once
// Build index 0: the loader that picks the saved level, the performance settings and the
// service layer's root, with the loading screen and the no-connection panel.
class BootScene {
 public:
  static void Build();
};
