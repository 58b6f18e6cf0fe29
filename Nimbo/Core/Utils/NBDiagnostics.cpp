/*
 * Turns compiler type information into readable text for log lines: ShortTypeName cuts a demangled
 * name down to the class, and CurrentExceptionText describes the exception being handled. Both
 * rely on Demangle, which falls back to the raw name on failure.
 */
#include "Nimbo/Core/Utils/NBDiagnostics.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace Nimbo {

namespace {
std::string Demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so the deleter has to be std::free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
}  // namespace

std::string NBDiagnostics::ShortTypeName(const std::type_info& type) {
  std::string name = Demangle(type.name());
  // Strip namespaces but keep template arguments whole.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
  }
  // "Nimbo::NBCore" gives start 7 and "NBCore"; "A::B<C::D>" gives "B<C::D>".
  return name.substr(start);
}

std::string NBDiagnostics::CurrentExceptionText() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  const std::string typeName = type ? Demangle(type->name()) : "unknown";
  try {
    // Rethrowing with no exception in flight calls std::terminate, hence the catch-block rule.
    throw;
  } catch (const std::exception& e) {
    return std::string(e.what()) + "\n" + typeName;
  } catch (...) {
    return "unknown exception\n" + typeName;
  }
}

}  // namespace Nimbo
