#pragma once
// Build index 0: the loader that picks the saved level, the performance settings, the
// service layer's root and the experiment-flag holder, with the loading screen and the
// no-connection panel.
class BootScene {
 public:
  static void Build();
};
