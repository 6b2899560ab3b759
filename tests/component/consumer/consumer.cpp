// Registers the installed control library, creates the control by its programmatic identifier,
// places it and talks to it by late binding; prints what it read.
#include <cstdio>
#include <string>

#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form_runtime.h"
#include "host/registry.h"

int main(int argc, char** argv) {
  host::FormApplication app(argc, argv);
  try {
    host::RegisterLibrary(SCRIVET_CONTROL_LIBRARY);
    host::Container container;
    host::PlacedControl& placed =
        container.Place(host::CreateControl(u"Scrivet_Control_Demo.Scrivet"), u"Scrivet1");
    const auto late = host::LateBound(placed);
    late->Let(u"Caption", std::u16string(u"<w=7>Hosted"));
    late->Let(u"DrawX", std::u16string(u"300"));
    const auto caption = std::get<std::u16string>(late->Get(u"Caption"));
    std::printf("Width=%g Height=%g DrawX=%d Caption=%s\n", std::get<float>(late->Get(u"Width")),
                std::get<float>(late->Get(u"Height")), std::get<std::int32_t>(late->Get(u"DrawX")),
                std::string(caption.begin(), caption.end()).c_str());
    return 0;
  } catch (const host::PlatformError& error) {
    std::fprintf(stderr, "consumer: %s\n", error.what());
    return 1;
  }
}
