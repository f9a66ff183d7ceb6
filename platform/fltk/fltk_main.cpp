// FLTK backend: the program's entry point.
#include "platform/platform.h"

namespace {

// The show command of a window shown the ordinary way (SW_SHOWNORMAL).
constexpr int kShowNormal = 1;

}  // namespace

int main() { return vellomarMain(kShowNormal); }
