// cuberun-api-server: the local publisher API server for development and integration tests.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "App/ApiServer/PublisherApiServer.h"
#include "Content/ContentLocation.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Core/Settings/NBResources.h"

namespace {

constexpr const char* kUsage =
    "usage: cuberun-api-server --port N --fixtures DIR [--api-key KEY]\n"
    "                          [--country CC --region RR] [--cpe-out FILE]\n"
    "  --port 0 picks a free port. The signing secret is $NIMBO_API_SECRET, else the\n"
    "  ApiSecret of the NBMainSettings asset; --api-key defaults to that asset's ApiKey.\n"
    "  The hosted remote-configuration values come from DIR/firebase/<application id>.json.\n"
    "  Exit status: 0 after --help, 1 when the port cannot be bound or serving fails,\n"
    "  2 for bad options or a missing secret.\n";

// The port starts at -1 so that a missing --port fails the range check in Parse. The key is
// optional to tell "not given" from "given as empty": an explicit empty --api-key overrides the
// asset's key and makes the server expect the MD5 client id.
struct Options {
  bool help = false;
  int port = -1;
  apiserver::PublisherApiServerConfig config;
  std::optional<std::string> apiKey;
};

// Returns nullopt for an unknown option, a missing value, a bad number or a missing required
// option. When an option is repeated, the last one wins.
std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      // Advances the loop's own index, so the next round starts at the following option and not at
      // this value.
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      // Help returns before the required options are checked, so it works alone; a bad option
      // ahead of it still fails first.
      return o;
    }
    if (!(v = value())) return std::nullopt;
    if (arg == "--port") {
      try {
        o.port = std::stoi(*v);
      } catch (const std::exception&) {
        return std::nullopt;
      }
    } else if (arg == "--fixtures") {
      o.config.fixtures = *v;
    } else if (arg == "--api-key") {
      o.apiKey = *v;
    } else if (arg == "--country") {
      o.config.countryCode = *v;
    } else if (arg == "--region") {
      o.config.region = *v;
    } else if (arg == "--cpe-out") {
      o.config.cpeOut = *v;
    } else {
      return std::nullopt;
    }
  }
  // Zero is allowed, since it asks for any free port.
  if (o.port < 0 || o.port > 65535 || o.config.fixtures.empty()) return std::nullopt;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = Parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Not finding the content folder is no error here: the secret can still come from the
  // environment.
  if (const auto content = ContentLocation::Find({}, ContentLocation::RunningExecutable()))
    Nimbo::NBResources::SetResourceRoot(*content / "Resources");
  const auto mainSettings = Nimbo::NBMainSettings::settings();
  auto& config = options->config;
  // A variable that is set but empty counts as unset and falls through to the asset.
  if (const char* env = std::getenv("NIMBO_API_SECRET"); env && *env) {
    config.secret = env;
  } else if (mainSettings) {
    config.secret = mainSettings->ApiSecret;
  }
  config.apiKey = options->apiKey ? *options->apiKey
                                  : (mainSettings ? mainSettings->ApiKey : std::string());
  if (config.secret.empty()) {
    std::fputs("cuberun-api-server: no signing secret (set NIMBO_API_SECRET)\n", stderr);
    return 2;
  }

  // Declared before the server so that it outlives it: the sink holds a reference to this lock. It
  // keeps log lines from different threads whole.
  std::mutex outLock;
  apiserver::PublisherApiServer server(config, [&outLock](const std::string& line) {
    std::lock_guard lock(outLock);
    // std::endl flushes, so a process reading this output through a pipe sees each line at once.
    std::cout << line << std::endl;
  });
  const int port = server.Bind(options->port);
  if (port < 0) {
    std::cerr << "cuberun-api-server: cannot listen on port " << options->port << "\n";
    return 1;
  }
  {
    std::lock_guard lock(outLock);
    // Prints the port that Bind returned, not the option, so that a caller using --port 0 can
    // learn which one was picked.
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;
  }
  return server.Run() ? 0 : 1;
}
