// The registry at its edges: a file at the size lookups read, one past it, a full disk, the
// half-written file a killed writer leaves, and --prune.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "component_test_env.h"
#include "tool_process.h"

namespace {

using component_test::Finished;
using component_test::kLibrary;
using component_test::RunProgram;
using component_test::TempRegistry;
using component_test::ToolEnvironment;

const QString kRegister = QStringLiteral(SCRIVET_REGISTER);
const QString kRender = QStringLiteral(SCRIVET_RENDER);
const QString kProgId = QStringLiteral("Scrivet_Control_Demo.Scrivet");
constexpr qsizetype kLimit = 16 * 1024 * 1024;

QString Library() {
  return QFileInfo(QString::fromStdString(kLibrary)).canonicalFilePath();
}

QJsonObject Entry(const QString& clsid, const QString& library) {
  return QJsonObject{{"clsid", clsid}, {"library", library}, {"threading", "Apartment"}};
}

// A compact registry of exactly `bytes` bytes: entries whose libraries are gone, the last one's
// path padded to the size, and the real control when asked for.
enum class WithControl { kNo, kYes };
QByteArray RegistryOfSize(qsizetype bytes, WithControl with_control) {
  const auto entry = [](const QString& progid, const QString& clsid, const QString& library) {
    return QJsonDocument(QJsonObject{{progid, Entry(clsid, library)}})
        .toJson(QJsonDocument::Compact)
        .chopped(1)
        .mid(1);
  };
  const auto filler = [&](int i, const QString& library) {
    return entry(QStringLiteral("Filler.%1").arg(i),
                 QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')),
                 library);
  };
  QByteArray text = R"({"scrivet-registry":1,"classes":{)";
  if (with_control == WithControl::kYes) {
    text += entry(kProgId, "{0967AE54-E520-44BF-BC86-11976737E455}", Library()) + ',';
  }
  const QByteArray end = "}}";
  int i = 1;
  for (;; ++i) {
    const QByteArray next = filler(i, QStringLiteral("/gone/%1").arg(i)) + ',';
    if (text.size() + 2 * next.size() + end.size() > bytes) break;
    text += next;
  }
  const QByteArray last = filler(i, "/gone/");
  text += filler(i, "/gone/" + QString(bytes - text.size() - last.size() - end.size(), 'x')) + end;
  EXPECT_EQ(text.size(), bytes);
  return text;
}

bool WritingFileLeft(const TempRegistry& registry) {
  return QFile::exists(registry.path() + ".writing");
}

TEST(RegistryLimit, ARegistrationThatWouldOutgrowWhatLookupsReadIsRefusedAndTheFileKept) {
  TempRegistry registry;
  const QProcessEnvironment env = ToolEnvironment(registry.path());
  // Within one entry of the limit: the control's entry no longer fits.
  const QByteArray nearly = RegistryOfSize(kLimit - 40, WithControl::kNo);
  registry.Write(nearly);
  const Finished grown = RunProgram(kRegister, {QString::fromStdString(kLibrary)}, env, 60000);
  EXPECT_EQ(grown.status, 1);
  EXPECT_TRUE(grown.err.contains("The registry file " + registry.path() +
                                 " cannot be written: with this entry it would hold "))
      << grown.err.toStdString();
  EXPECT_TRUE(
      grown.err.contains("more than the 16 MB that programs read. It was left as it was; "
                         "shrink it with scrivet-register --prune"))
      << grown.err.toStdString();
  EXPECT_EQ(registry.Read(), nearly);
  EXPECT_FALSE(WritingFileLeft(registry));

  // An entry that replaces itself takes no more room, and is written.
  registry.Write(RegistryOfSize(kLimit - 40, WithControl::kYes));
  const Finished again = RunProgram(kRegister, {QString::fromStdString(kLibrary)}, env, 60000);
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_LE(registry.Read().size(), kLimit);
}

TEST(RegistryLimit, AFileAtOrOverTheLimitCanAlwaysBeShrunk) {
  const struct {
    const char* name;
    qsizetype size;
    bool looked_up;  // whether lookups still read it
  } cases[] = {{"at the limit", kLimit, true}, {"over the limit", kLimit + 5000, false}};
  for (const auto& limit : cases) {
    SCOPED_TRACE(limit.name);
    TempRegistry registry;
    registry.Write(RegistryOfSize(limit.size, WithControl::kYes));
    const QProcessEnvironment env = ToolEnvironment(registry.path());
    const Finished looked_up = RunProgram(kRender, {"--get", "DrawX"}, env, 60000);
    EXPECT_EQ(looked_up.status, limit.looked_up ? 0 : 1) << looked_up.err.toStdString();
    if (!limit.looked_up) {
      EXPECT_TRUE(looked_up.err.contains(
          "it is larger than 16 MB; shrink it with scrivet-register --prune"))
          << looked_up.err.toStdString();
    }

    const Finished one = RunProgram(kRegister, {"--unregister", "Filler.1"}, env, 60000);
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, "unregistered Filler.1 from " + registry.path() + "\n");
    EXPECT_LT(registry.Read().size(), limit.size);

    const Finished pruned = RunProgram(kRegister, {"--prune"}, env, 60000);
    EXPECT_EQ(pruned.status, 0) << pruned.err.toStdString();
    EXPECT_TRUE(pruned.out.startsWith("pruned Filler."));
    EXPECT_TRUE(pruned.out.contains("pruned Filler.2 (/gone/2 is gone) from " + registry.path()))
        << pruned.out.left(200).toStdString();
    EXPECT_FALSE(pruned.out.contains(kProgId));
    // Only the control whose library is there is left, indented again.
    const QJsonObject classes =
        QJsonDocument::fromJson(registry.Read()).object()["classes"].toObject();
    EXPECT_EQ(classes.keys(), QStringList{kProgId});
    EXPECT_TRUE(registry.Read().contains("\n    \"classes\""));
    EXPECT_EQ(RunProgram(kRender, {"--get", "DrawX"}, env).out, "DrawX=0\n");
  }
}

TEST(RegistryPrune, RemovesOnlyTheEntriesWhoseLibraryIsGone) {
  TempRegistry registry;
  const QProcessEnvironment env = ToolEnvironment(registry.path());
  const Finished nothing = RunProgram(kRegister, {"--prune"}, env);
  EXPECT_EQ(nothing.status, 0) << nothing.err.toStdString();
  EXPECT_EQ(nothing.out, "nothing to prune in " + registry.path() + "\n");
  EXPECT_FALSE(QFile::exists(registry.path()));  // nothing changed, so nothing is written

  const QString gone = registry.folder() + "/copy.so";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(kLibrary), gone));
  ASSERT_EQ(RunProgram(kRegister, {gone}, env).status, 0);
  ASSERT_TRUE(QFile::remove(gone));
  const Finished pruned = RunProgram(kRegister, {"--prune"}, env);
  EXPECT_EQ(pruned.status, 0) << pruned.err.toStdString();
  EXPECT_EQ(pruned.out,
            "pruned " + kProgId + " (" + gone + " is gone) from " + registry.path() + "\n");
  EXPECT_TRUE(QJsonDocument::fromJson(registry.Read()).object()["classes"].toObject().isEmpty());

  // A library that is there is kept, and a word after --prune is a bad command line.
  ASSERT_EQ(RunProgram(kRegister, {QString::fromStdString(kLibrary)}, env).status, 0);
  EXPECT_EQ(RunProgram(kRegister, {"--prune"}, env).out,
            "nothing to prune in " + registry.path() + "\n");
  EXPECT_EQ(RunProgram(kRegister, {"--prune", "extra"}, env).status, 2);
}

// Runs scrivet-register with its registry, seeded first, on a disk with no room left: a small
// tmpfs in a mount namespace of the run's own where the system lets the test make one,
// otherwise a file size limit, which fails a write as a full disk does.
struct FullDisk {
  QString reason;  // what the system says of the write
  int status;
  QString err;
  QStringList files;  // in the registry's folder afterwards
  QByteArray registry;
};

FullDisk RegisterOnAFullDisk(const QByteArray& seed, const QStringList& args) {
  const QTemporaryDir dir;
  const QString disk = dir.filePath("disk"), seed_file = dir.filePath("seed.json"),
                out = dir.filePath("out");
  QDir().mkpath(disk);
  QDir().mkpath(out);
  QFile seeded(seed_file);
  EXPECT_TRUE(seeded.open(QIODevice::WriteOnly));
  seeded.write(seed);
  seeded.close();
  // The results are copied out of the tmpfs, which goes with the namespace.
  const QString script = QStringLiteral(
      "disk=$1 out=$2; [ -e \"$1/registry.json\" ] || cp \"$3\" \"$1/registry.json\"; shift 3\n"
      "head -c 1048576 /dev/zero > \"$disk/fill\" 2>/dev/null\n"
      "SCRIVET_REGISTRY=\"$disk/registry.json\" \"$@\" 2> \"$out/err\"; echo $? > \"$out/status\"\n"
      "rm \"$disk/fill\"; ls -A \"$disk\" > \"$out/files\"; cp \"$disk/registry.json\" "
      "\"$out/\"\n");
  const QProcessEnvironment env = ToolEnvironment(disk + "/registry.json");
  QStringList namespaced{
      "-rm",    "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 98\n" + script,
      "sh",     disk, out,  seed_file,
      kRegister};
  namespaced << args;
  const auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  if (RunProgram("unshare", namespaced, env).status == 0) {
    return {"No space left on device", read(out + "/status").trimmed().toInt(),
            QString::fromUtf8(read(out + "/err")),
            QString::fromUtf8(read(out + "/files")).split('\n', Qt::SkipEmptyParts),
            read(out + "/registry.json")};
  }
  // No tmpfs here: a limit of 16 bytes on the files the program writes.
  EXPECT_TRUE(QFile::copy(seed_file, disk + "/registry.json"));
  component_test::ProgramInput limited;
  limited.file_size_limit = 16;
  const Finished run = RunProgram(kRegister, args, env, 20000, limited);
  return {"File too large", run.status, run.err,
          QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::System),
          read(disk + "/registry.json")};
}

TEST(RegistryOnAFullDisk, IsLeftWholeAndTheReasonNamed) {
  TempRegistry registry;
  ASSERT_EQ(
      RunProgram(kRegister, {QString::fromStdString(kLibrary)}, ToolEnvironment(registry.path()))
          .status,
      0);
  const QByteArray seed = registry.Read();
  const QStringList cases[] = {{"--unregister", kProgId}, {QString::fromStdString(kLibrary)}};
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const FullDisk full = RegisterOnAFullDisk(seed, args);
    EXPECT_EQ(full.status, 1) << full.err.toStdString();
    EXPECT_TRUE(full.err.contains("cannot be written: " + full.reason + "; it was left as it was"))
        << full.err.toStdString();
    EXPECT_EQ(full.registry, seed);
    EXPECT_EQ(full.files, (QStringList{"registry.json", "registry.json.lock"}));
  }
}

TEST(RegistryWriters, RemoveTheHalfWrittenFileAKilledWriterLeft) {
  TempRegistry registry;
  QFile left(registry.path() + ".writing");
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.write("{\"scrivet-regis");
  left.close();
  const Finished run =
      RunProgram(kRegister, {QString::fromStdString(kLibrary)}, ToolEnvironment(registry.path()));
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_FALSE(WritingFileLeft(registry));
  EXPECT_TRUE(
      QJsonDocument::fromJson(registry.Read()).object()["classes"].toObject().contains(kProgId));
}

}  // namespace
