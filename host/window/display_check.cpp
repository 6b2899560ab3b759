// Asking the X server that a window would open on whether it answers, before Qt's xcb plug-in
// does: the plug-in ends the program with an abort when nothing listens there, and waits for
// ever on a server that accepts the connection and never replies.
#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "host/qt_embedding.h"

namespace host {
namespace {

// A server on this machine, or one reached through ssh, answers in milliseconds.
constexpr std::chrono::seconds kDisplayPatience(2);

std::string ConnectionFault(int error) {
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "it is no display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "its server has no such screen";
    case XCB_CONN_ERROR:
      return "no X server there accepts a connection";
    default:
      return "its X server refused the connection";
  }
}

}  // namespace

std::optional<std::string> UnreachableDisplay() {
  // Only the X11 plug-in opens DISPLAY; where another is chosen (offscreen), nothing is asked.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return std::nullopt;
  const std::string display = qgetenv("DISPLAY").toStdString();
  if (display.empty()) {
    if (platform.isEmpty()) return std::nullopt;  // Qt looks for another display itself
    return "no display is set (DISPLAY is empty)";
  }
  // xcb_connect cannot be given a time limit, so it runs on a thread of its own, which a server
  // that never replies leaves waiting: the program ends soon after, as it would without a
  // window.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> error = answer->get_future();
  std::thread([answer, display] {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int fault = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    answer->set_value(fault);
  }).detach();
  if (error.wait_for(kDisplayPatience) == std::future_status::timeout) {
    return "the display " + display + " does not answer: its X server accepted the connection " +
           "and has not replied in " + std::to_string(kDisplayPatience.count()) + " seconds";
  }
  if (const int fault = error.get()) {
    return "the display " + display + " cannot be opened: " + ConnectionFault(fault);
  }
  return std::nullopt;
}

}  // namespace host
