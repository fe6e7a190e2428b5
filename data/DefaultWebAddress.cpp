// Compiled into each executable (not into a library), so that one build can make copies of the
// program that talk to different web sites. VIMRA_DEFAULT_WEB_ADDRESS and its host
// VIMRA_DEFAULT_WEB_HOST come from the build.
#include "data/dmMain.h"

const char* const DefaultWebAddress = VIMRA_DEFAULT_WEB_ADDRESS;
const char* const DefaultWebHost = VIMRA_DEFAULT_WEB_HOST;
