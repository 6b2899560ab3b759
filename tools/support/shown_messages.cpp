/*
 * Stands in for a message box where there is no window, and later reduces what was kept to the
 * form a result line holds. Show appends to a vector that the caller owns and that must outlive
 * the object; BatchMessages reads such a vector without changing it.
 */
#include "tools/shown_messages.h"

#include <cstdio>
#include <utility>

#include "tools/text.h"

namespace tools {

int HeadlessMessages::Show(std::u16string_view prompt, int buttons, std::u16string_view title) {
  if (quiet) return host::kMsgBoxResultOk;
  Message message{std::u16string(prompt), std::nullopt, host::PlaceOfMessage()};
  // Copied, so that a later change to the platform's error object does not alter the kept message.
  if (const host::ErrObject* cause = host::Err()) message.cause = *cause;
  if (echo_) {
    const std::string lines =
        host::HeadlessBoxLines(prompt, buttons, title, message.cause ? &*message.cause : nullptr,
                               message.place ? &*message.place : nullptr);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
  }
  // Moved only now, because the echo above reads the cause and place out of it.
  messages_.push_back(std::move(message));
  return host::kMsgBoxResultOk;
}

std::vector<BatchMessage> BatchMessages(const std::vector<Message>& messages) {
  std::vector<BatchMessage> shown;
  shown.reserve(messages.size());
  for (const Message& message : messages) {
    BatchMessage line{message.text, std::nullopt, std::nullopt};
    if (message.place) line.at = message.place->at;
    if (message.cause) {
      std::u16string cause = message.cause->description + u" (";
      cause += FromUtf8(std::to_string(message.cause->number)) + u")";
      line.cause = std::move(cause);
    }
    shown.push_back(std::move(line));
  }
  return shown;
}

}  // namespace tools
