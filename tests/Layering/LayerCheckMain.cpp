// layer_check ROOT KNOWN_CYCLES: prints every include that breaks the layering and exits 1
// when there is one (or when the list of known cycles cannot be read).
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/Layering/LayerCheck.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: layer_check ROOT KNOWN_CYCLES\n";
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::cerr << "layer check: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  const auto known = layering::ParseKnownCycles(text.str(), errors);
  for (const std::string& e : errors) std::cout << argv[2] << ": " << e << "\n";

  const layering::Report report = layering::Check(argv[1], known);
  for (const std::string& v : report.violations) std::cout << v << "\n";
  for (const std::string& n : report.notes) std::cout << "note: " << n << "\n";
  std::cout << "layer check: " << report.filesScanned << " files, " << report.violations.size() << " violations\n";
  return report.ok() && errors.empty() && report.filesScanned > 0 ? 0 : 1;
}
