/*
 * Sends requests through the current engine's HTTP client and turns their responses into files on
 * disk or a result for the caller. Both downloads build a plain GET, go through SendRequest and
 * pass a non-empty successful body to FileDownloaded, which writes it. The authorized download and
 * the upload add a header signed by NBAPIHelpers and report every response, whereas the plain
 * download calls back only after a successful write.
 */
#include "Nimbo/Tools/Utils/WebUtils.h"

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Crypto/Crypto.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

namespace Nimbo {

engine::HttpClient::RequestId WebUtils::SendRequest(engine::HttpRequest request,
                                                    RequestCallback callback) {
  // Request and callback are held by the lambda, so both outlive this call until the response
  // arrives.
  return engine::Engine::Current().http().Send(
      request, [request, callback = std::move(callback)](const engine::HttpResponse& response) {
        if (callback) callback(request, response);
      });
}

engine::HttpRequest WebUtils::DownloadRequest(std::string url) {
  engine::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  return request;
}

engine::HttpClient::RequestId WebUtils::DownloadFile(std::string url, std::filesystem::path path,
                                                     std::function<void()> action) {
  return SendRequest(DownloadRequest(std::move(url)),
                     [path = std::move(path), action = std::move(action)](
                         const engine::HttpRequest&, const engine::HttpResponse& response) {
                       // A successful response with an empty body is skipped too, so an existing
                       // file is not replaced by an empty one.
                       if (response.ok && !response.body.empty()) {
                         FileDownloaded(response, path, action);
                       }
                     });
}

engine::HttpClient::RequestId WebUtils::DownloadFileWAuthorization(std::string url,
                                                                   std::filesystem::path path,
                                                                   ResultAction action) {
  engine::HttpRequest request = DownloadRequest(std::move(url));
  // The URL now lives in the request, so the signature is taken from there.
  request.headers.emplace_back("authorization", NBAPIHelpers::CreateAuthorizationHeader(request.url));
  return SendRequest(std::move(request), [path = std::move(path), action = std::move(action)](
                                             const engine::HttpRequest&,
                                             const engine::HttpResponse& response) {
    // Becomes true only once the file is written. The status is passed on separately, so a 200
    // with an empty body reports false and 200.
    bool ok = false;
    if (!response.ok) {
      engine::Log::Error("File download error: " + response.error);
    } else if (!response.body.empty()) {
      // No action is passed down, because the one call at the end covers success and failure
      // alike.
      ok = FileDownloaded(response, path, nullptr);
    } else {
      engine::Log::Error("Response code " + std::to_string(response.status) +
                         ". The response data is empty.");
    }
    if (action) action(ok, response.status);
  });
}

engine::HttpClient::RequestId WebUtils::UploadData(std::string url, std::string body,
                                                   ResultAction action) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  // The signature must be computed before the body is moved into the request below; afterwards it
  // would no longer cover the text being sent.
  request.headers = {{"content-Type", "application/json"},
                     {"authorization", NBAPIHelpers::CreateAuthorizationHeader(body)}};
  request.body = std::move(body);
  return SendRequest(std::move(request),
                     [action = std::move(action)](const engine::HttpRequest&,
                                                  const engine::HttpResponse& response) {
                       if (action) action(response.ok, response.status);
                     });
}

bool WebUtils::FileDownloaded(const engine::HttpResponse& response,
                              const std::filesystem::path& path,
                              const std::function<void()>& action) {
  engine::Log::Info("File downloaded: " + path.string());
  if (!engine::FileUtil::WriteBytesAtomic(path, engine::Crypto::AsBytes(response.body))) {
    engine::Log::Error("File download error: could not write " + path.string());
    return false;
  }
  if (action) action();
  return true;
}

}  // namespace Nimbo
