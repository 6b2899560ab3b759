// Host documents on disk and in memory: the form schema's text read from a file or a string, and
// written to a file all or nothing.
#include "common/small_file.h"
#include "container/form_schema.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "host/form.h"

namespace host {
namespace {

// Form files are a few kilobytes; anything far larger is not one of ours.
constexpr qint64 kMaxFormBytes = 16 * 1024 * 1024;

[[noreturn]] void Raise(const QString& source, const BadForm& bad) {
  throw PlatformError(
      ErrorNumber::kInvalidFileFormat,
      QStringLiteral("Invalid form file '%1': %2").arg(source, bad.reason()).toStdString());
}

}  // namespace

FormDesign ParseFormText(std::string_view text, const std::string& source) {
  try {
    return FormFromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  } catch (const BadForm& bad) {
    Raise(QString::fromStdString(source), bad);
  }
}

FormDesign ReadFormFile(const std::string& path) {
  const QString file = PathText(path);
  const SmallFile read = ReadSmallFile(path, kMaxFormBytes);
  switch (read.outcome) {
    case SmallFile::Outcome::kRead:
      break;
    case SmallFile::Outcome::kMissing:
      RaiseFileNotFound(file);
    case SmallFile::Outcome::kBadName:
      CheckPathIsText(path);
      [[fallthrough]];
    case SmallFile::Outcome::kFolder:
    case SmallFile::Outcome::kNotRegular:
      Raise(file, BadForm(read.error));
    case SmallFile::Outcome::kTooLarge:
      Raise(file, BadForm(QStringLiteral("the file is too large")));
    case SmallFile::Outcome::kUnreadable:
      throw PlatformError(
          ErrorNumber::kPermissionDenied,
          QStringLiteral("Cannot read '%1': %2").arg(file, read.error).toStdString());
  }
  try {
    return FormFromJson(read.bytes);
  } catch (const BadForm& bad) {
    Raise(file, bad);
  }
}

std::string FormText(const FormDesign& form) {
  return FormToJson(form).toStdString();
}

void WriteFormFile(const FormDesign& form, const std::string& path) {
  const QByteArray text = FormToJson(form);
  WriteFileAtomically(path,
                      std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

}  // namespace host
