#include "Engine/Storage/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Engine/Core/Log.h"

namespace engine {
namespace {

template <typename Container>
std::optional<Container> ReadWhole(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Container data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return data;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Close reports write-back errors on some file systems, so it is checked.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
  // Makes the rename itself durable; a failure here does not undo the write.
  Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::optional<std::string> FileUtil::ReadText(const std::filesystem::path& path) {
  return ReadWhole<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> FileUtil::ReadBytes(const std::filesystem::path& path) {
  auto text = ReadWhole<std::string>(path);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

bool FileUtil::WriteTextAtomic(const std::filesystem::path& path, std::string_view text) {
  return WriteBytesAtomic(
      path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool FileUtil::WriteBytesAtomic(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  auto fail = [&](const char* step) {
    const int err = errno;
    Log::Error("FileUtil: cannot write " + path.string() + " (" + step + ": " +
               std::strerror(err) + ")");
    ::unlink(tmp.c_str());
    return false;
  };

  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.get() < 0) return fail("open");
  if (!WriteAll(fd.get(), bytes.data(), bytes.size())) return fail("write");
  if (::fsync(fd.get()) != 0) return fail("fsync");
  if (!fd.Close()) return fail("close");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
  SyncDirectory(path.parent_path());
  return true;
}

}  // namespace engine
