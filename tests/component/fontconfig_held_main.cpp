// scrivet_test_fontconfig_held: exits holding a fontconfig pattern, as a program does whose PDF
// document Pango's workers were still matching fonts for when it ended; exit status 0. Under
// LeakSanitizer the pattern's elements look lost every time, where Pango's leave them so only
// now and then.
#include <fontconfig/fontconfig.h>

namespace {
FcPattern* held = nullptr;
}

int main() {
  held = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans:bold"));
  FcConfigSubstitute(nullptr, held, FcMatchPattern);
  FcDefaultSubstitute(held);
  return 0;
}
