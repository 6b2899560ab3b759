// The four exports of the component library. Each hands the call, with the description of the
// library's one class, to the platform runtime.
#include "module/scrivet_class.h"

#define SCRIVET_EXPORT extern "C" [[gnu::visibility("default")]]

SCRIVET_EXPORT host::HResult DllRegisterServer() {
  return host::ModuleRegisterServer(scrivet::ScrivetClass());
}

SCRIVET_EXPORT host::HResult DllUnregisterServer() {
  return host::ModuleUnregisterServer(scrivet::ScrivetClass());
}

SCRIVET_EXPORT host::HResult DllGetClassObject(const host::Guid* class_id,
                                               const host::Guid* interface_id, void** object) {
  if (class_id == nullptr || interface_id == nullptr) return host::kEPointer;
  return host::ModuleGetClassObject(scrivet::ScrivetClass(), *class_id, *interface_id, object);
}

SCRIVET_EXPORT host::HResult DllCanUnloadNow() {
  return host::ModuleCanUnloadNow(scrivet::ScrivetClass());
}
