#include "App/cuberun/WindowFrontEnd.h"

#include <GL/glew.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "App/cuberun/GlRenderer.h"
#include "App/cuberun/InputScript.h"
#include "App/cuberun/Screenshot.h"
#include "App/cuberun/SdlKeyMap.h"
#include "App/cuberun/ToneAudio.h"
#include "App/cuberun/UiDrawer.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Log/Log.h"
#include "Engine/Device/Application.h"
#include "Engine/Render/Camera.h"

namespace cuberun {
namespace {

constexpr float kUiFontPixels = 48.f;  // rasterised once; labels scale it
constexpr const char* kUiFontFile = GlRenderer::kFontFile;
constexpr int kMinWindowWidth = 180, kMinWindowHeight = 320;
constexpr float kMaxFrameSeconds = 0.1f;  // a stall (dragging the window) is not game time
constexpr const char* kNoDisplay =
    "no display found (neither DISPLAY nor WAYLAND_DISPLAY reaches one); use --headless";

bool EnvSet(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(GameSession& session) : session_(session) {}

WindowFrontEnd::~WindowFrontEnd() {
  audio_.reset();
  if (imguiReady_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  renderer_.reset();  // needs the GL context
  if (glContext_) SDL_GL_DeleteContext(glContext_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlReady_) SDL_Quit();
}

bool WindowFrontEnd::Open() {
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER")) {
    error_ = kNoDisplay;
    return false;
  }
  // The stop signals are StopSignals' (the same path as headless), not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("cannot open a window (") + SDL_GetError() +
             "); without a display use --headless";
    return false;
  }
  sdlReady_ = true;
  // With a display that is gone SDL falls back to its offscreen driver: the game would run
  // in a window nobody can see, and never end. Only a driver asked for by name may do that.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && std::string_view(driver) == "offscreen" && !EnvSet("SDL_VIDEODRIVER")) {
    error_ = kNoDisplay;
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  // A phone held upright, as large as the desktop comfortably allows (the usable area
  // leaves out task bars and docks).
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    if (SDL_DisplayMode mode; SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = {0, 0, mode.w, mode.h};
  }
  const WindowSize size = GameViewport::InitialWindowSize(usable.w, usable.h);
  window_ = SDL_CreateWindow("Cube Run", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error_ = std::string("cannot create the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  glContext_ = SDL_GL_CreateContext(window_);
  if (!glContext_) {
    error_ = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, glContext_);
  glewExperimental = GL_TRUE;
  if (const GLenum err = glewInit(); err != GLEW_OK) {
    // GLEW without GLX (Wayland, EGL) reports an error although the functions load.
    if (!glCreateShader) {
      error_ = std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(err));
      return false;
    }
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  // vsync where the driver has it; Run paces the frames otherwise.
  SDL_GL_SetSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.Fonts->AddFontDefault();
  ImFont* uiFont = nullptr;
  if (std::error_code ec; std::filesystem::exists(kUiFontFile, ec))
    uiFont = io.Fonts->AddFontFromFileTTF(kUiFontFile, kUiFontPixels);
  if (!ImGui_ImplSDL2_InitForOpenGL(window_, glContext_) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error_ = "cannot start Dear ImGui on the window";
    return false;
  }
  imguiReady_ = true;

  renderer_ = std::make_unique<GlRenderer>();
  if (!renderer_->Init(kUiFontFile)) {
    error_ = "cannot draw: " + renderer_->error();
    return false;
  }
  ui_ = std::make_unique<UiDrawer>(uiFont);
  audio_ = std::make_unique<ToneAudio>();
  audio_->Open();  // silent without a device
  SDL_StartTextInput();
  UpdateSize();
  return true;
}

void WindowFrontEnd::UpdateSize() {
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  viewport_.Resize(windowWidth, windowHeight, drawableWidth_, drawableHeight_);
  // The game sees only its 9:16 picture: a window of another shape gets bars, not a
  // stretched or cropped game.
  session_.SetScreenSize(viewport_.pixels().width, viewport_.pixels().height);
}

void WindowFrontEnd::FlushMove() {
  if (!pendingMove_) return;
  session_.Queue(InputEvent::Pointer(0, engine::PointerPhase::Move, *pendingMove_));
  pendingMove_.reset();
}

void WindowFrontEnd::HandleEvent(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  switch (e.type) {
    case SDL_QUIT:
      session_.Quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) session_.Quit();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) session_.engine().SetApplicationFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) session_.engine().SetApplicationFocus(false);
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) session_.engine().SetApplicationPause(true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED) session_.engine().SetApplicationPause(false);
      break;
    case SDL_MOUSEMOTION:
      // One move per frame is all the game reads; it keeps recordings short.
      pendingMove_ = viewport_.ToViewportClamped(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A press in the bars is no touch of the game, and neither is its release; a drag
      // that began on the picture ends at its edge.
      const std::optional<engine::Vector2> at = viewport_.ToViewport(e.button.x, e.button.y);
      if (down) pressInBars_ = !at;
      if (pressInBars_) break;
      FlushMove();
      session_.Queue(InputEvent::Pointer(0, down ? engine::PointerPhase::Down : engine::PointerPhase::Up,
                                         at.value_or(viewport_.ToViewportClamped(e.button.x, e.button.y))));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      const bool down = e.type == SDL_KEYDOWN;
      if (e.key.keysym.sym == SDLK_F1) {
        if (down) overlay_.Toggle();
        break;
      }
      const engine::KeyCode key = SdlKeyMap::ToKeyCode(e.key.keysym.sym);
      if (key == engine::KeyCode::None) break;
      session_.Queue(InputEvent::Key(0, key, down));
      // Text fields read deletes and the end of an edit from the typed text.
      if (down && key == engine::KeyCode::Backspace) session_.QueueText("\b");
      if (down && key == engine::KeyCode::Return) session_.QueueText("\n");
      break;
    }
    case SDL_TEXTINPUT:
      session_.QueueText(e.text.text);
      break;
    default:
      break;
  }
}

void WindowFrontEnd::Render() {
  // The bars around the picture, then the picture.
  glViewport(0, 0, drawableWidth_, drawableHeight_);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  drawnCount_ = renderer_->Draw(session_.engine(), viewport_.pixels());
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ScreenPlacement placement = viewport_.placement();
  ImDrawList& background = *ImGui::GetBackgroundDrawList();
  const PixelRect& picture = viewport_.pixels();
  background.PushClipRect(ImVec2(placement.left, placement.top),
                          ImVec2(placement.left + static_cast<float>(picture.width) * placement.pointsPerPixel,
                                 placement.top + static_cast<float>(picture.height) * placement.pointsPerPixel),
                          true);
  if (const engine::Camera* camera = engine::Camera::main())
    effects_.Draw(session_.engine(), *camera, background, placement);
  ui_->Draw(session_.engine(), background, placement);
  background.PopClipRect();
  overlay_.Draw(session_.engine().gameObjectCount(), drawnCount_);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

int WindowFrontEnd::Run() {
  const Options& options = session_.options();
  const std::optional<float> fixed = options.FixedFrameTime();
  const bool screenshotEnds = !options.screenshotFile.empty() && !options.frames && !options.seconds;
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  std::uint64_t last = SDL_GetPerformanceCounter();
  int status = 0;
  bool screenshotTaken = false;

  while (!session_.Finished()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    FlushMove();
    if (session_.Finished()) break;

    const std::uint64_t now = SDL_GetPerformanceCounter();
    const float measured = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
    last = now;
    const float dt = fixed.value_or(std::clamp(measured, 1e-4f, kMaxFrameSeconds));
    const std::uint64_t frameStart = SDL_GetPerformanceCounter();
    session_.Step(dt);
    audio_->Handle(engine::AudioSystem::TakePlayRequests());
    Render();
    overlay_.Add(static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * 1000.0 /
                                    static_cast<double>(frequency)));

    if (!options.screenshotFile.empty() && session_.frame() == options.ScreenshotFrame()) {
      screenshotTaken = true;
      if (Screenshot::SaveFramebuffer(options.screenshotFile, drawableWidth_, drawableHeight_)) {
        engine::Log::Info("cuberun: saved frame " + std::to_string(session_.frame()) + " to " +
                          options.screenshotFile);
      } else {
        engine::Log::Error("cuberun: could not save the screenshot " + options.screenshotFile);
        status = 1;
      }
      if (screenshotEnds) session_.Quit();
    }
    SDL_GL_SwapWindow(window_);

    // Without vsync, hold the game's target rate (60 unless it asks for another).
    if (SDL_GL_GetSwapInterval() <= 0) {
      const int fps = session_.engine().application().targetFrameRate();
      const double budget = 1.0 / (fps > 0 ? fps : 60);
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
      if (spent < budget) SDL_Delay(static_cast<std::uint32_t>((budget - spent) * 1000.0));
    }
  }
  session_.Quit();
  engine::Log::Info("cuberun: window run ended after " + std::to_string(session_.frame()) + " frames");
  // --seconds, a closed window or the game's own quit can end the run first: the picture
  // asked for does not exist, and a script waiting for it must not read success.
  if (!options.screenshotFile.empty() && !screenshotTaken) {
    engine::Log::Error("cuberun: the run ended after frame " + std::to_string(session_.frame()) +
                       ", before frame " + std::to_string(options.ScreenshotFrame()) + "; no screenshot saved");
    status = 1;
  }
  return status;
}

}  // namespace cuberun
