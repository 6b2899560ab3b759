// Where message boxes go: a modal box in a GUI host, an answering service in a headless one.
#pragma once

#include <cstddef>
#include <optional>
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

// Where the message of the box being shown comes from: the caption the control was painting and
// the character of the tag's "<" in it, counting Unicode characters (code points) from 1, so that
// a host's own string type finds the "<" there.
struct MessagePlace {
  std::u16string caption;
  std::size_t at = 0;
};

// The place of the box being shown, for a service to read while it shows the box (as it reads
// Err for the cause); nothing for a message no place in the caption caused (a picture that cannot
// be loaded, a property the control refuses).
SCRIVET_PLATFORM_EXPORT std::optional<MessagePlace> PlaceOfMessage();

// The place as a headless host writes it after a box, in UTF-8, each line ending in "\n":
//   "  at: character N", then the caption (or 60 characters of it around the place, "..." where
//   it is cut), then a "^" under the tag's "<"; both indented by four blanks. Control characters
//   show as their pictures (a line break as U+240A), so that the caption stays on its line.
SCRIVET_PLATFORM_EXPORT std::string PlaceLines(const MessagePlace& place);

// A box as a headless host writes it on standard error, in UTF-8: "MsgBox[16] Error: <text>",
// then "  cause: <description> (<number>)" when an error lies behind it, then PlaceLines when a
// place in the caption caused it; each line ends in "\n".
SCRIVET_PLATFORM_EXPORT std::string HeadlessBoxLines(std::u16string_view prompt, int buttons,
                                                     std::u16string_view title,
                                                     const ErrObject* cause,
                                                     const MessagePlace* place = nullptr);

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
