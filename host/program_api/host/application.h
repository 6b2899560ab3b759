// The platform's application for a program that opens no window of its own: a command-line
// tool that registers libraries, renders a control to a file or makes resources. Exactly one
// lives for as long as the program uses the platform. In a program that has made its own Qt
// application first, the platform uses that one instead.
#pragma once

#include <memory>

#include "host/export.h"

namespace host {

enum class ApplicationKind {
  // Files, libraries and the registry only: no fonts, no surfaces.
  kWithoutGraphics,
  // Surfaces, fonts and images too. Unless QT_QPA_PLATFORM names a display platform, the
  // program draws offscreen, so that it runs where there is no display.
  kWithGraphics,
};

class SCRIVET_PLATFORM_EXPORT HeadlessApplication {
 public:
  // The platform takes the options it knows out of argv and lowers argc to match, so a program
  // that wants its whole command line copies it first. argc and argv must outlive the object.
  // When a Qt application exists already, nothing is made and argv is left alone; one without
  // graphics where kWithGraphics is asked for raises PlatformError.
  HeadlessApplication(int& argc, char** argv, ApplicationKind kind);
  ~HeadlessApplication();
  HeadlessApplication(const HeadlessApplication&) = delete;
  HeadlessApplication& operator=(const HeadlessApplication&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
