// Registration, creation by programmatic identifier, the class factory and unload bookkeeping,
// the threading model, and every broken registry entry.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "component_test_env.h"
#include "host/component.h"
#include "host/module.h"
#include "host/registry.h"

namespace {

using component_test::ErrorOf;
using component_test::kLibrary;
using component_test::TempRegistry;

// UTF-16 because CreateControl takes its identifier that way; registry entries give it back as
// narrow text, so comparisons spell it out again.
constexpr char16_t kProgId[] = u"Scrivet_Control_Demo.Scrivet";
// Compared as plain text with what the registry holds, so the braces and the upper-case digits
// matter.
const std::string kClassId = "{0967AE54-E520-44BF-BC86-11976737E455}";

// Gives the path with symbolic links resolved, the form registration stores. Qt returns an empty
// string for a file that does not exist, so the path must name a real one.
std::string Canonical(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

TEST(Registration, RoundTripsThroughTheRegistryFile) {
  TempRegistry registry;
  // Registering replaces whatever the registry held under the identifier, in any case: an entry
  // left first under another case would name a library that is gone.
  const struct {
    const char* name;
    QByteArray held;  // empty: the registry as the previous row left it
  } before[] = {
      {"no registry file", QByteArray()},
      {"the same entry", QByteArray()},
      {"the identifier in another case, with a gone library",
       R"({"scrivet-registry": 1, "classes": {"scrivet_control_demo.SCRIVET": {
             "clsid": "{0967AE54-E520-44BF-BC86-11976737E455}",
             "library": "/nonexistent/libscrivet.so", "threading": "Apartment"}}})"},
  };
  for (const auto& row : before) {
    // The rows share one registry and depend on their order: the second registers over the entry
    // the first one made, and the third swaps the whole file before registering.
    if (!row.held.isEmpty()) registry.Write(row.held);
    host::RegisterLibrary(kLibrary);
    const auto entries = host::ReadRegistry();
    // One entry, not two, shows that the old one was replaced and not joined by another. It is an
    // ASSERT because entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u) << row.name;
    EXPECT_EQ(entries[0].progid, "Scrivet_Control_Demo.Scrivet") << row.name;
    EXPECT_EQ(entries[0].library, Canonical(kLibrary)) << row.name;
    EXPECT_NE(host::CreateControl(kProgId), nullptr) << row.name;
  }

  const auto entries = host::ReadRegistry();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].progid, "Scrivet_Control_Demo.Scrivet");
  EXPECT_EQ(entries[0].class_id, kClassId);
  EXPECT_EQ(entries[0].library, Canonical(kLibrary));
  EXPECT_EQ(entries[0].threading, "Apartment");
  // The file is the human-readable JSON document that names them.
  const QJsonObject entry = QJsonDocument::fromJson(registry.Read())
                                .object()["classes"]
                                .toObject()["Scrivet_Control_Demo.Scrivet"]
                                .toObject();
  // A missing key in a QJsonObject reads as an empty object or string, so a wrong layout shows up
  // here as a text mismatch.
  EXPECT_EQ(entry["library"].toString().toStdString(), Canonical(kLibrary));

  host::UnregisterLibrary(kLibrary);
  EXPECT_TRUE(host::ReadRegistry().empty());
  EXPECT_EQ(ErrorOf([] { host::CreateControl(kProgId); }),
            "ActiveX component can't create object: Scrivet_Control_Demo.Scrivet is not "
            "registered in " +
                registry.path().toStdString());
}

// A host that makes control after control reuses the registry it read while the file stays as it
// was; a registry changed in place or replaced by a rename is read again at once.
TEST(Registration, AReusedRegistryIsReadAgainOnceChanged) {
  TempRegistry registry;
  // Builds the registry text by hand, so that two versions differ in the threading model alone.
  // "Free" for "Apartment" also makes the file 5 bytes shorter.
  const auto entry = [](const QByteArray& threading) {
    return R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {"clsid": ")" +
           QByteArray::fromStdString(kClassId) + R"(", "library": ")" +
           QByteArray::fromStdString(kLibrary) + R"(", "threading": ")" + threading + R"("}}})";
  };
  const struct {
    const char* name;
    bool renamed;
  } changes[] = {{"changed in place", false}, {"replaced by a rename", true}};
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    // Puts the working entry back, since the previous row ended with one that creation refuses.
    registry.Write(entry("Apartment"));
    // Only a file that has not changed for a second or two is reused.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    ASSERT_NE(host::CreateControl(kProgId), nullptr);
    ASSERT_NE(host::CreateControl(kProgId), nullptr);  // from the registry read before
    if (change.renamed) {
      // In the same folder, so that the rename stays within one file system; rename() fails across
      // two.
      const QString beside = registry.path() + ".new";
      QFile file(beside);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(entry("Free"));
      // Closing flushes what QFile still buffers; the file must be complete before it takes the
      // registry's place.
      file.close();
      // The C function replaces an existing target in one step, where QFile::rename refuses to
      // overwrite.
      ASSERT_EQ(::rename(beside.toUtf8().constData(), registry.path().toUtf8().constData()), 0);
    } else {
      registry.Write(entry("Free"));
    }
    // There is no wait before this call, so the change has to be noticed at once. A stale
    // "Apartment" entry would create the control and raise no such error.
    EXPECT_NE(ErrorOf([] { host::CreateControl(kProgId); }).find("the threading model \"Free\""),
              std::string::npos);
  }
}

TEST(Registration, RegistryPathFollowsTheEnvironment) {
  const QByteArray saved_registry = qgetenv("SCRIVET_REGISTRY");
  const QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");
  // The path is only worked out here, never opened, so neither this file nor the folder below has
  // to exist.
  qputenv("SCRIVET_REGISTRY", "/somewhere/own.json");
  EXPECT_EQ(host::RegistryPath(), "/somewhere/own.json");
  qunsetenv("SCRIVET_REGISTRY");
  qputenv("XDG_CONFIG_HOME", "/home/u/cfg");
  EXPECT_EQ(host::RegistryPath(), "/home/u/cfg/scrivet/registry.json");
  qputenv("SCRIVET_REGISTRY", saved_registry);
  qputenv("XDG_CONFIG_HOME", saved_config);
}

TEST(Registration, RefusesFilesThatAreNoControlLibrary) {
  TempRegistry registry;
  // Named like a library, so that the refusal has to come from the content and not from the
  // extension.
  const QString text_file = registry.folder() + "/notes.so";
  QFile file(text_file);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("just text\n");
  file.close();
  EXPECT_NE(ErrorOf([&] {
              host::RegisterLibrary(text_file.toStdString());
            }).find("is not a library (not an ELF file)"),
            std::string::npos);
  EXPECT_NE(ErrorOf([] {
              host::RegisterLibrary(component_test::kNoExports);
            }).find("carries no resources"),
            std::string::npos);
  EXPECT_NE(ErrorOf([] { host::RegisterLibrary("/no/such/libfoo.so"); }).find("does not exist"),
            std::string::npos);
  // The temporary registry starts without a file, and a refused registration must not create one.
  EXPECT_FALSE(QFile::exists(registry.path()));
}

class Created : public ::testing::Test {
 protected:
  // registry_ is a member and so is built before SetUp runs; the registration therefore lands in
  // the temporary file. GoogleTest makes a new fixture object, and so a new registry, for each
  // test.
  void SetUp() override { host::RegisterLibrary(kLibrary); }
  TempRegistry registry_;
};

TEST_F(Created, ByIdentifierInAnyCase) {
  auto instance = host::CreateControl(u"scrivet_control_demo.SCRIVET");
  ASSERT_NE(instance, nullptr);
  // std::get throws when the variant holds another type, so this checks the property's type as
  // well as its value.
  EXPECT_EQ(std::get<std::u16string>(instance->dispatch().Get(u"Caption")), u"");
  EXPECT_EQ(instance->control().Width(), 4800.0f);
  // Two instances are independent objects.
  auto other = host::CreateControl(kProgId);
  // The value is written through one instance and read through both: 7 here and still 0 in the
  // first shows that they share no property storage.
  other->dispatch().Let(u"DrawX", std::int32_t{7});
  EXPECT_EQ(std::get<std::int32_t>(instance->dispatch().Get(u"DrawX")), 0);
  EXPECT_EQ(std::get<std::int32_t>(other->dispatch().Get(u"DrawX")), 7);
}

// The library answers DllCanUnloadNow from its live instances, class factories and locks.
TEST_F(Created, CanUnloadNowCountsInstancesAndLocks) {
  auto instance = host::CreateControl(kProgId);
  // A handle of our own keeps the library mapped while the platform lets go of it.
  void* handle = dlopen(Canonical(kLibrary).c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing and gives null for a library that is not in the process yet, so the
  // instance above has to be created first. A hit adds a reference, which dlclose gives back at
  // the end.
  ASSERT_NE(handle, nullptr);
  const auto can_unload =
      reinterpret_cast<host::DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
  const auto get_class_object =
      reinterpret_cast<host::DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  ASSERT_TRUE(can_unload && get_class_object);
  // kSFalse means still in use, kSOk that the library may go.
  EXPECT_EQ(can_unload(), host::kSFalse);
  instance.reset();
  EXPECT_EQ(can_unload(), host::kSOk);

  const auto class_id = host::ReadRegistry().at(0).class_id;
  const host::Guid wrong{};
  void* object = nullptr;
  // An unknown class is refused before any factory is handed out, and the out pointer stays null.
  EXPECT_EQ(get_class_object(&wrong, &host::kIidClassFactory, &object), host::kClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  instance = host::CreateControl(kProgId);  // gives us the class identifier as the library has it
  instance.reset();

  // Through the factory: a live factory and a lock each keep the library in use.
  host::Guid clsid{0x0967ae54, 0xe520, 0x44bf, {0xbc, 0x86, 0x11, 0x97, 0x67, 0x37, 0xe4, 0x55}};
  // Guards the hand-written bytes: 0x0967ae54 must come out as 0967AE54, and the last eight bytes
  // as BC86-11976737E455. A slip would otherwise look like a class the library does not serve.
  ASSERT_EQ(host::GuidText(clsid), class_id);
  // The class is right but its own identifier is passed as the interface, which gives a different
  // error from an unknown class.
  EXPECT_EQ(get_class_object(&clsid, &clsid, &object), host::kENoInterface);
  ASSERT_EQ(get_class_object(&clsid, &host::kIidClassFactory, &object), host::kSOk);
  auto* factory = static_cast<host::ClassFactory*>(object);
  EXPECT_EQ(can_unload(), host::kSFalse);
  // From here the lock, the new instance and the factory all hold the library. The factory and the
  // instance are released first, so that the next check rests on the lock alone.
  factory->LockServer(true);
  auto made = factory->CreateInstance();
  factory->Release();
  made.reset();
  EXPECT_EQ(can_unload(), host::kSFalse);  // still locked
  // The first factory is released, so unlocking needs a new one. That it works shows the lock
  // count belongs to the library and not to a factory object.
  ASSERT_EQ(get_class_object(&clsid, &host::kIidClassFactory, &object), host::kSOk);
  factory = static_cast<host::ClassFactory*>(object);
  factory->LockServer(false);
  factory->Release();
  EXPECT_EQ(can_unload(), host::kSOk);
  // Comes last: the function pointers and the factory's code lie in the library, so nothing may
  // call into it once this reference is gone.
  dlclose(handle);
}

// Runs call on a thread of its own and returns the platform error it raised there.
template <typename Call>
host::PlatformError ErrorOnAnotherThread(Call call) {
  // Returned unchanged when call raises nothing; its number is not kWrongThread, so the callers'
  // checks then fail with a readable message.
  host::PlatformError error(host::ErrorNumber::kAutomation, "no error was raised");
  std::thread other([&] {
    try {
      call();
    } catch (const host::PlatformError& e) {
      // Copied out on this thread, because an exception that leaves a std::thread's function ends
      // the program.
      error = e;
    }
  });
  // Joining before the return makes the other thread's write to error visible here and keeps the
  // captured references alive long enough.
  other.join();
  return error;
}

TEST_F(Created, AnswersOnlyOnTheThreadThatCreatedIt) {
  auto instance = host::CreateControl(kProgId);
  const host::PlatformError error =
      ErrorOnAnotherThread([&] { instance->dispatch().Let(u"DrawX", std::int32_t{5}); });
  EXPECT_EQ(error.number(), host::ErrorNumber::kWrongThread);
  EXPECT_NE(std::string(error.what()).find("thread other than the one that created it"),
            std::string::npos)
      << error.what();
  // Read back on the creating thread: the refused call must not have changed the value.
  EXPECT_EQ(std::get<std::int32_t>(instance->dispatch().Get(u"DrawX")), 0);
}

TEST_F(Created, OnlyOnTheUserInterfaceThread) {
  // The entry is already registered by SetUp, so the thread is the only thing left to object to.
  const host::PlatformError error = ErrorOnAnotherThread([] { host::CreateControl(kProgId); });
  EXPECT_EQ(error.number(), host::ErrorNumber::kWrongThread);
  EXPECT_NE(std::string(error.what()).find("only on the user-interface thread"), std::string::npos)
      << error.what();
}

// Each broken registry gives a clear error and leaves the file as it was.
struct BrokenRegistry {
  const char* name;
  QByteArray text;  // %LIB% is the real library, %NOEXPORTS% a library without the exports
  // A fragment to look for in the message, not the whole of it.
  const char* error;
  // True where the document itself cannot be read as a registry, false where it is well formed but
  // its entry cannot be used.
  bool damaged_file;  // registration must refuse it too
};

TEST(BrokenRegistryTest, EachCaseGivesAClearErrorAndKeepsTheFile) {
  const QByteArray good_id = "{0967AE54-E520-44BF-BC86-11976737E455}";
  // An empty id stands for good_id, since a default argument cannot use a captured local. So
  // entry("%LIB%", "", "Free") keeps the right class and changes only the threading model.
  const auto entry = [&](const QByteArray& library, const QByteArray& id = "",
                         const QByteArray& threading = "Apartment") {
    return R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {"clsid": ")" +
           (id.isEmpty() ? good_id : id) + R"(", "library": ")" + library + R"(", "threading": ")" +
           threading + R"("}}})";
  };
  // The rows go from the document inwards: its syntax, its format, its entry, then the library and
  // class that the entry names. The first five count as damaged files.
  const BrokenRegistry cases[] = {
      {"not JSON", "{\"scrivet-registry\": 1, \"classes\": {", "is damaged: ", true},
      {"not an object", "[1, 2]", "is damaged: it holds no JSON object", true},
      {"foreign document", R"({"classes": {}})", "is not a registry of format version 1", true},
      {"classes not an object", R"({"scrivet-registry": 1, "classes": []})",
       "\"classes\" is not an object", true},
      {"entry without library",
       R"({"scrivet-registry": 1, "classes": {"Scrivet_Control_Demo.Scrivet": {"clsid": "x",
          "threading": "Apartment"}}})",
       "has no text \"library\"", true},
      {"missing library", entry("/no/such/libscrivet.so"), "the file does not exist", false},
      {"a folder", entry("/tmp"), "Cannot load the control library /tmp: it is a folder", false},
      {"not a library", entry("%TEXT%"), "it is not a library (", false},
      {"library without exports", entry("%NOEXPORTS%"), "it does not export DllRegisterServer",
       false},
      {"wrong class", entry("%LIB%", "{00000000-0000-0000-0000-000000000001}"),
       "does not serve the class {00000000-0000-0000-0000-000000000001}", false},
      {"bad class identifier", entry("%LIB%", "not-a-guid"), "has no valid class identifier",
       false},
      {"other threading model", entry("%LIB%", "", "Free"), "the threading model \"Free\"", false},
  };
  for (const BrokenRegistry& broken : cases) {
    SCOPED_TRACE(broken.name);
    TempRegistry registry;
    const QString text_file = registry.folder() + "/text.so";
    QFile file(text_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file");
    file.close();
    QByteArray text = broken.text;
    // replace() edits text in place and returns it, so the chain works on one copy; a row without
    // a marker passes through unchanged.
    text.replace("%LIB%", QByteArray::fromStdString(kLibrary))
        .replace("%NOEXPORTS%", QByteArray::fromStdString(component_test::kNoExports))
        .replace("%TEXT%", text_file.toUtf8());
    registry.Write(text);

    const std::string error = ErrorOf([] { host::CreateControl(kProgId); });
    EXPECT_NE(error.find(broken.error), std::string::npos) << error;
    // Compared byte for byte with the filled-in text, so even a rewrite that only changed the
    // spacing would fail.
    EXPECT_EQ(registry.Read(), text);
    if (broken.damaged_file) {
      const std::string refused = ErrorOf([] { host::RegisterLibrary(kLibrary); });
      EXPECT_NE(refused.find("It was left as it is"), std::string::npos) << refused;
      // ErrorOf gives empty text when nothing is raised, so this asks only that unregistering
      // fails, whatever the wording.
      EXPECT_NE(ErrorOf([] { host::UnregisterLibrary(kLibrary); }), "");
    }
    // Checked again because registering and unregistering, unlike creation, are calls that would
    // normally write the file.
    EXPECT_EQ(registry.Read(), text);
  }
}

}  // namespace
