/*
 * Copies an A/B test entry out of a JSON node into plain strings, so the result no longer depends
 * on the node.
 */
#include "Nimbo/RemoteConfig/NBABTest.h"

#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

NBABTest NBABTest::FromNode(const JSONNode& entry) {
  // Numbers and booleans arrive as text; a member that holds JSON null gives "null", not the empty
  // string.
  const auto text = [&](const char* key) { return entry.HasKey(key) ? entry[key].Value() : ""; };
  NBABTest t;
  t.Id = text("id");
  t.Name = text("name");
  t.StartTs = text("startTs");
  t.EndTs = text("endTs");
  t.MaturationTime = text("maturationTime");
  t.Cohort = text("cohort");
  t.AppId = text("app_id");
  t.Type = text("type");
  t.Platform = text("os");
  t.Build = text("build");
  t.Status = text("status");
  t.Quality = text("quality");
  t.LastUpdateUserId = text("lastUpdateUserId");
  t.UpdateTime = text("updateTime");
  return t;
}

}  // namespace Nimbo
