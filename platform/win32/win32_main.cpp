// Win32 backend: the program's entry point. Everything else happens in the
// platform-neutral vellomarMain; the previous instance and the command line
// are not used.
#include <windows.h>

#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) { return vellomarMain(showCommand); }
