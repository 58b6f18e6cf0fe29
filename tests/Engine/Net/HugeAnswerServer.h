#pragma once
// A loopback HTTP server (cpp-httplib) whose answers are far larger than any client should
// take: plain bodies of a given size with and without a length, and a gzip bomb (a small
// compressed body that decodes to many megabytes). The first path segment picks the
// answer, whatever follows it, so a whole API can be pointed at one kind:
//   /size/N...      N bytes of text, length announced
//   /huge...        50 MB, length announced
//   /chunked...     50 MB in chunks, no length
//   /bomb...        64 MB of JSON-looking zeros, gzip-compressed to well under 1 MB
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace test_support {

class HugeAnswerServer {
 public:
  static constexpr std::size_t kHugeBytes = std::size_t{50} << 20;
  static constexpr std::size_t kBombDecodedBytes = std::size_t{64} << 20;

  // The gzip stream of kBombDecodedBytes zero characters, made once.
  static const std::string& GzipBomb() {
    static const std::string bomb = [] {
      z_stream z{};
      deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16 /* gzip wrapper */, 9,
                   Z_DEFAULT_STRATEGY);
      const std::string zeros(std::size_t{1} << 20, '0');
      std::string out;
      char buffer[1 << 16];
      for (std::size_t fed = 0; fed <= kBombDecodedBytes; fed += zeros.size()) {
        const bool last = fed == kBombDecodedBytes;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(zeros.size());
        do {
          z.next_out = reinterpret_cast<Bytef*>(buffer);
          z.avail_out = sizeof buffer;
          deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
          out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
      }
      deflateEnd(&z);
      return out;
    }();
    return bomb;
  }

  HugeAnswerServer() {
    server_.Get(R"(/size/(\d+).*)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'a'), "text/plain");
    });
    server_.Get("/huge.*", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kHugeBytes, "application/json",
                               [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return Stream(offset, length, sink);
                               });
    });
    server_.Get("/chunked.*", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset >= kHugeBytes) {
                                           sink.done();
                                           return true;
                                         }
                                         return Stream(offset, kHugeBytes - offset, sink);
                                       });
    });
    server_.Get("/bomb.*", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(GzipBomb(), "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }

  ~HugeAnswerServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  HugeAnswerServer(const HugeAnswerServer&) = delete;
  HugeAnswerServer& operator=(const HugeAnswerServer&) = delete;

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Bytes of the huge bodies handed to the network so far.
  std::size_t streamed() const { return streamed_; }

 private:
  bool Stream(std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    static const std::string piece(std::size_t{1} << 16, '7');
    if (stopping_) return false;
    const std::size_t n = std::min(length, piece.size());
    if (!sink.write(piece.data(), n)) return false;
    streamed_ += n;
    (void)offset;
    return true;
  }

  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> streamed_{0};
  int port_ = 0;
};

}  // namespace test_support
