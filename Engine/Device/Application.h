#pragma once
// Application and device facts as the game sees them, settable so that the front-ends and
// tests can play any device. The engine owns one instance.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, Editor, Desktop };
enum class NetworkReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalAreaNetwork };

class Application {
 public:
  // Reads the device facts of this machine and the device identifier kept in dataFolder
  // (a new one is made and stored there on the first run).
  explicit Application(std::filesystem::path dataFolder);

  const std::string& identifier() const { return identifier_; }
  void SetIdentifier(std::string id) { identifier_ = std::move(id); }
  const std::string& version() const { return version_; }
  void SetVersion(std::string version) { version_ = std::move(version); }
  RuntimePlatform platform() const { return platform_; }
  void SetPlatform(RuntimePlatform p) { platform_ = p; }
  bool isEditor() const { return isEditor_; }
  void SetIsEditor(bool editor) { isEditor_ = editor; }

  // -1: the platform's default rate.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int vSyncCount() const { return vSyncCount_; }
  void SetVSyncCount(int count) { vSyncCount_ = count; }
  int qualityLevel() const { return qualityLevel_; }
  void SetQualityLevel(int level) { qualityLevel_ = level; }

  NetworkReachability internetReachability() const { return reachability_; }
  void SetInternetReachability(NetworkReachability r) { reachability_ = r; }

  // Recorded for the front-end, which decides what opening means.
  void OpenURL(std::string_view url) { openedUrls_.emplace_back(url); }
  std::vector<std::string> TakeOpenedUrls();
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Calendar time for everything that records or compares dates: the system clock until a
  // clock start is set, then `start` plus the whole seconds of the engine's real time. In
  // headless runs that is the sum of fixed frame times, so a repeated run writes the same
  // dates.
  std::time_t Now() const;
  void SetClockStart(std::time_t start) { clockStart_ = start; }
  // The engine's realtimeSinceStartup, handed over by the engine at each frame (the
  // frame clock lives above this class).
  void SetClockElapsed(double seconds) { clockElapsed_ = seconds; }

  int systemMemorySize() const { return systemMemoryMb_; }  // MB
  void SetSystemMemorySize(int mb) { systemMemoryMb_ = mb; }
  const std::string& deviceModel() const { return deviceModel_; }
  void SetDeviceModel(std::string model) { deviceModel_ = std::move(model); }
  const std::string& operatingSystem() const { return operatingSystem_; }
  void SetOperatingSystem(std::string os) { operatingSystem_ = std::move(os); }
  // 32 lowercase hex digits, stable for one data folder.
  const std::string& deviceUniqueIdentifier() const { return deviceId_; }

  // Host readers, exposed for tests and tools.
  static int ReadSystemMemoryMb(const std::filesystem::path& meminfo = "/proc/meminfo");
  static std::string ReadDeviceModel(
      const std::filesystem::path& productName = "/sys/devices/virtual/dmi/id/product_name");
  static std::string ReadOperatingSystem();
  static std::string LoadOrCreateDeviceId(const std::filesystem::path& dataFolder);

 private:
  std::string identifier_ = "com.cuberun.game";
  std::string version_ = "1.0.0";
  RuntimePlatform platform_ = RuntimePlatform::Android;
  bool isEditor_ = false;
  int targetFrameRate_ = -1;
  int vSyncCount_ = 0;
  int qualityLevel_ = 2;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::vector<std::string> openedUrls_;
  bool quitRequested_ = false;
  std::optional<std::time_t> clockStart_;
  double clockElapsed_ = 0;
  int systemMemoryMb_ = 0;
  std::string deviceModel_;
  std::string operatingSystem_;
  std::string deviceId_;
};

}  // namespace engine
