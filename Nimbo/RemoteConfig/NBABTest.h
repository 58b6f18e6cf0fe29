#pragma once
// The A/B test the device takes part in, copied from its cached entry.
#include <string>

namespace Nimbo {

class JSONNode;

struct NBABTest {
  std::string Id;
  std::string Name;
  std::string StartTs;
  std::string EndTs;
  std::string MaturationTime;
  std::string Cohort;
  std::string AppId;
  std::string Type;
  std::string Platform;
  std::string Build;
  std::string Status;
  std::string Quality;
  std::string LastUpdateUserId;
  std::string UpdateTime;

  // Missing members give the empty string.
  static NBABTest FromNode(const JSONNode& entry);
};

}  // namespace Nimbo
