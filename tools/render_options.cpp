/*
 * Turns the command line into a CommandLine, or throws a UsageError with a one-line reason, and
 * builds the help texts. ParseCommandLine first checks that the words are UTF-8, then takes
 * options one at a time from getopt_long and collects them in one Job, using the small helpers to
 * convert values. Rules that link several options are tested only after that loop, so the user may
 * give them in any order. A file named by --set-file is read during the loop; the other files are
 * only recorded. The parse runs on getopt's global optind and optarg, so two parses must not run
 * at once.
 */
#include "render_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>
#include <system_error>

#include "host/component.h"
#include "host/errors.h"
#include "render_input.h"
#include "render_output.h"
#include "render_workers.h"
#include "tools/text.h"

namespace render {
namespace {

// Options without a short form take numbers above any character.
enum OptionId : int {
  // A short option's id is its letter, so getopt_long returns the same id for -n and --name and
  // one case handles both.
  kName = 'n',
  kSet = 's',
  kGet = 'g',
  kOut = 'o',
  kHelp = 'h',
  kVersion = 'V',
  kSetFile = 256,
  kLoad,
  kSave,
  kTrace,
  kRepeat,
  kBatch,
  kScale,
  kFormat,
  kTrim,
  kTransparent,
  kJobs,
};

// A null flag pointer makes getopt_long return the last field as the id. The row of zeros ends the
// table and must stay last.
constexpr option kOptions[] = {
    {"name", required_argument, nullptr, kName},
    {"set", required_argument, nullptr, kSet},
    {"set-file", required_argument, nullptr, kSetFile},
    {"get", required_argument, nullptr, kGet},
    {"load", required_argument, nullptr, kLoad},
    {"save", required_argument, nullptr, kSave},
    {"out", required_argument, nullptr, kOut},
    {"scale", required_argument, nullptr, kScale},
    {"format", required_argument, nullptr, kFormat},
    {"trim", optional_argument, nullptr, kTrim},
    {"transparent", no_argument, nullptr, kTransparent},
    {"trace", optional_argument, nullptr, kTrace},
    {"repeat", required_argument, nullptr, kRepeat},
    {"batch", required_argument, nullptr, kBatch},
    {"jobs", required_argument, nullptr, kJobs},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
// "+": options end at the first word that is none (the tool takes no operands); ":": a missing
// value is told apart from an unknown option.
constexpr char kShortOptions[] = "+:n:s:g:o:hV";

// A whole number as the command line writes it: blanks around it and a sign allowed.
std::optional<int> WholeNumber(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  // from_chars takes a minus but no plus, and must not see a second sign.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // Without this, "+-5" would be read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" stops at the a, a lone "+" leaves no digits, and a
  // number too large for int reports an error. All three give nothing rather than a partial value.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A picture's scale: a decimal number from host::kMinScale to host::kMaxScale.
std::optional<double> Scale(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also accepts "nan", which fails both comparisons. The negated form refuses it,
  // where testing for below or above the range would let it through.
  if (!(value >= host::kMinScale && value <= host::kMaxScale)) return std::nullopt;
  return value;
}

// PROPERTY=VALUE split at the first "=".
std::pair<std::string, std::string> SplitAssignment(const std::string& option,
                                                    const std::string& text,
                                                    const char* value_name) {
  // "Caption=a=b" gives Caption and "a=b". "Caption=" passes with an empty value, while "=x" has
  // no property and is refused.
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) {
    throw UsageError{option + " takes PROPERTY=" + value_name + ", not '" + text + "'"};
  }
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// A file's text as a value: its last line end is not part of it, as a shell's $(cat) reads it.
std::string WithoutFinalLineEnd(std::string text) {
  // At most one line end goes: "Hi\r\n" becomes "Hi", and "Hi\n\n" keeps its first line feed. The
  // line feed must be tested first, since the carriage return stands before it.
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

// The option as the user wrote it, for messages: "--out", "-o".
std::string Spelling(char** argv, int index) {
  std::string word = argv[index];
  const std::size_t equals = word.find('=');
  // Only a word with two dashes is cut at its "=": "--out=a.png" becomes "--out", while "-ox=y" is
  // shown whole.
  return word.starts_with("--") && equals != std::string::npos ? word.substr(0, equals) : word;
}

// The picture's format and options, checked once every option is read: --format may follow
// --out.
void CheckPicture(Job& job, std::optional<host::ImageFormat> named, bool picture_options) {
  if (!job.out) {
    if (picture_options) throw UsageError{"--format, --trim and --transparent need --out"};
    return;
  }
  std::string why;
  // OutputFormat fills why when it returns nothing, so why is read only on that path.
  const std::optional<host::ImageFormat> format = OutputFormat(*job.out, named, why);
  if (!format) throw UsageError{"--out '" + *job.out + "': " + why};
  job.format = *format;
  // The message starts with --transparent because transparency is the one problem
  // PictureOptionsProblem reports. A new check there needs another prefix here.
  if (const auto problem = PictureOptionsProblem(job.format, job.picture)) {
    throw UsageError{"--transparent: " + *problem};
  }
}

// Standard input can be read once, and standard output takes one kind of output.
void CheckStreams(const Job& job, int stdin_readers) {
  if (stdin_readers > 1) throw UsageError{"standard input ('-') can be read by only one option"};
  // An unset option compares unequal to "-", so the sum counts only the outputs sent to standard
  // output.
  const int writers = (job.out == "-") + (job.save == "-") + (job.trace == "-");
  if (writers > 1 || (job.out == "-" && !job.gets.empty())) {
    throw UsageError{"standard output ('-') can take only one of --out, --save, --trace and --get"};
  }
}

// How a value of the member's type is written on the command line.
std::string ValueForms(const host::MemberInfo& member) {
  // An enumeration leaves the switch for the list below, built from its members as "name (number)"
  // with commas between; the other types return their wording directly.
  switch (member.type) {
    case host::MemberType::kString:
      return "text";
    case host::MemberType::kLong:
      return "a whole number";
    case host::MemberType::kInteger:
      return "a whole number, -32768 to 32767";
    case host::MemberType::kSingle:
      return "a number";
    case host::MemberType::kBoolean:
      return "true or false";
    case host::MemberType::kColor:
      return "a colour: decimal, 0xBBGGRR, #RRGGBB, #RGB or a CSS name";
    case host::MemberType::kEnum:
      break;
  }
  std::string names;
  for (const auto& [name, value] : member.names) {
    if (!names.empty()) names += ", ";
    names += tools::ToUtf8(name) + " (" + std::to_string(value) + ")";
  }
  return names;
}

}  // namespace

// Options that hold one value keep the last one given, while --set, --set-file and --get add to
// lists. The count of standard input readers goes up at each "-" and never down, so "--load -
// --load a.form" still counts one reader.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine command;
  Job& job = command.job;
  bool others = false;    // an option besides --batch and --jobs
  bool jobs = false;      // --jobs was given
  int stdin_readers = 0;  // options that read standard input
  std::optional<host::ImageFormat> named_format;
  bool picture_options = false;  // --format, --trim or --transparent
  // Text crosses to the platform as UTF-8; a word that is none would reach it changed (each
  // stray byte a U+FFFD), and a file would be made under a name no other program shows alike.
  for (int i = 1; i < argc; ++i) {
    if (!tools::IsUtf8(argv[i])) {
      throw UsageError{"the argument '" + tools::ToUtf8(tools::FromUtf8(argv[i])) +
                       "' is not valid UTF-8"};
    }
  }
  opterr = 0;
  optind = 1;
  for (;;) {
    const int id = getopt_long(argc, argv, kShortOptions, kOptions, nullptr);
    if (id == -1) break;
    // An absent value and an empty one look alike here. The cases with an optional value test
    // optarg itself to tell "--trace" from "--trace=".
    const std::string value = optarg ? optarg : "";
    if (id != kBatch && id != kJobs && id != kHelp && id != kVersion) others = true;
    switch (id) {
      case kHelp:
        command.action = CommandLine::Action::kHelp;
        // Returns at once, so --help wins over a mistake in the options after it and skips the
        // checks below the loop. An error in an earlier option has already been thrown.
        return command;
      case kVersion:
        command.action = CommandLine::Action::kVersion;
        return command;
      case kName:
        job.name = tools::FromUtf8(value);
        break;
      case kSet: {
        const auto [property, text] = SplitAssignment("--set", value, "VALUE");
        // The value stays text here, whatever the property's type. --set and --set-file share one
        // list, which keeps their order on the command line.
        job.sets.push_back({tools::FromUtf8(property), tools::FromUtf8(text), "--set " + value});
        break;
      }
      case kSetFile: {
        const auto [property, file] = SplitAssignment("--set-file", value, "FILE");
        stdin_readers += file == "-";
        job.sets.push_back({tools::FromUtf8(property),
                            tools::FromUtf8(WithoutFinalLineEnd(ReadInputText(file))),
                            "--set-file " + value});
        break;
      }
      case kGet:
        job.gets.push_back(tools::FromUtf8(value));
        break;
      case kLoad:
        job.load = value;
        stdin_readers += value == "-";
        break;
      case kSave:
        job.save = value;
        break;
      case kOut:
        job.out = value;
        break;
      case kScale: {
        const std::optional<double> scale = Scale(value);
        if (!scale) {
          throw UsageError{"--scale takes a number from 0.25 to 8, not '" + value + "'"};
        }
        job.picture.scale = *scale;
        break;
      }
      case kFormat:
        named_format = host::ImageFormatNamed(value);
        if (!named_format) {
          throw UsageError{"--format takes " + host::KnownImageFormats() + ", not '" + value + "'"};
        }
        picture_options = true;
        break;
      case kTrim: {
        // The margin is optional (0); "--trim 5" gives it as "--trim=5" does.
        std::string margin = optarg != nullptr ? value : "0";
        // getopt_long gives an optional value only when it is joined with "=", so the next word is
        // looked at here. It is taken only if it is a whole number: in "--trim --out a.png" the
        // margin stays 0 and --out is read as an option.
        if (optarg == nullptr && optind < argc && WholeNumber(argv[optind])) {
          // Moving optind past the margin is needed: left in place, the 5 would end the options
          // and be refused as an unexpected argument.
          margin = argv[optind++];
        }
        const std::optional<int> pixels = WholeNumber(margin);
        if (!pixels || *pixels < 0) {
          throw UsageError{"--trim takes a margin of at least 0 pixels, not '" + margin + "'"};
        }
        job.picture.trim_margin = *pixels;
        picture_options = true;
        break;
      }
      case kTransparent:
        job.picture.transparent = true;
        picture_options = true;
        break;
      case kTrace:
        if (optarg != nullptr && value.empty()) {
          throw UsageError{"option '--trace=' needs a file name after the '='"};
        }
        // The file is optional; "--trace FILE" names it as "--trace=FILE" does.
        if (optarg == nullptr && optind < argc &&
            (argv[optind][0] != '-' || std::string_view(argv[optind]) == "-")) {
          // A lone "-" is taken as the name for standard output. Another word that starts with a
          // dash is left to be read as an option, so a file with such a name needs the "=" form.
          job.trace = argv[optind++];
        } else {
          job.trace = optarg ? value : "-";
        }
        break;
      case kRepeat: {
        const std::optional<int> repeat = WholeNumber(value);
        if (!repeat || *repeat < 0) {
          throw UsageError{"--repeat takes a whole number of at least 0, not '" + value + "'"};
        }
        job.repeat = *repeat;
        break;
      }
      case kBatch:
        command.action = CommandLine::Action::kBatch;
        command.batch = value;
        stdin_readers += value == "-";
        break;
      case kJobs: {
        const std::optional<int> count = WholeNumber(value);
        if (!count || *count < 0 || *count > kMaxJobs) {
          throw UsageError{"--jobs takes a whole number from 0 (one per core) to " +
                           std::to_string(kMaxJobs) + ", not '" + value + "'"};
        }
        command.jobs = *count;
        jobs = true;
        break;
      }
      case ':':
        throw UsageError{"option '" + Spelling(argv, optind - 1) + "' needs a value"};
      default:
        // For an unknown short option optopt holds its letter, which is needed because optind
        // moves on only at the end of a group of letters. For an unknown long option optopt is 0
        // and the word comes from argv.
        throw UsageError{"unknown option '" +
                         (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                      : Spelling(argv, optind - 1)) +
                         "'"};
    }
  }
  if (optind < argc) throw UsageError{"unexpected argument '" + std::string(argv[optind]) + "'"};
  if (command.action == CommandLine::Action::kBatch && others) {
    throw UsageError{"--batch takes no other options but --jobs: each line says what to do"};
  }
  if (jobs && command.action != CommandLine::Action::kBatch) {
    throw UsageError{"--jobs goes with --batch"};
  }
  // In a batch these checks see an untouched Job, as the test above let no other option through.
  // Only the count of standard input readers can matter there, as when "--batch -" is given twice.
  CheckStreams(job, stdin_readers);
  CheckPicture(job, named_format, picture_options);
  return command;
}

std::string HelpText() {
  // The delimiter "help" is needed because the text itself contains a closing parenthesis followed
  // by a quote, which would end a plain raw string. The scale range, the default name and the
  // control's identifier are written out here, so a change to host::kMinScale, host::kMaxScale,
  // Job::name or kProgId must be repeated by hand.
  return R"help(Usage: scrivet-render [OPTION]...
       scrivet-render --batch FILE [--jobs N]
Creates the control Scrivet_Control_Demo.Scrivet from the registry, writes its properties by
name in the order given, and prints, saves or pictures what it did.

  -n, --name NAME             the control's Name (default Scrivet1), shown in its messages
  -s, --set PROPERTY=VALUE    write a property; repeat for more, in order
      --set-file PROPERTY=FILE  write a property from a file's text (its last line end
                              dropped); '-' is standard input
  -g, --get PROPERTY          print PROPERTY=VALUE after all writes, one a line
      --load FILE             restore the control from a saved form file first
      --save FILE             save the control to a form file after the writes
  -o, --out FILE              write the picture; its suffix names the format:
                              .png, .jpg or .jpeg, .bmp, .webp; .svg and .pdf are
                              vector documents with real text
      --format NAME           the picture's format for '-o -' or a name without a suffix:
                              png, jpg, bmp, webp, svg or pdf
      --scale K               write the picture at K times its pixels (0.25 to 8), the
                              layout the same
      --trim[=MARGIN]         cut the picture to what the caption painted, MARGIN pixels
                              of the picture (default 0) around it
      --transparent           leave the background colour out, the text's edges as alpha
                              (png, webp, svg, pdf)
      --trace[=FILE]          write every call the control makes on the platform, one JSON
                              object a line (to standard output without FILE)
      --repeat N              perform the writes N more times, untraced, and print the time
                              per write on standard error
      --batch FILE            one job a line, each a JSON object:
                              {"set": [["Caption", "<w=7>Hi"], ["Rotate", 450]],
                               "get": ["Caption"], "out": "a.png", "scale": 2,
                               "trim": 4, "transparent": true, "format": "png",
                               "trace": "a.trace", "name": "Label7"}
                              each gets a fresh control and one JSON result line
      --jobs N                answer the batch's lines in N worker processes (default 1;
                              0: one per core), printed in the order of the lines
  -h, --help                  show this help and exit
  -V, --version               show the version and exit
A FILE of '-' is standard output (standard input for --load and --batch). Files are written
whole or not at all, and only over regular files.

Values: text as it is; whole numbers in decimal; true or false; an enumeration by its
number or its name (BorderStyle=Fixed_Single); colours as decimal, 0xBBGGRR or &HBBGGRR
(blue, green, red: 0x0000FF is red), or as on the web: #RRGGBB, #RGB or a CSS colour
name (red, rebeccapurple).

Message boxes are answered with OK and printed on standard error as
"MsgBox[16] Error: <text>", followed by "  cause: <description> (<number>)" when the
platform knows what failed, and by "  at: character N", the caption and a "^" under the
tag when the caption's mark-up caused it.

Exit status:
  0  the control ran and showed no message
  3  the control ran and reported an error (the picture is still written as it was left)
  1  the control cannot be created, a file cannot be read or written, or --trim finds
     nothing painted
  2  a bad command line (an unknown option or property, a value the property does not take)
A batch exits with the worst status of its lines (1, then 2, then 3).
)help";
}

std::string PropertyHelp() {
  std::string text = "Properties:\n";
  try {
    const std::unique_ptr<host::ControlInstance> instance = host::CreateControl(kProgId);
    for (const host::MemberInfo& member : instance->dispatch().Members()) {
      std::string line = "  " + tools::ToUtf8(member.name);
      // Pads the name to 14 characters but leaves at least one blank: "  Caption" has 9 characters
      // and grows to 14, while a 20-letter name makes 22 with its indent and grows to 23.
      line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
      line += member.type_name + ": " + ValueForms(member);
      if (!member.help.empty()) line += ". " + member.help;
      text += line + "\n";
    }
  } catch (const host::PlatformError& error) {
    // A failure becomes a line of the text, so the help can still be shown where the control is
    // not registered.
    text += "  (listed once the control is registered: " + std::string(error.what()) + ")\n";
  }
  return text;
}

}  // namespace render
