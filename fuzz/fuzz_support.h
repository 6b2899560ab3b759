// What every fuzz target shares: a headless GUI application for the real surface and fonts, a
// message service that answers boxes silently, a private scratch folder for the files an input
// becomes, and a way to stop with a clear reason when an input breaks a rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/errors.h"
#include "host/message_service.h"

namespace scrivet::fuzz {

// Creates the process's application once (offscreen unless QT_QPA_PLATFORM says otherwise) and
// installs the silent message service.
void StartPlatform();
// Ends what StartPlatform began; the replay program calls it before it returns.
void StopPlatform();

// Answers every box with OK and counts them, so that a long run prints nothing per input
// (SCRIVET_FUZZ_VERBOSE set: each box is written to standard error).
class SilentMessages : public host::MessageService {
 public:
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override;
  int count() const { return count_; }

 private:
  int count_ = 0;
};
SilentMessages& Messages();

// A file in the process's scratch folder (removed at exit), rewritten with each input.
std::string ScratchPath(std::string_view name);
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Stops the process as a crash would, so that the fuzzer keeps the input that did it.
[[noreturn]] void Fail(const std::string& what);

// A platform error is the one acceptable failure: it must name its number and say what is wrong.
void CheckError(const host::PlatformError& error, std::string_view where);

}  // namespace scrivet::fuzz
