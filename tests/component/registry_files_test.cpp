// The registry files from the outside: many scrivet-register processes at once, damaged
// entries of other identifiers, unregistering by identifier, and the system registry beneath
// the user's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <vector>

#include "component_test_env.h"
#include "host/component.h"
#include "host/registry.h"
#include "tool_process.h"

namespace {

using component_test::Finished;
using component_test::kLibrary;
using component_test::RunProgram;
using component_test::TempRegistry;
using component_test::ToolEnvironment;

const QString kRegister = QStringLiteral(SCRIVET_REGISTER);
const QString kRender = QStringLiteral(SCRIVET_RENDER);
// The class identifier that a registration of kLibrary is expected to write. The hand-written
// registry texts below repeat it with kProgId, so both must stay in step with what the control
// library describes.
const QString kClassId = QStringLiteral("{0967AE54-E520-44BF-BC86-11976737E455}");
const QString kProgId = QStringLiteral("Scrivet_Control_Demo.Scrivet");

// Resolves symbolic links and dot segments so that two spellings of one path compare equal. Qt
// returns an empty string for a path that does not exist, so call it only for files that are
// there.
QString Canonical(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath();
}

// The number is not padded here, while the identifier in CopyRegisteringAs is: 7 gives
// libscrivet-7.so but an identifier ending in Scriv07. Tests that look up an entry's library must
// build both forms.
QString CopyPath(const QString& folder, int number) {
  return QStringLiteral("%1/libscrivet-%2.so").arg(folder).arg(number);
}

// A copy of the control library that registers as "Scrivet_Control_Demo.ScrivNN": the
// identifier is rewritten in place in the copy's class description, same length, so the copy
// is a whole, real control library.
QString CopyRegisteringAs(const QString& folder, int number) {
  QFile original(QString::fromStdString(kLibrary));
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and so cannot stand in a
  // function that returns one. After a failure here the function still runs to its end.
  EXPECT_TRUE(original.open(QIODevice::ReadOnly));
  QByteArray bytes = original.readAll();
  // The raw bytes of the text as UTF-16 in the machine's byte order, two per code unit and without
  // a terminator. The QByteArray copies them, so the result outlives the text it was made from.
  const auto utf16 = [](const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  };
  // Drops the final "et" and appends two digits, so 7 turns Scrivet into Scriv07 and the length
  // stays the same. That holds for 0 to 99 only: a third digit would lengthen the text and shift
  // every byte after it in the library.
  const QString renamed = kProgId.chopped(2) + QString::number(number).rightJustified(2, '0');
  // replace() rewrites every occurrence, so exactly one is required: with none the copy would
  // register under the original identifier, and with more some other part of the file would change
  // too.
  EXPECT_EQ(bytes.count(utf16(kProgId)), 1);
  bytes.replace(utf16(kProgId), utf16(renamed));
  const QString path = CopyPath(folder, number);
  // The file is flushed and closed when this object goes out of scope, so the copy is complete by
  // the time the caller hands its path to another process.
  QFile copy(path);
  EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(bytes);
  return path;
}

// Parses the registry afresh on each call. A text that is not JSON fails the test here and yields
// an empty object, so a later check for "no entries" cannot quietly pass on a half-written file.
QJsonObject Classes(const TempRegistry& registry) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(registry.Read(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return document.object().value("classes").toObject();
}

// Starts every command at once and waits for all of them.
std::vector<Finished> RunTogether(const std::vector<QStringList>& commands,
                                  const QProcessEnvironment& env) {
  // Held by pointer because a QProcess can be neither copied nor moved into a vector.
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const QStringList& args : commands) {
    processes.push_back(std::make_unique<QProcess>());
    processes.back()->setProcessEnvironment(env);
    // start() does not wait for the program to end, which is what makes the runs overlap. Waiting
    // inside this loop would run them one after another and the tests would no longer exercise
    // concurrent writers.
    processes.back()->start(kRegister, args);
  }
  // Results are gathered in the order of the commands, not in the order the processes ended, so
  // finished[i] belongs to commands[i].
  std::vector<Finished> finished;
  for (auto& process : processes) {
    const bool done = process->waitForFinished(120000);
    // An exit code means something only after a normal exit, so a crash or a run past the two
    // minutes is reported as -1, which no caller takes for success.
    finished.push_back(
        {done && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
         QString::fromUtf8(process->readAllStandardOutput()),
         QString::fromUtf8(process->readAllStandardError()),
         {}});
  }
  return finished;
}

// Each run has to read the registry, add its own entry and write the whole back. If two runs
// overlapped in that, the later write would drop the earlier one's entry, and the count at the end
// would fall short.
TEST(RegistryWriters, FiftyAtOnceLoseNoEntry) {
  TempRegistry registry;
  const QProcessEnvironment env = ToolEnvironment(registry.path());
  // Registering the original first gives the concurrent runs an existing entry that they must all
  // preserve.
  ASSERT_EQ(RunProgram(kRegister, {QString::fromStdString(kLibrary)}, env).status, 0);
  std::vector<QStringList> commands;
  // All copies are finished before the first process starts, so only the registering itself runs
  // concurrently.
  for (int i = 0; i < 50; ++i) commands.push_back({CopyRegisteringAs(registry.folder(), i)});
  for (const Finished& run : RunTogether(commands, env)) {
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
  }
  const QJsonObject classes = Classes(registry);
  // The original and the fifty copies, numbered 0 to 49.
  EXPECT_EQ(classes.size(), 51);
  EXPECT_EQ(Canonical(classes.value(kProgId)["library"].toString().toStdString()),
            Canonical(kLibrary));
  // The count alone would miss an entry that carries another one's library, so each identifier is
  // checked against the path of its own copy.
  for (int i = 0; i < 50; ++i) {
    const QString progid = kProgId.chopped(2) + QString::number(i).rightJustified(2, '0');
    EXPECT_EQ(classes.value(progid)["library"].toString().toStdString(),
              Canonical(CopyPath(registry.folder(), i).toStdString()).toStdString())
        << progid.toStdString();
  }
}

// Twelve registrations and twelve removals of the same library compete. Any of them may come
// first, so a removal that finds no entry must also end with status 0.
TEST(RegistryWriters, RegisteringAndUnregisteringAtOnceEndAsSomeOrderWould) {
  TempRegistry registry;
  const QString library = QString::fromStdString(kLibrary);
  std::vector<QStringList> commands;
  for (int i = 0; i < 12; ++i)
    commands.push_back({library}), commands.push_back({"--unregister", library});
  for (const Finished& run : RunTogether(commands, ToolEnvironment(registry.path()))) {
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
  }
  // Whichever came last decided: no entry, or the one whole entry.
  const QJsonObject classes = Classes(registry);
  // ASSERT, because the checks below describe a single entry. Every command concerns the same
  // library, so a second entry could only come from a damaged write.
  ASSERT_LE(classes.size(), 1);
  if (!classes.isEmpty()) {
    const QJsonObject entry = classes.value(kProgId).toObject();
    EXPECT_EQ(entry["clsid"].toString(), kClassId);
    EXPECT_EQ(entry["library"].toString(), Canonical(kLibrary));
    EXPECT_EQ(entry["threading"].toString(), "Apartment");
  }
}

// The damage is a number where "clsid" needs text, in an entry nobody asks for. Reading and
// writing differ here: the lookup of the intact identifier succeeds with a warning, while
// registering refuses, since it would have to rewrite a file it does not fully understand.
TEST(RegistryReaders, PassOverADamagedEntryOfAnotherIdentifierAndNameIt) {
  TempRegistry registry;
  const QByteArray text = R"({"scrivet-registry": 1, "classes": {
      "Other.Thing": {"clsid": 5},
      "Scrivet_Control_Demo.Scrivet": {"clsid": ")" +
                          kClassId.toUtf8() + R"(", "library": ")" + Canonical(kLibrary).toUtf8() +
                          R"(", "threading": "Apartment"}}})";
  registry.Write(text);
  const QProcessEnvironment env = ToolEnvironment(registry.path());

  const Finished created = RunProgram(kRender, {"--set", "Caption=made", "--get", "Caption"}, env);
  EXPECT_EQ(created.status, 0) << created.err.toStdString();
  // Getting back the caption just set shows that a control was really created from the intact
  // entry.
  EXPECT_EQ(created.out, "Caption=made\n");
  EXPECT_TRUE(created.err.contains("scrivet-render: The registry file " + registry.path() +
                                   " is damaged: the entry Other.Thing has no text \"clsid\""))
      << created.err.toStdString();

  // A writer still never replaces the damaged file.
  const Finished refused = RunProgram(kRegister, {QString::fromStdString(kLibrary)}, env);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(
      refused.err.contains("the entry Other.Thing has no text \"clsid\". It was left as "
                           "it is; repair or remove it."))
      << refused.err.toStdString();
  // Compares bytes, not parsed content, so even a rewrite that kept the meaning but changed the
  // layout would fail.
  EXPECT_EQ(registry.Read(), text);
}

// Covers three ways to name an entry: the programmatic identifier and the class identifier, both
// in another letter case than the registered one, and the path of a library that no longer exists.
TEST(RegistryUnregister, TakesAProgrammaticOrClassIdentifierOrAGoneLibrary) {
  TempRegistry registry;
  const QProcessEnvironment env = ToolEnvironment(registry.path());
  const QString gone = CopyRegisteringAs(registry.folder(), 7);
  // library is what gets registered, name is what is then passed to --unregister.
  const struct {
    QString library;
    QString name;
  } cases[] = {{QString::fromStdString(kLibrary), "scrivet_control_demo.SCRIVET"},
               {QString::fromStdString(kLibrary), kClassId.toLower()},
               {gone, gone}};
  for (const auto& unregister : cases) {
    SCOPED_TRACE(unregister.name.toStdString());
    ASSERT_EQ(RunProgram(kRegister, {unregister.library}, env).status, 0);
    ASSERT_EQ(Classes(registry).size(), 1);
    // Deleted only after registering, which needs the file. From here on the entry can be found
    // only by the path it recorded, as there is no library left to ask for its identifiers.
    if (unregister.name == gone) {
      ASSERT_TRUE(QFile::remove(gone));
    }
    const Finished run = RunProgram(kRegister, {"--unregister", unregister.name}, env);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The message repeats the name as it was typed, not as the registry spells it.
    EXPECT_EQ(run.out, "unregistered " + unregister.name + " from " + registry.path() + "\n");
    EXPECT_TRUE(Classes(registry).isEmpty());
  }

  // By now every case has removed its entry, so this also covers a lookup in a registry without
  // entries.
  const Finished unknown = RunProgram(kRegister, {"--unregister", "No.Such"}, env);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "scrivet-register: No.Such is neither a file nor an identifier "
            "registered in " +
                registry.path() + "\n");
}

// Sets the environment variables for the life of the object, and puts the old values back.
class ScopedEnvironment {
 public:
  // A null QByteArray unsets the variable, while an empty but non-null one sets it to nothing. The
  // names are kept as pointers and must outlive the object, as string literals do. Name each
  // variable once per list, since the old values are put back in list order.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, QByteArray>> values) {
    for (const auto& [name, value] : values) {
      // Saved before the change. qgetenv gives an empty value for an unset variable as well as for
      // an empty one, so whether it was set is recorded separately.
      saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }
  // Nested objects are destroyed in reverse order of construction, so an inner one first brings
  // back what the outer one had set.
  ~ScopedEnvironment() {
    for (const auto& [name, value, was_set] : saved_) {
      if (was_set) {
        qputenv(name, value);
      } else {
        qunsetenv(name);
      }
    }
  }

 private:
  std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

// Runs partly in this process, through host::, and partly through the tools, so the variables are
// changed for the process itself and the tools inherit them.
TEST(SystemRegistry, LiesBeneathTheUsersAndIsWrittenWithSystem) {
  const QTemporaryDir dir;
  const QString home = dir.filePath("home"), first = dir.filePath("etc-a"),
                second = dir.filePath("etc-b");
  // SCRIVET_REGISTRY must be unset, or it would replace the whole search path, as the end of this
  // test shows. The "relative" element is not an absolute path and is expected to be skipped,
  // leaving three registries out of four folders.
  const ScopedEnvironment env{
      {"SCRIVET_REGISTRY", QByteArray()},
      {"XDG_CONFIG_HOME", QFile::encodeName(home)},
      {"XDG_CONFIG_DIRS", QFile::encodeName(first + ":relative:" + second)}};
  const auto under = [](const QString& folder) { return folder + "/scrivet/registry.json"; };
  EXPECT_EQ(host::RegistryPath(), under(home).toStdString());
  // The system scope means the first folder of XDG_CONFIG_DIRS; the later ones are only searched.
  EXPECT_EQ(host::RegistryPath(host::RegistryScope::kSystem), under(first).toStdString());
  EXPECT_EQ(host::RegistrySearchPath(),
            (std::vector<std::string>{under(home).toStdString(), under(first).toStdString(),
                                      under(second).toStdString()}));

  // Taken after the ScopedEnvironment above, so it already carries the two XDG variables that
  // point into the temporary folder.
  QProcessEnvironment tool_env = QProcessEnvironment::systemEnvironment();
  tool_env.remove("SCRIVET_REGISTRY");
  tool_env.insert("QT_QPA_PLATFORM", "offscreen");
  const Finished registered =
      RunProgram(kRegister, {"--system", QString::fromStdString(kLibrary)}, tool_env);
  ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
  EXPECT_TRUE(registered.out.endsWith(" in " + under(first) + "\n"))
      << registered.out.toStdString();
  EXPECT_TRUE(QFile::exists(under(first)));
  EXPECT_FALSE(QFile::exists(under(home)));
  // There is no user's registry yet, so the control can only come from the system's entry.
  EXPECT_NE(host::CreateControl(kProgId.toStdU16String()), nullptr);

  // A user's entry whose library is gone does not hide the system's working one; with the
  // system's gone too, the user's entry's failure is the one reported.
  QDir().mkpath(home + "/scrivet");
  QFile user(under(home));
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  user.write(R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {"clsid": ")" +
             kClassId.toUtf8() +
             R"(", "library": "/gone/libscrivet.so", "threading": "Apartment"}}})");
  // Closed explicitly so that the buffered text is on disk before the lookup below reads it.
  user.close();
  EXPECT_NE(host::CreateControl(kProgId.toStdU16String()), nullptr);
  // And removing the system's entry leaves the user's alone.
  const Finished removed = RunProgram(kRegister, {"--system", "--unregister", kProgId}, tool_env);
  EXPECT_EQ(removed.status, 0) << removed.err.toStdString();
  EXPECT_TRUE(host::ReadRegistry(host::RegistryScope::kSystem).empty());
  EXPECT_EQ(host::ReadRegistry().size(), 1u);
  EXPECT_EQ(component_test::ErrorOf([] { host::CreateControl(u"Scrivet_Control_Demo.Scrivet"); }),
            "Cannot load the control library /gone/libscrivet.so: the file does not exist");

  // With SCRIVET_REGISTRY set, it is the only registry.
  const ScopedEnvironment own{{"SCRIVET_REGISTRY", QFile::encodeName(dir.filePath("own.json"))}};
  EXPECT_EQ(host::RegistrySearchPath(),
            std::vector<std::string>{dir.filePath("own.json").toStdString()});
  EXPECT_EQ(host::RegistryPath(host::RegistryScope::kSystem),
            dir.filePath("own.json").toStdString());
}

// A user's registry and a system registry beneath it, in a temporary folder, for the tools.
class TwoRegistries {
 public:
  // Creates the folders of the user's and the first system registry but no files in them. The
  // folder "empty" is searched and never created, so unused() names a registry without a file.
  // Only env_ is changed, not this process's environment, so lookups must go through tools started
  // with env().
  TwoRegistries() {
    QDir().mkpath(user_folder());
    QDir().mkpath(system_folder());
    env_.remove("SCRIVET_REGISTRY");
    env_.insert("XDG_CONFIG_HOME", dir_.filePath("home"));
    env_.insert("XDG_CONFIG_DIRS", dir_.filePath("etc") + ":" + dir_.filePath("empty"));
    env_.insert("QT_QPA_PLATFORM", "offscreen");
  }
  QString user() const { return user_folder() + "/registry.json"; }
  QString system() const { return system_folder() + "/registry.json"; }
  QString unused() const { return dir_.filePath("empty/scrivet/registry.json"); }
  QString File(const QString& name) const { return dir_.filePath(name); }
  const QProcessEnvironment& env() const { return env_; }
  // Writes the control's entry naming library into the registry file.
  static void WriteEntry(const QString& registry, const QString& library) {
    // Opening for writing truncates, so each call replaces the whole registry with this one entry.
    // The path is pasted into the JSON as it is and must hold no quotes or backslashes. A failed
    // ASSERT leaves only this function, not the calling test.
    QFile file(registry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {"clsid": ")" +
        kClassId.toUtf8() + R"(", "library": ")" + library.toUtf8() +
        R"(", "threading": "Apartment"}}})");
  }

 private:
  QString user_folder() const { return dir_.filePath("home/scrivet"); }
  QString system_folder() const { return dir_.filePath("etc/scrivet"); }
  QTemporaryDir dir_;
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
};

// A library that is gone, a file that is no library, a library without the exports: each is
// passed over for the system's working entry, named once on standard error however many
// controls the program makes, and the programs succeed.
TEST(StaleEntries, AreForgivenForALaterRegistrysWorkingEntryAndNamedOnce) {
  struct Case {
    const char* name;
    QString library;  // "" for a text file in the library's place
    const char* why;
  };
  const TwoRegistries registries;
  const QString text_file = registries.File("text.so");
  QFile text(text_file);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a library\n");
  text.close();
  const Case cases[] = {
      {"gone", registries.File("gone/libscrivet.so"), "the file does not exist"},
      {"damaged", text_file, "it is not a library (not an ELF file)"},
      {"no exports", QString::fromStdString(component_test::kNoExports),
       "it does not export DllRegisterServer"},
  };
  // The working entry beneath, which each case falls back to. It stays in place while the user's
  // entry is replaced from case to case.
  const Finished registered =
      RunProgram(kRegister, {"--system", QString::fromStdString(kLibrary)}, registries.env());
  ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRegistries::WriteEntry(registries.user(), c.library);
    // Two batch lines make two controls in a single process, so a notice printed per control
    // rather than per program would be counted twice below.
    const Finished batch = RunProgram(kRender, {"--batch", "-"}, registries.env(), 20000,
                                      {R"({"set": [["Caption", "one"]], "get": ["Caption"]})"
                                       "\n"
                                       R"({"set": [["Caption", "two"]], "get": ["Caption"]})"
                                       "\n"});
    EXPECT_EQ(batch.status, 0) << batch.err.toStdString();
    EXPECT_EQ(batch.out.count("\"status\":0"), 2) << batch.out.toStdString();
    const QString passed = "scrivet-render: passed over the entry of " + kProgId + " in " +
                           registries.user() + ": Cannot load the control library " + c.library;
    EXPECT_EQ(batch.err.count(passed), 1) << batch.err.toStdString();
    EXPECT_TRUE(batch.err.contains(c.why)) << batch.err.toStdString();
    EXPECT_TRUE(batch.err.contains("using the one in " + registries.system() + " (" +
                                   QString::fromStdString(kLibrary) + ")"))
        << batch.err.toStdString();
    // One line break in all: the notice is a single line and nothing else is written to standard
    // error.
    EXPECT_EQ(batch.err.count('\n'), 1) << batch.err.toStdString();
  }
  // A working entry of the user's is used without a word.
  TwoRegistries::WriteEntry(registries.user(), QString::fromStdString(kLibrary));
  const Finished quiet = RunProgram(kRender, {"--get", "Caption"}, registries.env());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// --list: every registry in the order a lookup reads it, each entry with whether it loads and
// which one programs use; a registry that cannot be read is listed with why, and the status
// says so.
TEST(RegistryList, ListsEveryRegistryInOrderWithWhetherEachEntryLoads) {
  const TwoRegistries registries;
  const QString library = QString::fromStdString(kLibrary);
  const QString gone = registries.File("gone.so");
  TwoRegistries::WriteEntry(registries.user(), gone);
  TwoRegistries::WriteEntry(registries.system(), library);
  const Finished listed = RunProgram(kRegister, {"--list"}, registries.env());
  EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
  const QString entry = "  " + kProgId + " " + kClassId + " ";
  // The whole output is compared, in search order: the user's registry, the system's, then the one
  // without a file. An entry that does not load is part of a good listing, so the status stays 0.
  EXPECT_EQ(listed.out, registries.user() + ":\n" + entry + gone +
                            ": does not load: Cannot load the control library " + gone +
                            ": the file does not exist\n" + registries.system() + ":\n" + entry +
                            library + ": loads, in use\n" + registries.unused() + ": no file\n");

  // Two working entries: the earlier hides the later.
  TwoRegistries::WriteEntry(registries.user(), library);
  const Finished both = RunProgram(kRegister, {"--list"}, registries.env());
  EXPECT_TRUE(both.out.contains(entry + library + ": loads, in use\n" + registries.system() +
                                ":\n" + entry + library + ": loads, hidden by the entry in " +
                                registries.user() + "\n"))
      << both.out.toStdString();

  // A damaged entry stops the lookup of its identifier, a damaged file every lookup: the
  // later working entry is listed as not reached, as programs do not reach it.
  QFile user(registries.user());
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  // The file is valid JSON, but the entry lacks its "clsid". Unlike a library that is gone, which
  // a lookup passes over for a later registry, a damaged entry of the identifier asked for ends
  // the lookup.
  user.write(R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {}}})");
  user.close();
  const Finished damaged_entry = RunProgram(kRegister, {"--list"}, registries.env());
  // The registry itself could be read, so the listing counts as complete; only the unreadable file
  // below makes the status 1.
  EXPECT_EQ(damaged_entry.status, 0);
  EXPECT_TRUE(damaged_entry.out.startsWith(
      registries.user() + ":\n  " + kProgId + ": damaged: the entry " + kProgId +
      " has no text \"clsid\"\n" + registries.system() + ":\n" + entry + library +
      ": loads, not reached: the lookup stops at the damaged entry in " + registries.user() + "\n"))
      << damaged_entry.out.toStdString();

  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  user.write("{ not json");
  user.close();
  const Finished broken = RunProgram(kRegister, {"--list"}, registries.env());
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(broken.out.startsWith(registries.user() + ": cannot be read: The registry file " +
                                    registries.user() + " is damaged"))
      << broken.out.toStdString();
  // The listing goes on past the unreadable file and still tries the later entry, so it can say
  // both that the library loads and that programs do not get to it.
  EXPECT_TRUE(broken.out.contains(entry + library +
                                  ": loads, not reached: the lookup stops at the damaged " +
                                  registries.user() + "\n"))
      << broken.out.toStdString();
  // Programs stop there too.
  const Finished render = RunProgram(kRender, {"--get", "Caption"}, registries.env());
  EXPECT_EQ(render.status, 1);
  EXPECT_TRUE(render.err.contains("is damaged")) << render.err.toStdString();

  // --list stands alone: an extra argument, --system or --describe beside it is a usage error with
  // status 2, distinct from the 1 of a registry that cannot be read.
  for (const QStringList& args : {QStringList{"--list", "extra"},
                                  {"--system", "--list"},
                                  {"--list", "--describe", library}}) {
    EXPECT_EQ(RunProgram(kRegister, args, registries.env()).status, 2)
        << args.join(' ').toStdString();
  }
}

}  // namespace
