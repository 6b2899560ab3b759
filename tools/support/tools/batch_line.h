// The lines of the headless host's batch mode, one JSON object each:
//   job:    {"set": [["Caption", "<w=7>Hi"], ["Rotate", 450]], "get": ["Caption"],
//            "out": "a.png", "scale": 2, "trim": 4, "transparent": true, "format": "png",
//            "trace": "a.trace", "name": "Label7"}  (every key may be left out)
//   result: {"line": 1, "status": 0, "get": {"Caption": "<w=7>Hi"},
//            "messages": [{"at": 3, "cause": "Type mismatch (13)", "text": "..."}],
//            "error": "..."}
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/variant.h"

namespace tools {

struct BatchJobLine {
  std::vector<std::pair<std::u16string, host::Variant>> set;  // a JSON number, text or true/false
  std::vector<std::u16string> get;
  std::optional<std::string> out;
  std::optional<double> scale;  // of the picture written to out
  std::optional<double> trim;   // its margin: true is 0, false none; checked by the caller
  std::optional<bool> transparent;
  std::optional<std::string> format;  // a format's name, checked by the caller
  std::optional<std::string> trace;   // a file for the line's own trace
  std::optional<std::u16string> name;
};

// Raises PlatformError (kInvalidFileFormat) saying what is wrong with the line.
BatchJobLine ParseBatchJobLine(std::string_view line);

struct BatchMessage {
  std::u16string text;
  std::optional<std::u16string> cause;
  std::optional<std::size_t> at;  // the character of the caption it comes from, from 1
};

struct BatchResultLine {
  long line = 0;
  int status = 0;
  std::vector<std::pair<std::u16string, host::Variant>> get;  // in the order asked
  std::vector<BatchMessage> messages;
  std::string error;  // left out when empty
};

// The messages as one compact JSON array, as a result line holds them: [{"at": 3, "cause": ...,
// "text": ...}], "at" and "cause" left out when there is none. The C API gives a control's
// messages so too.
std::string BatchMessagesText(const std::vector<BatchMessage>& messages);

// One compact line of JSON, without its line end. Whole numbers stay numbers, booleans
// true/false, text is text (a U+0000 as \u0000).
std::string BatchResultText(const BatchResultLine& result);

}  // namespace tools
