/*
 * Reads whole files, replaces them atomically and creates private folders. A write goes to a
 * temporary beside the target, is flushed, then renamed over it, so a crash leaves at worst a
 * stray temporary. Its name carries the writer's process id, which lets RemoveStaleTemporaries
 * tell abandoned files from those still being written; the name built in WriteBytesAtomic and the
 * one parsed by TempWriter must stay in step.
 */
#include "Engine/Storage/FileUtil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Engine/Log/Log.h"

namespace engine {
namespace {

template <typename Container>
std::optional<Container> ReadWhole(const std::filesystem::path& path) {
  // On Linux a directory can be opened like a file and fails only when read, so it is turned away
  // first.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Container data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return data;
}

// Closes its descriptor on every way out of a scope. A negative one, from a failed open, is held
// but not closed.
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
    // Given up first, so the destructor cannot close the same number again, even after an error.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // write may take only part of the data: if it accepts 4 of 10 bytes, the loop goes on with the
    // other 6.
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

constexpr std::string_view kTempMark = ".tmp-";

// The writer's process id in "<name>.tmp-<pid>-<n>", 0 when the name is not one of ours.
pid_t TempWriter(std::string_view name) {
  // The last mark counts, since the target's own name may contain one. "save.db.tmp-412-7" gives
  // 412; "save.db.tmp-412" lacks the counter and gives 0.
  const auto mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = name.substr(mark + kTempMark.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  long pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
  unsigned long n = 0;
  auto [end2, ec2] = std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), n);
  if (ec2 != std::errc() || end2 != rest.data() + rest.size()) return 0;
  return static_cast<pid_t>(pid);
}

// Signal 0 sends nothing and only tests the target; EPERM means the process exists but may not be
// signalled.
bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::error_code FileUtil::CreatePrivateDirectories(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.empty() || std::filesystem::is_directory(path, ec)) return {};
  // Climbs to the first folder that exists, then creates downwards: with /a present, /a/b/c makes
  // b, then c.
  if (path.has_parent_path() && path.parent_path() != path) {
    if (auto parent = CreatePrivateDirectories(path.parent_path())) return parent;
  }
  if (::mkdir(path.c_str(), 0700) != 0) {
    const int err = errno;
    // Another process may have created it since the check above.
    if (err == EEXIST && std::filesystem::is_directory(path, ec)) return {};
    return {err, std::generic_category()};
  }
  ::chmod(path.c_str(), 0700);  // the umask may have taken more
  return {};
}

void FileUtil::CreatePrivateFile(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

int FileUtil::RemoveStaleTemporaries(const std::filesystem::path& folder,
                                     std::chrono::seconds minAge) {
  using namespace std::chrono;
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  int removed = 0;
  // Only the folder itself: a data folder pointed at a big tree by mistake must not make
  // the start walk all of it.
  auto it = std::filesystem::directory_iterator(
      folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto& entry = *it;
    std::error_code entryEc;
    if (!entry.is_regular_file(entryEc)) continue;
    const pid_t writer = TempWriter(entry.path().filename().native());
    if (writer == 0) continue;
    const auto written = entry.last_write_time(entryEc);
    if (entryEc) continue;
    // With the default minAge a 3-second-old file stays, a 10-minute-old one goes only if its
    // writer is gone, and a 2-hour-old one goes regardless.
    const auto age = now - written;
    // A writer still alive may be writing it now, unless no write could take that long
    // (process ids are reused).
    if (age < minAge || (age < hours(1) && ProcessAlive(writer))) continue;
    if (std::filesystem::remove(entry.path(), entryEc)) ++removed;
  }
  return removed;
}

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
  // The temporary shares the target's folder because rename cannot cross file systems.
  std::filesystem::path tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  auto fail = [&](const char* step) {
    // Saved before logging and unlink can change it.
    const int err = errno;
    Log::Error("FileUtil: cannot write " + path.string() + " (" + step + ": " +
               std::strerror(err) + ")");
    ::unlink(tmp.c_str());
    return false;
  };

  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail("open");
  if (!WriteAll(fd.get(), bytes.data(), bytes.size())) return fail("write");
  // The data must be on disk before the rename, or a power cut could leave the final name on an
  // incomplete file.
  if (::fsync(fd.get()) != 0) return fail("fsync");
  if (!fd.Close()) return fail("close");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
  SyncDirectory(path.parent_path());
  return true;
}

}  // namespace engine
