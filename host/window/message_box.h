// Message boxes on the screen: the message service of a graphical host.
#pragma once

#include "host/message_service.h"

namespace host {

// Shows each box as a modal dialog with the buttons and icon the box's value asks for (16 is
// OK with the critical-stop icon) and returns the classic value of the button pressed.
class GuiMessageService : public MessageService {
 public:
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override;
};

}  // namespace host
