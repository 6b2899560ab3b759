// showlet: the demonstration program. Its start-up object is Form1, whose design settings are
// the form file in the data folder beside the program's own, or the form file given.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>

#include "demo_form.h"
#include "host/errors.h"
#include "host/form_runtime.h"

namespace {

constexpr char kHelp[] = R"help(Usage: showlet [FORM]
Opens the demonstration window: the Scrivet control, whose sample line turns a further 20
degrees every 150 ms beside an upright credit line. FORM is a form file that places the control
as Scrivet1 (default: showlet's own showlet.form in its data folder).

Without a display the window runs offscreen: message boxes are answered with OK and printed on
standard error, and an error at start-up (the control not registered, a missing form file) ends
the program with status 1. So does a display that does not answer within two seconds.

  -h, --help     show this help and exit
  -V, --version  show the version and exit

Exit status: 0 when the window was closed, 1 after an error, 2 for a bad command line.
)help";

// Returns the exit status for a bad command line, so that main can report and leave in one
// statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "showlet: %s\nTry 'showlet --help' for more information.\n",
               message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // Silences getopt's own message; UsageError prints the only one.
  opterr = 0;
  // The leading "+" ends option reading at the first operand: in "showlet a.form --help" the
  // second word counts as an extra argument.
  for (int id; (id = getopt_long(argc, argv, "+hV", kOptions, nullptr)) != -1;) {
    switch (id) {
      case 'h':
        std::fputs(kHelp, stdout);
        return 0;
      case 'V':
        std::puts("showlet (Scrivet) " SCRIVET_VERSION);
        return 0;
      default:
        // For an unknown short option optopt holds its letter; for an unknown long one it is 0,
        // and the word just passed, at optind - 1, is quoted whole.
        return UsageError("unknown option '" +
                          (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                       : std::string(argv[optind - 1])) +
                          "'");
    }
  }
  if (argc - optind > 1)
    return UsageError("unexpected argument '" + std::string(argv[optind + 1]) + "'");
  // Empty stands for no form file given, so an empty argument also selects the default form.
  const std::string form_file = optind < argc ? argv[optind] : "";

  // Qt sees only the program's name, never the program's own arguments.
  static int qt_argc = 1;
  // Qt keeps referring to the count and the array after construction, so both are static and
  // outlast the application object.
  static char* qt_argv[] = {argv[0], nullptr};
  // Optional, so that construction can sit inside the try block while the object lives on for Run.
  std::optional<host::FormApplication> application;
  try {
    application.emplace(qt_argc, qt_argv);
  } catch (const host::PlatformError& error) {
    std::fprintf(stderr, "showlet: %s\n", error.what());
    return 1;
  }
  // Declared after the application, hence destroyed before it.
  demo::Form1 form1;
  // Run's result becomes the exit status. The data folder macro must be a string literal, as it is
  // joined to its neighbours at compile time.
  return application->Run(
      form_file.empty() ? host::ProgramDirectory() + "/" SCRIVET_DATA_FROM_PROGRAM "/showlet.form"
                        : form_file,
      form1);
}
