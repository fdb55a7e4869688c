// The entry point SDL's Android activity calls in libmain.so.
#include <SDL_main.h>

#include "app/app.h"

extern "C" int SDL_main(int argc, char* argv[]) { return tk::runApp(argc, argv); }
