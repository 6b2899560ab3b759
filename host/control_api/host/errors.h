// The one kind of failure the platform raises. Its number follows the classic runtime's error
// numbers so that a control can tell an overflow from a type mismatch if it must.
#pragma once

#include <stdexcept>
#include <string>

#include "host/export.h"

namespace host {

enum class ErrorNumber : int {
  kInvalidProcedureCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kBadFileName = 52,
  kFileNotFound = 53,
  kInvalidPropertyValue = 380,
  kInvalidPicture = 481,
  kObjectRequired = 424,
  kPermissionDenied = 70,
  kInvalidFileFormat = 321,
  kWrongThread = 50001,
  kAutomation = 440,
  kCannotCreateObject = 429,  // the component cannot be created (registry, library)
  kNoSuchMember = 438,        // a late-bound name or identifier the object does not have
};

class SCRIVET_PLATFORM_EXPORT PlatformError : public std::runtime_error {
 public:
  PlatformError(ErrorNumber number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  ErrorNumber number() const { return number_; }

 private:
  ErrorNumber number_;
};

}  // namespace host
