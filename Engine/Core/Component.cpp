/*
 * Supplies the parts of a component that need its owner or its run-time type, mainly to name it in
 * the log line written when one of its hooks throws.
 */
#include "Engine/Core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Engine/Log/Log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::CompareTag(std::string_view tag) const { return owner_ && owner_->tag == tag; }

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void ReportHookException(const Component& c, const char* hook) {
  // Relies on being called from within a catch block, as SafeInvoke does.
  const std::string what = CurrentExceptionMessage();
  std::string owner = c.IsAlive() ? c.gameObject().name : std::string("?");
  Log::Error("Exception in " + c.TypeName() + "." + hook + " on \"" + owner + "\": " + what);
}

}  // namespace engine
