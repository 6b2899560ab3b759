// Every reader of the platform handed a file that is no regular file, is cut short, is foreign
// or is too large: each refuses it at once with an error that names the file. Each read runs in
// a process of its own that is killed if it hangs, so a reader that blocks fails the test.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <tuple>

#include "component_test_env.h"
#include "host/component.h"
#include "host/errors.h"
#include "host/file_write.h"
#include "host/form.h"
#include "host/library_resources.h"
#include "host/paths.h"
#include "host/registry.h"
#include "tool_process.h"

namespace {

using component_test::Finished;
using component_test::RunProgram;
using component_test::ToolEnvironment;

// Longer than any reader needs on a loaded machine, far shorter than a hang.
constexpr int kPatienceMs = 5000;

struct Timed {
  Finished finished;
  qint64 ms;
};

Timed RunTimed(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QElapsedTimer timer;
  timer.start();
  Finished finished = RunProgram(program, args, env, 4 * kPatienceMs);
  return {std::move(finished), timer.elapsed()};
}

QByteArray LibraryBytes() {
  QFile library(QString::fromStdString(component_test::kLibrary));
  EXPECT_TRUE(library.open(QIODevice::ReadOnly));
  return library.readAll();
}

// The files nobody should hand a reader, made in a temporary folder of the test's own.
class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(Path("fifo").toLocal8Bit(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    ASSERT_TRUE(QFile::link(Path("fifo"), Path("link-to-fifo")));
    // A terminal of the test's own stands in for a device: reading it waits for a typist.
    terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal_, 0);
    ASSERT_EQ(::grantpt(terminal_), 0);
    ASSERT_EQ(::unlockpt(terminal_), 0);
    terminal_path_ = QString::fromLocal8Bit(::ptsname(terminal_));
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socket_path = Path("socket").toLocal8Bit();
    ASSERT_LT(socket_path.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socket_path.constData(), socket_path.size());
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    ::close(terminal_);
    ::close(socket_);
  }

  QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
  QString Write(const char* name, const QByteArray& bytes) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  // A file of that size that takes no room on the disk.
  QString Sparse(const char* name, qint64 size) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));
    return file.fileName();
  }

  QTemporaryDir dir_;
  int terminal_ = -1;
  int socket_ = -1;
  QString terminal_path_;
};

// The words each reader puts before the reason, %1 being the file.
const std::map<QString, QString> kReaderWords = {
    {"registry", "The registry file %1 cannot be read: "},
    {"form", "Invalid form file '%1': "},
    {"picture", "Invalid picture: '%1': "},
    {"register", "Cannot read the resources of %1: "},
    {"describe", "Cannot read the resources of %1: "},
    {"create", "Cannot load the control library %1: "},
};

struct Refusal {
  QString reader;
  QString path;
  QString reason;  // what follows the reader's words
};

void ExpectRefused(const Refusal& refusal, const QProcessEnvironment& env) {
  SCOPED_TRACE((refusal.reader + " of " + refusal.path).toStdString());
  const Timed run =
      RunTimed(QStringLiteral(SCRIVET_TEST_READ), {refusal.reader, refusal.path}, env);
  EXPECT_EQ(run.finished.status, 1) << run.finished.err.toStdString();
  EXPECT_TRUE(run.finished.out.startsWith(kReaderWords.at(refusal.reader).arg(refusal.path) +
                                          refusal.reason))
      << run.finished.out.toStdString();
  EXPECT_LT(run.ms, kPatienceMs);
}

TEST_F(HostileFiles, EveryReaderRefusesWhatIsNoRegularFileAtOnce) {
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  const std::pair<QString, QString> files[] = {
      {Path("fifo"), "it is a FIFO, not a regular file"},
      {Path("link-to-fifo"), "it is a FIFO, not a regular file"},
      {Path("folder"), "it is a folder"},
      {terminal_path_, "it is a character device, not a regular file"},
      {Path("socket"), "it is a socket, not a regular file"},
  };
  for (const auto& [path, reason] : files) {
    for (const auto& [reader, words] : kReaderWords) ExpectRefused({reader, path, reason}, env);
  }
}

TEST_F(HostileFiles, ReadersRefuseFilesLargerThanTheirLimitBeforeReading) {
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  const qint64 megabyte = 1024 * 1024;
  for (const Refusal& refusal : {
           Refusal{"registry", Sparse("registry-17", 16 * megabyte + 1), "it is larger than 16 MB"},
           Refusal{"form", Sparse("form-17", 16 * megabyte + 1), "the file is too large"},
           Refusal{"picture", Sparse("picture-257", 256 * megabyte + 1),
                   "the file is larger than 256 MB"},
       }) {
    ExpectRefused(refusal, env);
  }
  // At its limit exactly a file is read, and what refuses it then is what it holds.
  for (const auto& [reader, path, words] : {
           std::tuple{"registry", Sparse("registry-16", 16 * megabyte),
                      QStringLiteral("The registry file %1 is damaged: illegal value at offset 1")},
           std::tuple{"form", Sparse("form-16", 16 * megabyte),
                      QStringLiteral("Invalid form file '%1': illegal value (line 1, column 2)")},
           std::tuple{"picture", Sparse("picture-256", 256 * megabyte),
                      QStringLiteral("Invalid picture: '%1': Unsupported image format")},
       }) {
    SCOPED_TRACE(reader);
    const Timed run = RunTimed(QStringLiteral(SCRIVET_TEST_READ), {reader, path}, env);
    EXPECT_EQ(run.finished.status, 1) << run.finished.err.toStdString();
    EXPECT_TRUE(run.finished.out.startsWith(words.arg(path))) << run.finished.out.toStdString();
  }
}

// A library is checked before it is mapped: a cut-off file would otherwise end the program
// with SIGBUS inside dlopen.
TEST_F(HostileFiles, LibrariesCutShortOrForeignAreRefusedBeforeTheyAreMapped) {
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  const QByteArray library = LibraryBytes();
  QByteArray other_machine = library;
  other_machine[18] = char(0xB7), other_machine[19] = 0;  // EM_AARCH64, little-endian
  QByteArray program = library;
  program[16] = ET_EXEC, program[17] = 0;
  QByteArray object = library;
  object[16] = ET_REL, object[17] = 0;
  // One field changed alone in each: the class, the byte order.
  QByteArray thirty_two_bit = library;
  thirty_two_bit[EI_CLASS] = ELFCLASS32;
  QByteArray big_endian = library;
  big_endian[EI_DATA] = ELFDATA2MSB;
  const std::pair<QString, QString> files[] = {
      {Write("cut-40", library.left(40)), "it is cut off: 40 bytes, shorter than an ELF header"},
      {Write("cut-1k", library.left(1024)), "it is cut off: "},
      {Write("cut-60k", library.left(60 * 1024)),
       "it is cut off: a loadable segment ends at byte "},
      {Write("cut-end", library.chopped(1)), "it is cut off: the table of sections ends at byte "},
      {Write("aarch64", other_machine), "it is built for another machine (ELF machine 183; "},
      {Write("program", program), "it is not a shared library"},
      {Write("object", object), "it is not a shared library"},
      {Write("32-bit", thirty_two_bit),
       "it is a 32-bit library, and this program loads 64-bit ones"},
      {Write("big-endian", big_endian), "it is built for the other byte order"},
      {Write("text", "just text\n"), "it is not a library (not an ELF file)"},
  };
  for (const auto& [path, reason] : files) {
    for (const char* reader : {"register", "describe", "create"}) {
      ExpectRefused({reader, path, reason}, env);
    }
  }
}

// The SVG module is a library too: in a copy of the build whose module is cut or foreign, an SVG
// document is refused with the reason, and a batch goes on with its next line.
TEST_F(HostileFiles, TheSvgModuleIsCheckedBeforeItIsMapped) {
  const QDir lib = QFileInfo(SCRIVET_RENDER).dir().filePath("../lib");
  ASSERT_TRUE(QDir().mkpath(Path("copy/bin")) && QDir().mkpath(Path("copy/lib/scrivet")));
  const QString render = Path("copy/bin/scrivet-render");
  ASSERT_TRUE(QFile::copy(SCRIVET_RENDER, render));
  for (const QString& name : lib.entryList({"libscrivetcore.so*"}, QDir::Files)) {
    ASSERT_TRUE(QFile::copy(lib.filePath(name), Path("copy/lib/") + name));
  }
  QFile original(lib.filePath("scrivet/libscrivetsvg.so"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray module = original.readAll();
  QByteArray other_machine = module;
  other_machine[18] = char(0xB7), other_machine[19] = 0;  // EM_AARCH64, little-endian
  const QString installed = QDir::cleanPath(Path("copy/lib/scrivet/libscrivetsvg.so"));
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  ASSERT_EQ(
      RunProgram(SCRIVET_REGISTER, {QString::fromStdString(component_test::kLibrary)}, env).status,
      0);
  const std::pair<QByteArray, QString> cases[] = {
      {module.left(module.size() / 2), "it is cut off: "},
      {other_machine, "it is built for another machine (ELF machine 183; "},
  };
  for (const auto& [bytes, reason] : cases) {
    SCOPED_TRACE(reason.toStdString());
    QFile::remove(installed);
    QFile damaged(installed);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();
    const QString refusal =
        "Cannot replay the drawing: the SVG writer " + installed + " cannot be loaded: " + reason;
    const Finished alone = RunProgram(render, {"--out", Path("alone.svg")}, env);
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.err.startsWith("scrivet-render: " + refusal)) << alone.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("alone.svg")));

    component_test::ProgramInput lines;
    lines.standard_input = "{\"out\": \"" + Path("one.svg").toUtf8() + "\"}\n{\"out\": \"" +
                           Path("two.png").toUtf8() + "\"}\n";
    const Finished batch = RunProgram(render, {"--batch", "-"}, env, 20000, lines);
    EXPECT_EQ(batch.status, 1);
    const QStringList answers = batch.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(answers.size(), 2) << batch.out.toStdString() << batch.err.toStdString();
    EXPECT_TRUE(
        answers[0].startsWith(R"({"line":1,"status":1,"get":{},"messages":[],"error":")" + refusal))
        << answers[0].toStdString();
    EXPECT_EQ(answers[1], R"({"line":2,"status":0,"get":{},"messages":[]})");
    EXPECT_TRUE(QFile::exists(Path("two.png")));
  }
}

// The commands a user types with a FIFO in place of each file they read.
TEST_F(HostileFiles, ToolsGivenAFifoEndAtOnce) {
  const QString fifo = Path("fifo");
  const QString library = QString::fromStdString(component_test::kLibrary);
  ASSERT_EQ(RunProgram(SCRIVET_REGISTER, {library}, ToolEnvironment(Path("registry.json"))).status,
            0);
  const struct {
    const char* program;
    QStringList args;
    QString registry;
  } commands[] = {
      {SCRIVET_RENDER, {"--load", fifo}, Path("registry.json")},
      {SCRIVET_RENDER, {"--set", "Caption=a"}, fifo},
      {SCRIVET_REGISTER, {fifo}, Path("registry.json")},
      {SCRIVET_REGISTER, {"--describe", fifo}, Path("registry.json")},
      {SCRIVET_REGISTER, {"--unregister", fifo}, Path("registry.json")},
      {SCRIVET_REGISTER, {library}, fifo},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE((command.args.join(' ') + " with the registry " + command.registry).toStdString());
    const Timed run = RunTimed(command.program, command.args, ToolEnvironment(command.registry));
    EXPECT_EQ(run.finished.status, 1) << run.finished.err.toStdString();
    EXPECT_TRUE(run.finished.err.contains(fifo) &&
                run.finished.err.contains("it is a FIFO, not a regular file"))
        << run.finished.err.toStdString();
    EXPECT_LT(run.ms, kPatienceMs);
  }
}

// The most memory a reader's process held, from the last line it wrote.
qint64 PeakKilobytes(const Finished& run) {
  const QStringList lines = run.err.trimmed().split('\n');
  bool ok = false;
  const qint64 peak = lines.last().section(' ', 1, 1).toLongLong(&ok);
  EXPECT_TRUE(ok && lines.last().startsWith("peak ")) << run.err.toStdString();
  return peak;
}

// An 8 x 8 JPEG whose frame header is made to claim 8000 x 8000 pixels: a few hundred bytes
// that a decoder of the whole picture turns into hundreds of megabytes.
QByteArray JpegClaiming(int width, int height) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "JPEG", 10));
  QByteArray bytes = buffer.data();
  const qsizetype frame = bytes.indexOf("\xFF\xC0");  // baseline frame: length, precision, size
  EXPECT_GT(frame, 0);
  bytes[frame + 5] = char(height >> 8), bytes[frame + 6] = char(height);
  bytes[frame + 7] = char(width >> 8), bytes[frame + 8] = char(width);
  return bytes;
}

// A PNG of 8000 x 8000 pixels in two colours: a few kilobytes of file.
QByteArray PngOfTwoColours(int width, int height) {
  QImage image(width, height, QImage::Format_Indexed8);
  image.setColorTable({qRgb(0, 0, 255), qRgb(255, 255, 0)});
  image.fill(0);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return buffer.data();
}

TEST_F(HostileFiles, AHugePictureCostsNoMoreThanItsShownPart) {
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  const Finished baseline =
      RunProgram(SCRIVET_TEST_READ, {"picture", Write("small.jpg", JpegClaiming(8, 8))}, env);
  ASSERT_EQ(baseline.status, 0) << baseline.out.toStdString();
  const struct {
    const char* name;
    QByteArray bytes;
  } pictures[] = {
      {"huge.jpg", JpegClaiming(8000, 8000)},
      {"huge.png", PngOfTwoColours(8000, 8000)},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    ASSERT_LT(picture.bytes.size(), 100 * 1024);
    const Finished run =
        RunProgram(SCRIVET_TEST_READ, {"picture", Write(picture.name, picture.bytes)}, env);
    ASSERT_EQ(run.status, 0) << run.out.toStdString();
    // Decoded whole, the JPEG is 8000 x 8000 x 4 bytes, 244 MB, the PNG 61 MB as Qt keeps it,
    // and the conversion of either 244 MB more; the shown part is 300 kB.
    EXPECT_LT(PeakKilobytes(run) - PeakKilobytes(baseline), 16 * 1024);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own bookkeeping counts too
    EXPECT_LT(PeakKilobytes(run), 100 * 1024);
#endif
  }
}

// A progressive JPEG is decoded through a buffer of the whole picture's coefficients, which no
// clip makes smaller: at 8000 x 8000 with no colour subsampled, 366 MB for a file of a few
// hundred bytes. It is refused from its frame header, before any of that is taken.
TEST_F(HostileFiles, AProgressiveJpegThatWouldTakeTooMuchToDecodeIsRefusedFirst) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  ASSERT_TRUE(writer.write(image));
  QByteArray bytes = buffer.data();
  const qsizetype frame = bytes.indexOf("\xFF\xC2");  // progressive frame header
  ASSERT_GT(frame, 0);
  bytes[frame + 5] = char(8000 >> 8), bytes[frame + 6] = char(8000 & 0xFF);
  bytes[frame + 7] = char(8000 >> 8), bytes[frame + 8] = char(8000 & 0xFF);
  ASSERT_EQ(bytes[frame + 9], 3);
  for (int i = 0; i < 3; ++i) bytes[frame + 11 + 3 * i] = 0x11;  // no colour subsampled

  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  const Finished run =
      RunProgram(SCRIVET_TEST_READ, {"picture", Write("progressive.jpg", bytes)}, env);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.indexOf("8000 x 8000 pixels in several scans would take more than 256 MB"), -1)
      << run.out.toStdString();
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(PeakKilobytes(run), 100 * 1024);
#endif
}

// The platform names its files as text: a name that is no UTF-8 is said to be one, even when a
// file of that name exists, instead of being reported as missing; and a name with a U+0000 in it
// is refused, not cut short into the name of another file.
TEST_F(HostileFiles, NamesThePlatformCannotUseAreReportedAsSuch) {
  const std::string name = dir_.path().toStdString() + "/caf\xE9.json";
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string shown = dir_.path().toStdString() + "/caf\uFFFD.json";
  // A real library, so that the name cut short at its U+0000 would load it.
  const std::string cut_short = component_test::kLibrary;
  using component_test::ErrorOf;
  const component_test::TempRegistry registry;  // puts SCRIVET_REGISTRY back afterwards
  const std::pair<std::string, std::string> cases[] = {
      {ErrorOf([&] { host::ReadFormFile(name); }),
       "The file name '" + shown + "' is not valid UTF-8"},
      {ErrorOf([&] { host::AbsolutePath(name); }),
       "The file name '" + shown + "' is not valid UTF-8"},
      {ErrorOf([&] { host::ReadModuleResources(name); }),
       "Cannot read the resources of " + shown + ": its name is not valid UTF-8"},
      {ErrorOf([&] {
         qputenv("SCRIVET_REGISTRY", QByteArray::fromStdString(name));
         host::FindRegistryEntry("Scrivet_Control_Demo.Scrivet");
       }),
       "The registry file " + shown + " cannot be read: its name is not valid UTF-8"},
      {ErrorOf([&] {
         registry.Write(R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {
             "clsid": "{0967AE54-E520-44BF-BC86-11976737E455}", "threading": "Apartment",
             "library": ")" +
                        QByteArray::fromStdString(cut_short) + R"(\u0000.gone"}}})");
         qputenv("SCRIVET_REGISTRY", QFile::encodeName(registry.path()));
         host::CreateControl(u"Scrivet_Control_Demo.Scrivet");
       }),
       "Cannot load the control library " + cut_short +
           "\\0.gone: its name holds a U+0000, where the system would cut it short"},
  };
  for (const auto& [error, expected] : cases) EXPECT_EQ(error, expected);
  ::unlink(name.c_str());  // Qt cannot name it to remove it
}

// A U+0000 would cut a file name short to the name of another file: "victim.txt\0.png" names
// victim.txt, and passes for a PNG. Every such path that a batch line, a property or a form gives
// is refused (the property with its own error), and the file it would have named is left alone.
TEST_F(HostileFiles, PathsWithAU0000AreRefusedAndTouchNothing) {
  const QString victim = Write("victim.txt", "keep\n");
  const QByteArray in_json = victim.toUtf8() + "\\u0000.png";
  const QString shown = victim + "\\0.png";
  const QString property_error = "Invalid picture: '" + shown +
                                 "': its name holds a U+0000, where the system would cut it "
                                 "short (481)";
  const QString set_file = Write("picture-name", victim.toUtf8() + '\0' + ".png");
  const QString form = Write("picture.form", R"({"format": "scrivet-form", "controls": [
      {"name": "Scrivet1", "progid": "Scrivet_Control_Demo.Scrivet", "properties": [
        {"key": "Picture", "type": "string", "value": ")" +
                                                 in_json + R"("}]}]})");
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  ASSERT_EQ(
      RunProgram(SCRIVET_REGISTER, {QString::fromStdString(component_test::kLibrary)}, env).status,
      0);
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
  const struct {
    const char* name;
    QStringList args;
    QByteArray batch;
    int status;
    QString said;  // the error, or the cause of the control's message
  } cases[] = {
      {"batch out",
       {"--batch", "-"},
       "{\"out\": \"" + in_json + "\"}\n",
       2,
       "\"out\": The file name '" + shown +
           "' holds a U+0000, where the system would cut it short"},
      {"batch Picture",
       {"--batch", "-"},
       "{\"set\": [[\"Picture\", \"" + in_json + "\"]]}\n",
       3,
       property_error},
      {"--set-file Picture", {"--set-file", "Picture=" + set_file}, {}, 3, property_error},
      {"--load a form whose Picture has one", {"--load", form}, {}, 3, property_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    component_test::ProgramInput input;
    input.standard_input = c.batch;
    const Finished run = RunProgram(SCRIVET_RENDER, c.args, env, 20000, input);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    if (c.batch.isEmpty()) {
      EXPECT_TRUE(run.err.contains("  cause: " + c.said + "\n")) << run.err.toStdString();
    } else {
      const QJsonObject line = QJsonDocument::fromJson(run.raw_out).object();
      EXPECT_EQ(line["status"].toInt(), c.status);
      EXPECT_EQ(c.status == 2 ? line["error"].toString() : line["messages"][0]["cause"].toString(),
                c.said)
          << run.out.toStdString();
    }
  }
  // A host's own writes too.
  EXPECT_EQ(component_test::ErrorOf([&] {
              host::WriteFileAtomically(victim.toStdString() + '\0' + ".png", "not a picture");
            }),
            "The file name '" + shown.toStdString() +
                "' holds a U+0000, where the system would cut it short");

  QFile kept(victim);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "keep\n");
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), before);
}

// Text crosses to the platform as UTF-8: a word of the command line that is none is a bad
// command line, as a batch line that is none is a bad line, whichever option it belongs to, and
// nothing is written.
TEST_F(HostileFiles, ArgumentsThatAreNotUtf8AreABadCommandLine) {
  const QProcessEnvironment env = ToolEnvironment(Path("registry.json"));
  // The words reach the program through the shell: a QString cannot hold the stray byte.
  const QString stray = "\"$(printf 'x\\377.png')\"";
  const QStringList options{"--out",  "--save",         "--trace",
                            "--load", "--batch",        "--name",
                            "--get",  "--set Caption=", "--set-file Caption=",
                            "--out=", "--scale"};
  for (const QString& option : options) {
    SCOPED_TRACE(option.toStdString());
    const QString word = option.endsWith('=') ? option + stray : option + " " + stray;
    const Finished run = RunProgram(
        "sh", {"-c", "cd \"$1\" && exec \"$2\" " + word, "sh", Path("folder"), SCRIVET_RENDER},
        env);
    EXPECT_EQ(run.status, 2) << run.err.toStdString();
    // The word as the program was given it: after the option, or with it after "=".
    const QString shown =
        (option.endsWith('=') ? option.section(' ', -1) : QString()) + "x\uFFFD.png";
    EXPECT_EQ(run.err.toStdString(), ("scrivet-render: the argument '" + shown +
                                      "' is not valid UTF-8\nTry 'scrivet-render --help' for more "
                                      "information.\n")
                                         .toStdString());
    EXPECT_TRUE(QDir(Path("folder")).isEmpty());
  }
}

}  // namespace
