/*
 * Keeps one observer and one message service for the process, as pointers it never deletes, and
 * lets a scope replace the service.
 */
#include "host/observer.h"

#include "host/message_service.h"

namespace host {
namespace {
PlatformObserver* g_observer = nullptr;
MessageService* g_message_service = nullptr;
}  // namespace

void SetPlatformObserver(PlatformObserver* observer) {
  g_observer = observer;
}
PlatformObserver* CurrentPlatformObserver() {
  return g_observer;
}

void SetMessageService(MessageService* service) {
  g_message_service = service;
}
MessageService* CurrentMessageService() {
  return g_message_service;
}

// A null service changes nothing, at the scope's end either; nested scopes must end in reverse
// order.
ScopedMessageService::ScopedMessageService(MessageService* service)
    : previous_(g_message_service), replaced_(service != nullptr) {
  if (replaced_) g_message_service = service;
}
ScopedMessageService::~ScopedMessageService() {
  if (replaced_) g_message_service = previous_;
}

}  // namespace host
