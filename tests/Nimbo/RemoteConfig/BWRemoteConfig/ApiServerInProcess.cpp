// The server's sources, compiled into this suite too so that it can run the server
// in-process when the executable has not been built.
#include "App/ApiServer/PublisherApiServer.cpp"  // NOLINT: on purpose
#include "App/ApiServer/RequestSignature.cpp"    // NOLINT: on purpose
