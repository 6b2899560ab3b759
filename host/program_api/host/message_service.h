// Where message boxes go: a modal box in a GUI host, an answering service in a headless one.
#pragma once

#include <string_view>

namespace host {

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the box and returns the button pressed.
  virtual int Show(std::u16string_view prompt, int buttons, std::u16string_view title) = 0;
};

// The process's service; MsgBox uses it. Without one set, boxes are answered with OK and
// written to standard error as "MsgBox[16] Error: <text>".
void SetMessageService(MessageService* service);
MessageService* CurrentMessageService();

}  // namespace host
