// cuberun: the game executable (window or headless) and its prefs tool.
#include "App/cuberun/CubeRunApp.h"

int main(int argc, char** argv) { return cuberun::CubeRunApp::Main(argc, argv); }
