/*
 * Fills a module's information from a JSON node through small readers. A string or flag changes
 * only when its key is present, so whatever the node leaves out keeps its earlier value.
 */
#include "Nimbo/Core/NBModuleInfo.h"

#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

namespace {
void ReadString(const JSONNode& node, const char* key, std::string& out) {
  if (node.HasKey(key)) out = node[key].Value();
}
void ReadBool(const JSONNode& node, const char* key, bool& out) {
  if (node.HasKey(key)) out = node[key].AsBool();
}
void ReadList(const JSONNode& node, const char* key, std::vector<std::string>& out) {
  if (!node[key].IsArray()) return;
  // The new list replaces the old one: an empty array empties it, while a value that is not an
  // array leaves it untouched.
  out.clear();
  for (const auto& v : node[key].Values()) out.push_back(v.Value());
}
}  // namespace

void NBModuleInfo::Read(const JSONNode& node) {
  ReadString(node, "Id", Id);
  ReadString(node, "Name", Name);
  ReadString(node, "Version", Version);
  ReadString(node, "LogColor", LogColor);
  ReadString(node, "PackageUrl", PackageUrl);
  ReadBool(node, "HasIssue", HasIssue);
  ReadBool(node, "IsDeprecated", IsDeprecated);
  ReadBool(node, "IsBeta", IsBeta);
  ReadList(node, "Plugins", Plugins);
  ReadList(node, "Dependencies", Dependencies);
}

}  // namespace Nimbo
