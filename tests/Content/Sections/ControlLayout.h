#pragma once
// The published viewport points of the sections' controls (Content/Layout/controls.json), read
// the way a replay script would use them.
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Content/Scenes/LevelData.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Math.h"

class ControlLayout {
 public:
  ControlLayout() {
    std::ifstream in(LevelData::ContentDirectory() / "Layout" / "controls.json");
    EXPECT_TRUE(in.good()) << "controls.json is missing";
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    EXPECT_TRUE(doc.is_object());
    for (const auto& [name, point] : doc.items()) points_[name] = {point.at(0).get<float>(), point.at(1).get<float>()};
  }
  engine::Vector2 operator[](const std::string& name) const {
    auto it = points_.find(name);
    EXPECT_NE(it, points_.end()) << name;
    return it == points_.end() ? engine::Vector2{} : it->second;
  }
  const std::map<std::string, engine::Vector2>& points() const { return points_; }

 private:
  std::map<std::string, engine::Vector2> points_;
};

// Press on `from`, move there in steps over a few frames, release on `to`: a finger carrying
// something between two published points.
inline void Drag(engine::HeadlessDriver& driver, engine::Vector2 from, engine::Vector2 to) {
  driver.PointerDown(from);
  driver.Step();
  for (int i = 1; i <= 10; ++i) {
    const float t = static_cast<float>(i) / 10.f;
    driver.PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    driver.Step();
  }
  driver.PointerUp(to);
  driver.Step(2);
}
