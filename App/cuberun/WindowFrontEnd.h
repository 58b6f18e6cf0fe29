#pragma once
// The desktop game: an SDL2 window with an OpenGL 3.3 core context, the world drawn by
// GlRenderer, particles and trails by EffectDrawer, the UI and labels by UiDrawer through Dear ImGui, sounds by ToneAudio. The
// left mouse button is the pointer, keys go to the engine (Escape is the back key, F1
// toggles the frame-time overlay), the game keeps its 9:16 picture in a window of any
// shape (bars fill the rest; see GameViewport), closing the window
// quits the game (saving its settings). --screenshot saves one frame as a PNG.
#include <memory>
#include <optional>
#include <string>

#include "App/cuberun/EffectDrawer.h"
#include "App/cuberun/FrameTimeOverlay.h"
#include "App/cuberun/GameSession.h"
#include "App/cuberun/GameViewport.h"
#include "Engine/Core/Math.h"

struct SDL_Window;
struct ImFont;
union SDL_Event;

namespace cuberun {

class GlRenderer;
class ToneAudio;
class UiDrawer;

class WindowFrontEnd {
 public:
  explicit WindowFrontEnd(GameSession& session);
  ~WindowFrontEnd();
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // Window, GL context, ImGui and audio; false with `error()` when no window can be had.
  // Call before the session starts, so that the first scene sees the window's size.
  bool Open();
  const std::string& error() const { return error_; }

  // The frame loop until the session ends or the window closes; answers the exit status.
  int Run();

 private:
  void HandleEvent(const SDL_Event& event);
  void UpdateSize();
  void FlushMove();
  void Render();

  GameSession& session_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  bool imguiReady_ = false;
  bool sdlReady_ = false;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<UiDrawer> ui_;
  std::unique_ptr<ToneAudio> audio_;
  FrameTimeOverlay overlay_;
  EffectDrawer effects_;
  int drawableWidth_ = 0, drawableHeight_ = 0;  // pixels, bars included
  GameViewport viewport_;
  bool pressInBars_ = false;  // the left button went down outside the picture
  std::optional<engine::Vector2> pendingMove_;
  int drawnCount_ = 0;
};

}  // namespace cuberun
