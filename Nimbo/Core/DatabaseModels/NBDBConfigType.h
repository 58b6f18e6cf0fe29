#pragma once
// Kind of a game configuration in the publisher's database.
namespace Nimbo {
enum class NBDBConfigType : int { CpiTest = 0, SoftLaunch = 1, Custom = 2 };
}  // namespace Nimbo
