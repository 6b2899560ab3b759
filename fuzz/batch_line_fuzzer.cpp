// A batch line: any bytes as one line of scrivet-render's batch mode. The reader either gives a
// job or raises a platform error that says what is wrong with the line; a job's values written
// back as a result line make one line of valid JSON holding each of them, in order.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/errors.h"
#include "tools/batch_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  tools::BatchJobLine job;
  try {
    job = tools::ParseBatchJobLine(line);
  } catch (const host::PlatformError& error) {
    scrivet::fuzz::CheckError(error, "ParseBatchJobLine");
    return 0;
  }
  tools::BatchResultLine result;
  result.line = 1;
  result.get = job.set;
  for (const auto& name : job.get) result.messages.push_back({name, name, name.size()});
  const std::string text = tools::BatchResultText(result);
  if (text.find('\n') != std::string::npos) scrivet::fuzz::Fail("a result spans two lines");
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  if (!document.isObject()) scrivet::fuzz::Fail("a result line is not a JSON object: " + text);
  const QJsonObject written = document.object();
  // Names given twice collapse into one key of the object; distinct names all stay.
  if (written[QLatin1String("get")].toObject().size() > static_cast<qsizetype>(job.set.size()) ||
      written[QLatin1String("messages")].toArray().size() !=
          static_cast<qsizetype>(job.get.size())) {
    scrivet::fuzz::Fail("a result line lost or gained values: " + text);
  }
  return 0;
}
