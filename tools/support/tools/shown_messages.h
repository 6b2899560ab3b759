// The message boxes a control shows to a host without a window: each answered with OK and kept,
// with the platform error behind it, for a script's standard error, a batch result line or the
// C API's messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/message_service.h"
#include "host/runtime.h"
#include "tools/batch_line.h"

namespace tools {

struct Message {
  std::u16string text;
  std::optional<host::ErrObject> cause;
  std::optional<host::MessagePlace> place;  // where in the caption the message comes from
};

// Answers every box with OK and appends it to `messages`, with its cause and its place; with
// `echo`, also writes it on standard error as it is shown. While quiet (untimed repeats) boxes
// are only answered.
class HeadlessMessages final : public host::MessageService {
 public:
  HeadlessMessages(bool echo, std::vector<Message>& messages) : echo_(echo), messages_(messages) {}

  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override;
  bool quiet = false;

 private:
  bool echo_;
  std::vector<Message>& messages_;
};

// The messages as a result line and the C API give them: the cause as "<description>
// (<number>)", the place as the character of the tag's "<".
std::vector<BatchMessage> BatchMessages(const std::vector<Message>& messages);

}  // namespace tools
