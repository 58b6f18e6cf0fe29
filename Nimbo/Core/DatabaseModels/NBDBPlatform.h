#pragma once
// Platform a game configuration parameter applies to.
namespace Nimbo {
enum class NBDBPlatform : int { ALL = 0, Android = 1, IOS = 2, FireOS = 3 };
}  // namespace Nimbo
