#include "fuzz_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace scrivet::fuzz {
namespace {

QGuiApplication* application = nullptr;
QTemporaryDir* scratch = nullptr;

// The scratch folder goes when the process ends normally; libFuzzer leaves through exit().
void RemoveScratch() {
  delete scratch;
  scratch = nullptr;
}

}  // namespace

int SilentMessages::Show(std::u16string_view prompt, int buttons, std::u16string_view title) {
  if (prompt.empty()) Fail("a message box with no text");
  ++count_;
  // SCRIVET_FUZZ_VERBOSE shows the boxes, to see what an input did.
  static const bool verbose = !qEnvironmentVariableIsEmpty("SCRIVET_FUZZ_VERBOSE");
  if (verbose) {
    std::fprintf(stderr, "MsgBox[%d] %s: %s\n", buttons,
                 QString::fromStdU16String(std::u16string(title)).toUtf8().constData(),
                 QString::fromStdU16String(std::u16string(prompt)).toUtf8().constData());
  }
  return 1;  // OK
}

SilentMessages& Messages() {
  static SilentMessages messages;
  return messages;
}

void StartPlatform() {
  if (application != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application outlives every input; argc and argv must outlive the application.
  static int argc = 1;
  static char name[] = "scrivet-fuzz";
  static char* argv[] = {name, nullptr};
  application = new QGuiApplication(argc, argv);
  host::SetMessageService(&Messages());
  // Fontconfig reads its configuration on the first font match and keeps blocks of it that
  // the leak checker cannot see; matching one font here keeps that out of every input.
  (void)QFontMetricsF(QFont(QStringLiteral("Arial"))).ascent();
}

void StopPlatform() {
  host::SetMessageService(nullptr);
  RemoveScratch();
  // Tearing the application down releases the font database, which the leak check at exit
  // would otherwise count.
  delete application;
  application = nullptr;
}

std::string ScratchPath(std::string_view name) {
  if (scratch == nullptr) {
    scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/scrivet-fuzz-XXXXXX"));
    if (!scratch->isValid())
      Fail("cannot make a scratch folder: " + scratch->errorString().toStdString());
    std::atexit(RemoveScratch);
  }
  return scratch->filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
      .toStdString();
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
          static_cast<qint64>(size)) {
    Fail("cannot write " + path + ": " + file.errorString().toStdString());
  }
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckError(const host::PlatformError& error, std::string_view where) {
  if (static_cast<int>(error.number()) <= 0) {
    Fail(std::string(where) + ": an error without a number: " + error.what());
  }
  if (std::string_view(error.what()).empty()) {
    Fail(std::string(where) + ": error " + std::to_string(static_cast<int>(error.number())) +
         " without a description");
  }
}

}  // namespace scrivet::fuzz

// libFuzzer calls this once before the first input; the replay program does the same.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  scrivet::fuzz::StartPlatform();
  return 0;
}
