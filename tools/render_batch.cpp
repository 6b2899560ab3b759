/*
 * Reads job lines from a stream, runs each as a job and writes its answer before the next line is
 * read. RunBatch takes a line from ReadLine, passes over those HoldsNoJob accepts and gives the
 * rest to AnswerJobLine, which goes through JobOf, RunJob and ResultLine. A PlatformError from one
 * line becomes that line's answer, whereas a failure of the input or of standard output ends the
 * batch with kFailed. Between lines RunBatch carries the counts, the worst status, a reused buffer
 * and one held control.
 */
#include "render_batch.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/component.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "render_input.h"
#include "render_output.h"
#include "render_progress.h"
#include "tools/batch_line.h"
#include "tools/text.h"

namespace render {
namespace {

// A job line as a job; a line that says nothing sensible raises PlatformError.
Job JobOf(const tools::BatchJobLine& line) {
  Job job;
  job.echo_messages = false;
  if (line.name) job.name = *line.name;
  for (const auto& [property, value] : line.set) {
    // The third field is the label RunJob puts before an error of this write, as in "set Caption:
    // ...".
    job.sets.push_back({property, value, "set " + tools::ToUtf8(property)});
  }
  job.gets = line.get;
  // Always throws, so the code after a failed check may rely on it, as the dereference of `format`
  // below does.
  const auto bad = [](const std::string& why) {
    throw host::PlatformError(host::ErrorNumber::kInvalidFileFormat, why);
  };
  std::optional<host::ImageFormat> named;
  if (line.format) {
    named = host::ImageFormatNamed(*line.format);
    if (!named) {
      bad("\"format\": " + host::KnownImageFormats() + ", not '" + *line.format + "'");
    }
  }
  if (line.scale) {
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(*line.scale >= host::kMinScale && *line.scale <= host::kMaxScale)) {
      bad("\"scale\": a number from 0.25 to 8, not " +
          tools::ToUtf8(host::NumberText(*line.scale)));
    }
    job.picture.scale = *line.scale;
  }
  if (line.trim) {
    // The INT_MAX bound keeps the cast to int defined, and the comparison with trunc refuses
    // fractions: 2.5 truncates to 2 and differs.
    if (!(*line.trim >= 0 && *line.trim <= INT_MAX && *line.trim == std::trunc(*line.trim))) {
      bad("\"trim\": a whole number of pixels of at least 0, not " +
          tools::ToUtf8(host::NumberText(*line.trim)));
    }
    job.picture.trim_margin = static_cast<int>(*line.trim);
  }
  job.picture.transparent = line.transparent.value_or(false);
  if (line.out) {
    // Standard output carries the results, and a suffix must name a format.
    if (*line.out == "-" || (host::HasSuffix(*line.out) && !host::ImageFormatOfFile(*line.out))) {
      bad("\"out\": no image format for '" + *line.out + "' (known: " + KnownImageSuffixes() + ")");
    }
    std::string why;
    const std::optional<host::ImageFormat> format = OutputFormat(*line.out, named, why);
    if (!format) bad("\"out\": '" + *line.out + "': " + why);
    job.out = line.out;
    job.format = *format;
    if (const auto problem = PictureOptionsProblem(job.format, job.picture)) {
      bad("\"transparent\": " + *problem);
    }
  } else if (line.format || line.trim || job.picture.transparent) {
    // "trim" counts by its presence, so even 0 needs "out", while "transparent" counts by its
    // value, so false passes without it. A "scale" without "out" is accepted and has no effect.
    bad("\"format\", \"trim\" and \"transparent\" need \"out\"");
  }
  if (line.trace) {
    // Standard output carries the results, a line each.
    if (*line.trace == "-" || line.trace->empty()) {
      bad("\"trace\": a file name, not '" + *line.trace + "'");
    }
    job.trace = line.trace;
  }
  return job;
}

tools::BatchResultLine ResultLine(long number, const JobResult& result) {
  tools::BatchResultLine line;
  line.line = number;
  line.status = result.status;
  line.get = result.gets;
  line.messages = tools::BatchMessages(result.messages);
  line.error = result.error;
  return line;
}

enum class LineRead { kLine, kTooLong, kEnd };

// The next line without its line end.
LineRead ReadLine(std::FILE* input, std::string& line) {
  line.clear();
  // `any` tells an empty line from the end of input: "\n" gives kLine with empty text, and only
  // the next call gives kEnd. A last line without a line end is still returned.
  bool any = false, too_long = false;
  for (int c; (c = getc_unlocked(input)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxLineBytes) {
      line.push_back(static_cast<char>(c));
    } else {
      // Reading goes on to the line end, so the next call starts at a new line and not in the
      // middle of this one.
      too_long = true;
    }
  }
  if (!any) return LineRead::kEnd;
  return too_long ? LineRead::kTooLong : LineRead::kLine;
}

}  // namespace

bool HoldsNoJob(std::string_view& text, bool too_long) {
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // A line that was too long is never blank, even if the part kept is all spaces, since what was
  // dropped is unknown.
  return !too_long && text.find_first_not_of(" \t") == std::string_view::npos;
}

BatchAnswer AnswerJobLine(long number, std::string_view text, bool too_long) {
  JobResult result;
  try {
    if (too_long) {
      throw host::PlatformError(host::ErrorNumber::kInvalidFileFormat,
                                "the line is longer than 16 MB");
    }
    // If this throws, `result` keeps its defaults, so the answer carries the error but no values
    // or messages.
    result = RunJob(JobOf(tools::ParseBatchJobLine(text)));
  } catch (const host::PlatformError& error) {
    result.status = kBadCommandLine;
    result.error = error.what();
  }
  return BatchAnswer{result.status, tools::BatchResultText(ResultLine(number, result))};
}

std::unique_ptr<host::ControlInstance> PrepareForLines() {
  // Every line makes and drops surfaces of a few hundred kilobytes: kept in the heap rather than
  // mapped and unmapped each time, their pages are not faulted in afresh for every line.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  // One control held for the whole batch keeps its library loaded between the lines, each of
  // which still makes a fresh control of its own. When it cannot be made, each line says why.
  try {
    return host::CreateControl(kProgId);
  } catch (const host::PlatformError&) {
    return nullptr;
  }
}

BatchInput OpenBatchInput(const std::string& path) {
  try {
    return OpenInputStream(path);
  } catch (const host::PlatformError& error) {
    std::fprintf(stderr, "scrivet-render: %s\n", error.what());
    return BatchInput(nullptr, &std::fclose);
  }
}

Status RunBatch(const std::string& path) {
  const BatchInput input = OpenBatchInput(path);
  if (!input) return kFailed;
  // Never read, but it must outlive the loop.
  const std::unique_ptr<host::ControlInstance> keeps_library_loaded = PrepareForLines();
  Status worst = kRan;
  BatchProgress progress(path);
  long number = 0, done = 0, failed = 0;
  std::string buffer;
  for (LineRead read; (read = ReadLine(input.get(), buffer)) != LineRead::kEnd;) {
    // Counted before blank lines are skipped, so answers carry the input's own line numbers: a job
    // after two blank lines is number 3, though `done` is then 1.
    ++number;
    // Points into `buffer`, so it is valid only until the next ReadLine.
    std::string_view text(buffer);
    const bool too_long = read == LineRead::kTooLong;
    if (HoldsNoJob(text, too_long)) continue;
    const BatchAnswer answer = AnswerJobLine(number, text, too_long);
    worst = Worse(worst, answer.status);
    ++done;
    failed += answer.status != kRan;
    try {
      host::WriteStandardOutput(answer.text + "\n");
    } catch (const host::PlatformError& error) {
      std::fprintf(stderr, "scrivet-render: %s\n", error.what());
      return kFailed;
    }
    progress.Update(done, failed);
  }
  // ReadLine reports a read error and a plain end alike, so the stream is asked here. errno is
  // saved before the progress update can overwrite it.
  const int read_error = std::ferror(input.get()) != 0 ? errno : 0;
  progress.Update(done, failed, true);
  if (read_error != 0) {
    SayCannotRead(path, read_error);
    return kFailed;
  }
  // Still kRan when the input held no jobs.
  return worst;
}

void SayCannotRead(const std::string& path, int error) {
  const std::string name = path == "-" ? "standard input" : "'" + path + "'";
  std::fprintf(stderr, "scrivet-render: Cannot read %s: %s\n", name.c_str(), std::strerror(error));
}

}  // namespace render
