// The JSON document: placeholders for missing keys, insertion order, text forms,
// conversions and malformed input.
#include <gtest/gtest.h>

#include "Nimbo/Tools/Utils/JSONNode.h"

namespace {

using Nimbo::JSONNode;

// Works on JSONNode as a handle to a node in a shared tree: copying a handle does not copy the
// node, Clone does. Looking up a missing key gives a placeholder that remembers where it belongs
// and joins the tree once something is written to it. Text enters through Parse, which throws, or
// TryParse, which returns an empty optional and an error text; ToString writes the tree back out.
// Parsing, cloning and printing share one nesting bound.
TEST(JSONNodeTest, MissingKeyReadsAsNullAndJoinsOnlyWhenWritten) {
  JSONNode root = JSONNode::Parse(R"({"a": 1})");
  JSONNode missing = root["missing"];
  EXPECT_TRUE(missing == nullptr);
  EXPECT_TRUE(missing.IsPlaceholder());
  EXPECT_FALSE(root.HasKey("missing"));
  EXPECT_EQ(root.Count(), 1);

  // Reading deeper does not create anything either.
  EXPECT_TRUE(root["x"]["y"]["z"] == nullptr);
  EXPECT_EQ(root.ToString(), R"({"a":1})");

  root["x"]["y"] = 5;  // creates the parents on the way
  EXPECT_EQ(root.ToString(), R"({"a":1,"x":{"y":5}})");

  // Adding under a key also settles the placeholder's type: it becomes an object.
  missing.Add("k", "v");  // a held placeholder joins its parent when filled
  EXPECT_EQ(root["missing"]["k"].Value(), "v");
}

TEST(JSONNodeTest, AssigningToANamedHandleOnlyRebindsIt) {
  JSONNode root = JSONNode::Parse(R"({"a": 1})");
  JSONNode a = root["a"];
  // The left side is a named variable, so the handle moves to a new node and the tree keeps 1.
  // Below, the left side is the temporary that indexing returns, and there the assignment writes
  // into the tree.
  a = 7;
  EXPECT_EQ(root["a"].AsInt(), 1);
  root["a"] = 9;
  EXPECT_EQ(root["a"].AsInt(), 9);
}

TEST(JSONNodeTest, ObjectsKeepInsertionOrder) {
  JSONNode root = JSONNode::NewObject();
  root["zeta"] = 1;
  root["alpha"] = 2;
  root["mid"] = 3;
  root["alpha"] = 4;  // replacing keeps the place
  EXPECT_EQ(root.Keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(root.ToString(), R"({"zeta":1,"alpha":4,"mid":3})");
  root.Remove("zeta");
  EXPECT_EQ(root.ToString(), R"({"alpha":4,"mid":3})");

  const JSONNode parsed = JSONNode::Parse(R"({"b":1,"a":2,"c":{"y":1,"x":2}})");
  EXPECT_EQ(parsed.ToString(), R"({"b":1,"a":2,"c":{"y":1,"x":2}})");
}

TEST(JSONNodeTest, CompactAndIndentedText) {
  JSONNode root = JSONNode::Parse(R"({"list": [1, 2.5, "t", true, null], "o": {}})");
  EXPECT_EQ(root.ToString(), R"({"list":[1,2.5,"t",true,null],"o":{}})");
  // An empty object stays on one line as {} even when indented, and no newline follows the last
  // brace.
  EXPECT_EQ(root.ToString(2),
            "{\n  \"list\": [\n    1,\n    2.5,\n    \"t\",\n    true,\n    null\n  ],\n  \"o\": {}\n}");
}

TEST(JSONNodeTest, ValueTextAndConversions) {
  const JSONNode root = JSONNode::Parse(
      R"({"int": 3, "real": 0.25, "text": "42", "flag": true, "word": "False", "nul": null, "big": 3000000000})");
  struct Case {
    const char* key;
    std::string value;
    int asInt;
    double asDouble;
    bool asBool;
  };
  // 0.25 is cut to 0 as an int yet is true as a bool, so AsBool cannot be derived from AsInt. The
  // word "False" is recognised whatever its capital. A stored null has the text "null", while an
  // absent key has empty text; both convert to 0 and false.
  for (const Case& c : {Case{"int", "3", 3, 3.0, true}, Case{"real", "0.25", 0, 0.25, true},
                        Case{"text", "42", 42, 42.0, true}, Case{"flag", "true", 1, 1.0, true},
                        Case{"word", "False", 0, 0.0, false}, Case{"nul", "null", 0, 0.0, false},
                        Case{"absent", "", 0, 0.0, false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(root[c.key].Value(), c.value);
    EXPECT_EQ(root[c.key].AsInt(), c.asInt);
    EXPECT_DOUBLE_EQ(root[c.key].AsDouble(), c.asDouble);
    EXPECT_EQ(root[c.key].AsBool(), c.asBool);
  }
  EXPECT_EQ(root["big"].AsLong(), 3000000000LL);
  EXPECT_EQ(root["big"].AsInt(), 2147483647);  // clamped, never undefined
  EXPECT_TRUE(root["text"] == "42");
  EXPECT_EQ(static_cast<std::string>(root["real"]), "0.25");
}

TEST(JSONNodeTest, ArraysAppendThroughPlaceholdersAndRemoveByNode) {
  JSONNode root = JSONNode::NewObject();
  root["list"][0] = "first";  // the placeholder becomes an array
  root["list"][5] = "second";  // past the end appends
  root["list"].Add(3);
  EXPECT_EQ(root.ToString(), R"({"list":["first","second",3]})");
  // The value written at index 5 sits at index 1, because the array held one element at that time.
  JSONNode second = root["list"][1];
  // Remove hands back the very node it took out, and the handle held here stays usable afterwards.
  EXPECT_TRUE(root["list"].Remove(second).SameNode(second));
  EXPECT_EQ(root["list"].Count(), 2);
}

TEST(JSONNodeTest, CloneIsDeep) {
  JSONNode root = JSONNode::Parse(R"({"o": {"k": 1}})");
  // A plain handle copy would share the nodes, and the write below would then change the 1 in root
  // to 2.
  JSONNode copy = root.Clone();
  copy["o"]["k"] = 2;
  EXPECT_EQ(root["o"]["k"].AsInt(), 1);
  EXPECT_EQ(copy["o"]["k"].AsInt(), 2);
}

TEST(JSONNodeTest, MalformedTextIsAnErrorTheCallerHandles) {
  // The last text is a complete object followed by a stray brace, so a parser that stops after the
  // first value would wrongly accept it.
  for (const char* text : {"", "{", R"({"a": })", "[1, 2", "nope", R"({"a":1}})"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(JSONNode::TryParse(text, &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(JSONNode::Parse(text), Nimbo::JSONParseError);
  }
}

}  // namespace

namespace {

// Nested(3) is "[[[]]]", the same text that Chain(3) prints. The depth must not be negative, since
// the string constructor takes an unsigned count.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// A hand-built chain of `depth` nested arrays.
JSONNode Chain(int depth) {
  JSONNode root = JSONNode::NewArray();
  JSONNode tip = root;
  for (int i = 1; i < depth; ++i) {
    JSONNode next = JSONNode::NewArray();
    // Add must link this same node and not a copy. Later levels are added through tip, and they
    // show up under root only because both lead to the same nodes.
    tip.Add(next);
    tip = next;
  }
  return root;
}

TEST(JSONNodeTest, NestingIsBoundedInParseCloneAndText) {
  // The bound is inclusive: exactly this many levels pass, one more is refused.
  const int limit = JSONNode::MAX_DEPTH;
  const JSONNode deepest = JSONNode::Parse(Nested(limit));
  EXPECT_EQ(deepest.ToString(), Nested(limit));
  EXPECT_EQ(deepest.Clone().ToString(), Nested(limit));

  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // The unclosed objects must fail for their depth and not for the missing ends, so the bound has
  // to act while the text is still being read. Brackets inside strings do not count, and an
  // escaped quote does not end a string.
  const Case cases[] = {
      {"one level past the bound", Nested(limit + 1), false},
      {"50000 arrays", Nested(50000), false},
      {"50000 objects, never closed", Repeat("{\"a\":", 50000), false},
      {"brackets inside a string do not nest", "[\"" + std::string(50000, '[') + "\"]", true},
      {"an escaped quote keeps the string open", R"(["\"[[[[", 1])", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto parsed = JSONNode::TryParse(c.text, &error);
    EXPECT_EQ(parsed.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
      EXPECT_THROW(JSONNode::Parse(c.text), Nimbo::JSONParseError);
    }
  }

  // A tree built by hand past the bound is refused where it would recurse, and freed
  // without recursion.
  const JSONNode chain = Chain(100000);
  EXPECT_THROW(chain.ToString(), Nimbo::JSONDepthError);
  EXPECT_THROW(chain.Clone(), Nimbo::JSONDepthError);
  EXPECT_EQ(Chain(limit).ToString(), Nested(limit));
}

}  // namespace
