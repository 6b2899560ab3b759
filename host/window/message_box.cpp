/*
 * Shows a modal Qt dialog for a classic box value and translates the pressed button back into its
 * classic answer. ButtonsOf yields button and answer pairs that ShowMessageBox uses twice, first
 * to fill the dialog and then to look up the result. IconOf reads a separate bit field of the same
 * value.
 */
#include "window/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

#include "common/qt_text.h"
#include "host/qt_embedding.h"

namespace host {
namespace {

// The classic button sets (the low four bits of the box's value) and what each button answers.
enum Answer { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

std::vector<std::pair<QMessageBox::StandardButton, Answer>> ButtonsOf(int value) {
  // A value of 20 is 16 + 4: the low bits give 4, Yes and No, while IconOf sees 16, the critical
  // icon.
  switch (value & 0xF) {
    case 1:
      return {{QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancel}};
    case 2:
      return {{QMessageBox::Abort, kAbort},
              {QMessageBox::Retry, kRetry},
              {QMessageBox::Ignore, kIgnore}};
    case 3:
      return {{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}, {QMessageBox::Cancel, kCancel}};
    case 4:
      return {{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}};
    case 5:
      return {{QMessageBox::Retry, kRetry}, {QMessageBox::Cancel, kCancel}};
    // Unlisted values get OK alone, so the list is not empty and ShowMessageBox can take its last
    // entry.
    default:
      return {{QMessageBox::Ok, kOk}};
  }
}

QMessageBox::Icon IconOf(int value) {
  switch (value & 0x70) {
    case 16:
      return QMessageBox::Critical;
    case 32:
      return QMessageBox::Question;
    case 48:
      return QMessageBox::Warning;
    case 64:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int ShowMessageBox(QWidget* parent, std::u16string_view prompt, int buttons,
                   std::u16string_view title) {
  QMessageBox box(IconOf(buttons), ToQString(title), ToQString(prompt), QMessageBox::NoButton,
                  parent ? parent->window() : QApplication::activeWindow());
  const auto answers = ButtonsOf(buttons);
  for (const auto& [button, answer] : answers) box.addButton(button);
  // exec() runs an event loop, so timers and queued calls still fire while the box is open.
  box.setWindowModality(Qt::ApplicationModal);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& [button, answer] : answers) {
    if (button == pressed) return answer;
  }
  // Closed without a button (Escape on a box without Cancel): the last button answers.
  return answers.back().second;
}

// With no parent given, the box belongs to the active window, if there is one.
int GuiMessageService::Show(std::u16string_view prompt, int buttons, std::u16string_view title) {
  return ShowMessageBox(nullptr, prompt, buttons, title);
}

}  // namespace host
