#pragma once
// Web requests of the service layer: send, download to a file (with or without the API
// authorization) and upload, all through the engine's HTTP client on the main thread.
#include <filesystem>
#include <functional>
#include <string>

#include "Engine/Net/HttpClient.h"

namespace Nimbo {

class WebUtils {
 public:
  using RequestCallback =
      std::function<void(const engine::HttpRequest& request, const engine::HttpResponse& response)>;
  using ResultAction = std::function<void(bool ok, long httpCode)>;

  static engine::HttpClient::RequestId SendRequest(engine::HttpRequest request,
                                                   RequestCallback callback);
  // A GET of the URL whose answer body is kept.
  static engine::HttpRequest DownloadRequest(std::string url);
  // Writes the file only when the download succeeded with data; otherwise the stored file
  // stays as it was and `action` is not called.
  static engine::HttpClient::RequestId DownloadFile(std::string url, std::filesystem::path path,
                                                    std::function<void()> action);
  // Sends "authorization: hmac ..." signing the URL; `action` learns whether the file was
  // written.
  static engine::HttpClient::RequestId DownloadFileWAuthorization(std::string url,
                                                                  std::filesystem::path path,
                                                                  ResultAction action);
  // POST of the JSON body signed with "authorization: hmac ...".
  static engine::HttpClient::RequestId UploadData(std::string url, std::string body,
                                                  ResultAction action);
  // Replaces the file at `path` with the answer body in one step (readers never see a
  // partial file, a failed write leaves the old one); then calls `action`. False when the
  // file could not be written.
  static bool FileDownloaded(const engine::HttpResponse& response, const std::filesystem::path& path,
                             const std::function<void()>& action);
};

}  // namespace Nimbo
