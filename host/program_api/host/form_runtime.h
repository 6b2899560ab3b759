// The platform's windows for programs: a form file becomes a top-level window with its placed
// controls and timers, and the program's own code handles the window's Load and its timers'
// Timer events. Programs see no toolkit; the platform owns the window and its event loop.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/export.h"

namespace host {

class Dispatch;

// A window made from a form file.
class SCRIVET_PLATFORM_EXPORT Form {
 public:
  virtual ~Form() = default;

  // The window's name in its design settings (for instance "Form1").
  virtual std::u16string Name() const = 0;
  virtual std::u16string Caption() const = 0;
  virtual void SetCaption(std::u16string_view caption) = 0;
  // The width of text in the window's own font, in twips. A form stores no font of its own, so
  // this is the platform's default window font, Liberation Sans 8 points at 96 pixels to the
  // inch, measured in whole pixels as the classic graphics interface measures.
  virtual float TextWidth(std::u16string_view text) const = 0;
  virtual float TextHeight(std::u16string_view text) const = 0;
  // Late binding on a placed control (the extender's Name, Left, Top, Width and Height, then
  // the control's own members). Raises PlatformError when there is no control of that name.
  virtual Dispatch& Controls(std::u16string_view name) = 0;
  // Closes the window; a program's start-up window ends the program.
  virtual void Close() = 0;
};

// A program's handlers for the events of its start-up form. Neither traps failures: an error
// that leaves a handler is the platform's to show (a modal "Run-time error" box), after which
// the program ends.
class SCRIVET_PLATFORM_EXPORT FormProgram {
 public:
  virtual ~FormProgram() = default;
  // The window has been created with its controls, which have restored their stored
  // properties; it is not yet shown and its timers have not yet run.
  virtual void Form_Load(Form& /*form*/) {}
  // A timer of the form fired; events arrive on the window's thread, one at a time.
  virtual void Timer(Form& /*form*/, std::u16string_view /*timer*/) {}
};

// The program's graphical application: one per process, made first in main. Message boxes of
// the controls become modal boxes on the screen from then on. In a Qt host that has made its
// QApplication already, it uses that one (and Run runs its event loop); an application without
// widgets there raises PlatformError. So does an X display that does not answer
// (UnreachableDisplay), before Qt is started, which would abort the program or wait for ever.
class SCRIVET_PLATFORM_EXPORT FormApplication {
 public:
  FormApplication(int& argc, char** argv);
  ~FormApplication();
  FormApplication(const FormApplication&) = delete;
  FormApplication& operator=(const FormApplication&) = delete;

  // Creates the window from the form file (its caption and client size, each control created
  // from the registry by its programmatic identifier, placed and restored, its timers), raises
  // Load, shows the window, starts its timers and handles events until the window closes.
  // Returns the program's exit status: 0 when the window was closed, 1 after an error (which
  // has been shown and written to standard error). Where the window runs offscreen nobody can
  // answer a box: boxes are answered with OK on standard error, and an error ends the program
  // without one.
  int Run(const std::string& form_path, FormProgram& program);

  // Creates the window as Run does and raises Load, without showing it or starting its timers
  // (for a host that drives the form itself). Raises PlatformError.
  std::unique_ptr<Form> Open(const std::string& form_path, FormProgram& program);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The folder that holds the running program, where its form files are installed.
SCRIVET_PLATFORM_EXPORT std::string ProgramDirectory();

}  // namespace host
