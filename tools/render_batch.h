// Batch mode: one JSON job a line, each on a fresh control, each answered by one JSON result
// line on standard output; a bad line is answered too and the batch goes on.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/component.h"
#include "render_job.h"

namespace render {

// A job line is at most this long; the rest of a longer one is read past and dropped, so a stream
// without line ends cannot grow the process without bound.
inline constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;

// Runs every line of the file ("-": standard input) and returns the worst status. A progress
// line goes to standard error while it is a terminal.
Status RunBatch(const std::string& path);

// What every process that answers lines does first: the heap set for many surfaces, and the
// control's library kept loaded by the control returned (null when it cannot be made; each line
// then says why).
std::unique_ptr<host::ControlInstance> PrepareForLines();

// Whether a line (its line end gone) holds no job and is passed over unanswered: blank, or only
// spaces and tabs. Drops the carriage returns that end it from `text`.
bool HoldsNoJob(std::string_view& text, bool too_long);

// A line's answer: its status and its JSON result line, without the line end.
struct BatchAnswer {
  Status status = kRan;
  std::string text;
};
// Runs the job line `number` (from 1) on a fresh control; `too_long` when the line was longer
// than kMaxLineBytes (it is answered with that error).
BatchAnswer AnswerJobLine(long number, std::string_view text, bool too_long);

// The batch's input opened for reading ("-": standard input); null, the reason said on standard
// error, when it cannot be.
using BatchInput = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
BatchInput OpenBatchInput(const std::string& path);

// "Cannot read FILE: REASON" on standard error.
void SayCannotRead(const std::string& path, int error);

}  // namespace render
