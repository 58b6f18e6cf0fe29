#pragma once
// True in builds under AddressSanitizer or ThreadSanitizer. Recycling allocators (routine
// frames, Bullet's small blocks) step aside there, so the sanitizer sees every block's own
// allocation and catches a use after its end.
namespace engine {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace engine
