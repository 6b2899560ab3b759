// Where message boxes go: a modal box in a GUI host, an answering service in a headless one.
#pragma once

#include <string>
#include <string_view>

#include "host/export.h"
#include "host/runtime.h"

namespace host {

class SCRIVET_PLATFORM_EXPORT MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the box and returns the button pressed.
  virtual int Show(std::u16string_view prompt, int buttons, std::u16string_view title) = 0;
};

// The process's service; MsgBox uses it. Without one set, boxes are answered with OK and
// written to standard error as "MsgBox[16] Error: <text>".
SCRIVET_PLATFORM_EXPORT void SetMessageService(MessageService* service);
SCRIVET_PLATFORM_EXPORT MessageService* CurrentMessageService();

// A box as a headless host writes it on standard error, in UTF-8: "MsgBox[16] Error: <text>",
// then "  cause: <description> (<number>)" when an error lies behind it; each line ends in "\n".
SCRIVET_PLATFORM_EXPORT std::string HeadlessBoxLines(std::u16string_view prompt, int buttons,
                                                     std::u16string_view title,
                                                     const ErrObject* cause);

// While it lives, boxes go to `service` (when it is not null), then to the service before it
// again: the boxes of one placed control reach its own host while a call into it runs.
class SCRIVET_PLATFORM_EXPORT ScopedMessageService {
 public:
  explicit ScopedMessageService(MessageService* service);
  ~ScopedMessageService();
  ScopedMessageService(const ScopedMessageService&) = delete;
  ScopedMessageService& operator=(const ScopedMessageService&) = delete;

 private:
  MessageService* previous_;
  bool replaced_;
};

}  // namespace host
