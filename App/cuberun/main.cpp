#include <cstdio>

int main() {
  std::puts("cuberun: engine not built yet");
  return 0;
}
