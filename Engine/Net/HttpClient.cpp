/*
 * Runs HTTP requests on curl's multi interface without blocking the caller, and reports results
 * through callbacks. Send sets up a Transfer and puts it in active_, or queues an immediate
 * failure in finished_. Poll drives the transfers through Collect, which turns completed ones into
 * finished_ entries, and then delivers those. Callbacks therefore run inside Poll, on the thread
 * that calls it, and requests make no progress unless Poll is called regularly. The queues are
 * used without locking, so calls on one client must not overlap between threads.
 */
#include "Engine/Net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <mutex>
#include <thread>

#include "Engine/Log/Log.h"

namespace engine {
namespace {

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

// Header names ignore case. The four-iterator form of equal also returns false when the lengths
// differ.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

// One request in flight, with everything curl points to while it runs. curl holds raw pointers to
// this object and its buffers, so it lives behind a unique_ptr and must keep its address until its
// handle leaves the multi handle.
struct HttpClient::Transfer {
  RequestId id = 0;
  Callback done;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string body;
  HttpResponse response;
  std::size_t limit = 0;  // bytes of the decoded body, and of the headers, taken at most
  std::size_t bodyBytes = 0;
  std::size_t headerBytes = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // False once `total` would outgrow the limit; curl then ends the transfer.
  bool Take(std::size_t& total, std::size_t bytes) {
    // Compares with the room left because `total + bytes` could overflow. `total` stays within
    // `limit`, so the subtraction can't wrap: with a limit of 1000 and 900 taken, 100 more bytes
    // pass and 101 do not.
    if (bytes > limit - total) {
      tooLarge = true;
      return false;
    }
    total += bytes;
    return true;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    // Returning less than was offered makes curl abort with a write error. The tooLarge flag lets
    // Collect name the real cause.
    if (!t.Take(t.bodyBytes, size * count)) return 0;
    t.response.body.append(data, size * count);
    return size * count;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    // headerBytes is not reset when a new response begins, so the headers of a whole redirect
    // chain share one limit.
    if (!t.Take(t.headerBytes, size * count)) return 0;
    auto& headers = t.response.headers;
    // curl passes one complete header line at a time, with its line ending, which Trim removes.
    // The blank line that ends the headers has no colon and is skipped.
    const std::string_view line = Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) {
      headers.clear();  // a new response after a redirect or "100 Continue"
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                           std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
  }

  // The handle must already be out of the multi handle here, or never have been added. Each place
  // that destroys an active transfer removes it first.
  ~Transfer() {
    curl_slist_free_all(headerList);
    if (easy != nullptr) curl_easy_cleanup(easy);
  }
};

HttpClient::HttpClient() {
  static std::once_flag once;
  // curl's global setup is done once per process, before the first client creates a handle.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (multi_ == nullptr) Log::Error("HttpClient: curl_multi_init failed");
}

HttpClient::~HttpClient() {
  // The order matters to curl: detach the easy handles, free them with their transfers, then clean
  // up the multi handle. If multi_ is null, Send has refused every request and active_ is empty.
  for (auto& [id, transfer] : active_) curl_multi_remove_handle(Multi(multi_), transfer->easy);
  active_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(Multi(multi_));
}

void HttpClient::SetDefaultHeader(std::string name, std::string value) {
  auto it = std::find_if(defaultHeaders_.begin(), defaultHeaders_.end(),
                         [&](const auto& h) { return SameName(h.first, name); });
  // An empty value removes the default header. Replacing a value keeps the name as it was first
  // spelled.
  if (value.empty()) {
    if (it != defaultHeaders_.end()) defaultHeaders_.erase(it);
  } else if (it != defaultHeaders_.end()) {
    it->second = std::move(value);
  } else {
    defaultHeaders_.emplace_back(std::move(name), std::move(value));
  }
}

// Queues the failure instead of calling back at once, so the caller of Send has the id before its
// callback runs.
void HttpClient::Fail(RequestId id, Callback done, std::string error) {
  HttpResponse response;
  response.error = std::move(error);
  finished_.push_back(Finished{id, std::move(done), std::move(response)});
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Callback done) {
  const RequestId id = nextId_++;
  if (offline_) {
    Fail(id, std::move(done), "offline");
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->easy = curl_easy_init();
  if (multi_ == nullptr || t->easy == nullptr) {
    Fail(id, std::move(done), "cannot create request");
    return id;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  // Stops curl from using signals, which would affect the whole process, for its timeouts.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Lets Collect get from a finished curl handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  // A request limit of zero selects the client's own limit.
  t->limit = request.maxResponseBytes > 0 ? request.maxResponseBytes : maxResponseBytes_;
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  // An announced length past the limit is refused before any of the body is read; the
  // write callbacks catch the rest (no length given, or a small compressed one).
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (request.timeoutSeconds > 0) {
    // curl takes 0 as no timeout, so a tiny positive value must not round down to it: 0.0004 s
    // becomes 0.4, is cut to 0 and raised to 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0)));
  }

  // curl keeps just a pointer to the body given as POSTFIELDS, so the text moves into the
  // Transfer, which lives as long as the request.
  t->body = std::move(request.body);
  const std::string& method = request.method;
  if (method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // This changes the method name alone; whether a body is sent is decided by the fields below.
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    // POST and PUT set the fields even for an empty body. For POST they are also what switches
    // curl from its default GET. Another method, such as DELETE, sends a body when it has one.
    if (method == "POST" || method == "PUT" || !t->body.empty()) {
      // The explicit size lets a body contain zero bytes; without it curl would measure the text
      // with strlen.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    }
  }

  HttpHeaders headers = defaultHeaders_;
  for (const auto& header : request.headers) {
    // A request header replaces the default of the same name. If the request repeats a name, its
    // last value wins.
    std::erase_if(headers, [&](const auto& h) { return SameName(h.first, header.first); });
    headers.push_back(header);
  }
  // Without this curl waits for "100 Continue" before sending larger bodies.
  if (std::none_of(headers.begin(), headers.end(),
                   [](const auto& h) { return SameName(h.first, "Expect"); })) {
    // A name with nothing after the colon tells curl to leave out its own header of that name.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
  }
  for (const auto& [name, value] : headers) {
    // "Name;" is curl's way to send a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headerList = curl_slist_append(t->headerList, line.c_str());
  }
  // curl does not copy the list, so it stays with the Transfer and is freed there.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
    Fail(id, std::move(done), "cannot start request");
    return id;
  }
  // The callback moves only after the handle was accepted, because the failure path above still
  // needs it.
  t->done = std::move(done);
  active_.emplace(id, std::move(t));
  return id;
}

void HttpClient::Collect() {
  if (active_.empty()) return;
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
    // Read before the handle is removed below, since removal invalidates the message.
    const CURLcode result = msg->data.result;
    auto it = active_.find(raw->id);
    if (it == active_.end()) continue;
    // Taking the transfer out of the map keeps it alive while its response is built and moved out.
    std::unique_ptr<Transfer> t = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(Multi(multi_), t->easy);

    HttpResponse& r = t->response;
    // Tested first, because a transfer stopped by the callbacks also has a failing result and
    // would otherwise be reported as a write error.
    if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      r = HttpResponse{};  // a part of an answer is no answer; free it at once
      r.error = "response larger than " + std::to_string(t->limit) + " bytes";
    } else if (result != CURLE_OK) {
      r.status = 0;
      r.ok = false;
      // The buffer holds curl's more detailed message, but may be empty.
      r.error = t->errorBuffer[0] != '\0' ? t->errorBuffer : curl_easy_strerror(result);
    } else {
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
      r.ok = r.status >= 200 && r.status < 300;
      // An answer outside 200 to 299 keeps its status, headers and body for the callback.
      if (!r.ok) r.error = "HTTP " + std::to_string(r.status);
    }
    finished_.push_back(Finished{t->id, std::move(t->done), std::move(r)});
  }
}

void HttpClient::Poll() {
  if (delivering_) return;  // a callback polling again would reorder deliveries
  Collect();
  if (finished_.empty()) return;
  // Only what finished before this Poll is delivered, so a callback that sends a request
  // that fails at once (offline) is answered on the next frame, not in a loop here.
  batch_.swap(finished_);
  batchNext_ = 0;
  delivering_ = true;
  // A destructor does the tidying so that it also happens when a callback throws.
  struct Reset {
    HttpClient& c;
    ~Reset() {
      c.delivering_ = false;
      // Deliveries skipped by an exception stay for the next Poll, ahead of newer ones.
      if (c.batchNext_ < c.batch_.size()) {
        c.finished_.insert(c.finished_.begin(),
                           std::make_move_iterator(c.batch_.begin() + static_cast<std::ptrdiff_t>(c.batchNext_)),
                           std::make_move_iterator(c.batch_.end()));
      }
      c.batch_.clear();
      c.batchNext_ = 0;
    }
  } reset{*this};
  while (batchNext_ < batch_.size()) {
    // The entry is moved out and the index advanced before the call. The callback may then cancel
    // later entries of batch_, and a throwing callback is not run again.
    Finished f = std::move(batch_[batchNext_++]);
    if (f.done) f.done(f.response);
  }
}

// Blocks for at most `max` but delivers nothing; a Poll has to follow. Results already queued make
// it return at once.
void HttpClient::Wait(std::chrono::milliseconds max) {
  if (!finished_.empty()) return;
  // With no transfer running there is no network activity to wake for. This also covers a client
  // without a multi handle.
  if (active_.empty()) {
    std::this_thread::sleep_for(max);
    return;
  }
  curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(max.count()), nullptr);
}

// Drops the request without calling its callback. Returns false for an unknown id and for one
// whose callback has started or finished.
bool HttpClient::Cancel(RequestId id) {
  if (auto it = active_.find(id); it != active_.end()) {
    curl_multi_remove_handle(Multi(multi_), it->second->easy);
    active_.erase(it);
    return true;
  }
  auto drop = [id](std::vector<Finished>& queue, std::size_t from) {
    auto it = std::find_if(queue.begin() + static_cast<std::ptrdiff_t>(from), queue.end(),
                           [id](const auto& f) { return f.id == id; });
    if (it == queue.end()) return false;
    queue.erase(it);
    return true;
  };
  // The batch is searched from batchNext_ on, as earlier entries were already handed to their
  // callbacks but still carry their ids.
  return drop(finished_, 0) || (delivering_ && drop(batch_, batchNext_));
}

void HttpClient::CancelAll() {
  for (auto& [id, transfer] : active_) curl_multi_remove_handle(Multi(multi_), transfer->easy);
  active_.clear();
  finished_.clear();
  // During a delivery only the waiting entries go, which ends the loop in Poll after the current
  // callback.
  if (delivering_) batch_.erase(batch_.begin() + static_cast<std::ptrdiff_t>(batchNext_), batch_.end());
}

std::size_t HttpClient::Pending() const {
  // A request whose callback is running no longer counts.
  return active_.size() + finished_.size() + (delivering_ ? batch_.size() - batchNext_ : 0);
}

bool RunUntilDone(HttpClient& client, double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, maxSeconds)));
  // Polls at least once, even with no time allowed. Requests sent by callbacks must finish too,
  // and on a timeout the rest stay pending.
  for (;;) {
    client.Poll();
    if (client.Pending() == 0) return true;
    if (Clock::now() >= deadline) return false;
    // Short waits let the deadline be checked about every 10 ms.
    client.Wait(std::chrono::milliseconds(10));
  }
}

}  // namespace engine
