/*
 * Supplies what the game asks about its host: memory, model, operating system, a lasting device id
 * and the calendar time. The constructor gathers the device facts once through the static readers,
 * which fall back to 0, "Desktop" or "Unknown" when the host gives no answer. The device id comes
 * from the data folder and is replaced and written back when it is absent or malformed.
 */
#include "Engine/Device/Application.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "Engine/Log/Log.h"
#include "Engine/Storage/FileUtil.h"

namespace engine {
namespace {

std::string Trim(std::string s) {
  // The unsigned char parameter matters: isspace is undefined for negative char values. Text made
  // up of spaces is emptied by the first erase, and the second then has nothing to remove.
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

bool IsDeviceId(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string NewDeviceId() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  // Four 32-bit words of eight hex digits each, lowest digit first, make the 32 characters that
  // IsDeviceId demands.
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) id += kDigits[word & 15];
  }
  return id;
}

}  // namespace

Application::Application(std::filesystem::path dataFolder)
    : systemMemoryMb_(ReadSystemMemoryMb()),
      deviceModel_(ReadDeviceModel()),
      operatingSystem_(ReadOperatingSystem()),
      deviceId_(LoadOrCreateDeviceId(dataFolder)) {}

std::vector<std::string> Application::TakeOpenedUrls() {
  std::vector<std::string> urls;
  // The swap leaves the member empty, so a recorded URL is handed out once.
  urls.swap(openedUrls_);
  return urls;
}

std::time_t Application::Now() const {
  if (!clockStart_) return std::time(nullptr);
  // A hair of slack so that 60 frames of 1/60 s count as a whole second.
  return *clockStart_ + static_cast<std::time_t>(std::floor(std::max(0.0, clockElapsed_) + 1e-6));
}

int Application::ReadSystemMemoryMb(const std::filesystem::path& meminfo) {
  std::ifstream in(meminfo);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("MemTotal:")) continue;
    // Skips the nine characters of "MemTotal:". The value is in kB and is rounded down to MB:
    // 16384000 becomes 16000.
    std::istringstream fields(line.substr(9));
    long long kb = 0;
    if (fields >> kb && kb > 0) return static_cast<int>(kb / 1024);
    break;
  }
  return 0;
}

std::string Application::ReadDeviceModel(const std::filesystem::path& productName) {
  auto text = FileUtil::ReadText(productName);
  std::string model = text ? Trim(*text) : std::string();
  return model.empty() ? "Desktop" : model;
}

std::string Application::ReadOperatingSystem() {
  utsname info{};
  if (uname(&info) != 0) return "Unknown";
  return std::string(info.sysname) + " " + info.release;
}

std::string Application::LoadOrCreateDeviceId(const std::filesystem::path& dataFolder) {
  const auto file = dataFolder / "device_id";
  if (auto stored = FileUtil::ReadText(file)) {
    std::string id = Trim(*stored);
    if (IsDeviceId(id)) return id;
    Log::Warning("Application: invalid device id in " + file.string() + ", making a new one");
  }
  std::string id = NewDeviceId();
  std::error_code ec;
  // The error code keeps this call from throwing. Whether the id was stored is judged by the write
  // below, and the new id is returned either way.
  std::filesystem::create_directories(dataFolder, ec);
  if (!FileUtil::WriteTextAtomic(file, id)) {
    Log::Error("Application: device id not stored; it will change on the next run");
  }
  return id;
}

}  // namespace engine
