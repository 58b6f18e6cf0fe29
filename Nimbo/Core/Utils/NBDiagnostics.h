#pragma once
// Readable type names and exception descriptions for the service layer's log lines.
#include <string>
#include <typeinfo>

namespace Nimbo {

class NBDiagnostics {
 public:
  // The unqualified class name ("NBCore" for Nimbo::NBCore).
  static std::string ShortTypeName(const std::type_info& type);
  template <class T>
  static std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
  }
  // For use inside a catch block: the exception's message, a line feed and its type (C++
  // exceptions carry no stack trace; the type is what helps most in its place).
  static std::string CurrentExceptionText();
};

}  // namespace Nimbo
