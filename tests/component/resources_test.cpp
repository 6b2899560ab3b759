// The resources of libscrivet.so, read from the file without loading it: the type library with
// everything the control's interfaces hold, the interface records, the toolbox bitmap and the
// version entry.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QUuid>

#include <dlfcn.h>

#include "component_test_env.h"
#include "host/library_resources.h"
#include "host/module.h"
#include "host/registry.h"

namespace {

using component_test::ErrorOf;
using component_test::kLibrary;

// Checks the resources that host::ReadModuleResources takes out of the control's library against
// the build's resource files and against the interface description the control is meant to
// publish. The suite reads the library once into a shared map, which the tests only look up by
// keys such as TYPELIB/1, so their order does not matter. Helpers parse the type library from that
// map as JSON and pick out one type by name, and the tests compare its fields. The tests at the
// end leave the map alone and give the reader files it must refuse, comparing the whole error
// text.
class Resources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = host::ReadModuleResources(kLibrary); }
  // Parses the JSON afresh on each call. Text that is not valid JSON gives an empty object, so a
  // broken type library shows up as failed comparisons in the tests, while a missing key makes
  // at() throw.
  static QJsonObject TypeLibrary() {
    return QJsonDocument::fromJson(QByteArray::fromStdString(resources_.at("TYPELIB/1"))).object();
  }
  // Takes the first type with that name. A missing one is recorded with ADD_FAILURE, which, unlike
  // the ASSERT macros, may be used in a function that returns a value; the caller then goes on
  // with an empty object.
  static QJsonObject Type(const QString& name) {
    for (const QJsonValue& type : TypeLibrary()["types"].toArray()) {
      if (type["name"].toString() == name) return type.toObject();
    }
    ADD_FAILURE() << "no type " << name.toStdString();
    return {};
  }
  // A missing or non-array value gives an empty list, so a comparison with an empty list also
  // accepts an absent key.
  static QStringList Strings(const QJsonValue& array) {
    QStringList strings;
    for (const QJsonValue& value : array.toArray()) strings << value.toString();
    return strings;
  }
  static std::map<std::string, std::string> resources_;
};
std::map<std::string, std::string> Resources::resources_;

TEST_F(Resources, ReadBackByteForByteWithoutLoadingTheLibrary) {
  // RTLD_NOLOAD returns a handle only when the library is already in the process. Null here, after
  // the suite has read the resources, shows that the reading did not load it.
  EXPECT_EQ(dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  const std::pair<const char*, const char*> files[] = {
      {"TYPELIB/1", "typelib.json"},       {"_IID_SCRIVET/1", "iid.bin"},
      {"_SRCIID_SCRIVET/1", "srciid.bin"}, {"BITMAP/30000", "toolbox.bmp"},
      {"VERSION/1", "version.json"},
  };
  // Together with the lookups below, the equal count means that the library holds these five
  // entries and no others.
  ASSERT_EQ(resources_.size(), std::size(files));
  for (const auto& [key, file_name] : files) {
    SCOPED_TRACE(key);
    QFile file(QString::fromStdString(component_test::kResourceDir) + "/" + file_name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromStdString(resources_.at(key)), file.readAll());
  }
}

// Each record is 32-bit little-endian 16, then the identifier the type library gives the
// interface.
TEST_F(Resources, InterfaceRecordsHoldTheTypeLibrarysIdentifiers) {
  for (const auto& [key, name] :
       {std::pair{"_IID_SCRIVET/1", "_Scrivet"}, std::pair{"_SRCIID_SCRIVET/1", "__Scrivet"}}) {
    SCOPED_TRACE(key);
    const std::string& record = resources_.at(key);
    ASSERT_EQ(record.size(), 20u);
    // The length 4 is needed because the literal holds zero bytes: without it the string would end
    // after \x10 and be one byte long.
    EXPECT_EQ(record.substr(0, 4), std::string("\x10\0\0\0", 4));
    const QUuid id = QUuid::fromString(Type(name)["uuid"].toString());
    ASSERT_FALSE(id.isNull());
    // The last eight bytes start as zeros and are filled by the copy below. GuidBytes then gives
    // the binary form, which must equal the 16 bytes left of the record after its 4-byte head.
    host::Guid guid{id.data1, id.data2, id.data3, {}};
    std::copy(std::begin(id.data4), std::end(id.data4), guid.data4.begin());
    const auto bytes = host::GuidBytes(guid);
    EXPECT_EQ(record.substr(4), std::string(bytes.begin(), bytes.end()));
  }
  EXPECT_NE(resources_.at("_IID_SCRIVET/1"), resources_.at("_SRCIID_SCRIVET/1"));
}

TEST_F(Resources, TypeLibraryDescribesTheLibrary) {
  const QJsonObject library = TypeLibrary()["library"].toObject();
  EXPECT_EQ(library["name"].toString(), "Scrivet_Control_Demo");
  EXPECT_EQ(library["version"].toString(), "1.0");
  EXPECT_EQ(library["lcid"].toInt(), 0x409);
  EXPECT_EQ(library["helpstring"].toString(), "Scrivet ActiveX Demo");

  // One family of identifiers: library, interfaces, enumeration and class differ in one field.
  QSet<QString> tails{library["uuid"].toString().mid(9)};
  QSet<QString> ids{library["uuid"].toString()};
  for (const char* name : {"_Scrivet", "__Scrivet", "BordStyle", "Scrivet"}) {
    tails << Type(name)["uuid"].toString().mid(9);
    ids << Type(name)["uuid"].toString();
  }
  // Without braces, an identifier's text starts with eight hex digits and a hyphen, the nine
  // characters that mid(9) drops. One distinct tail means that all five agree after the first
  // field, and five distinct identifiers mean that they differ within it.
  EXPECT_EQ(tails.size(), 1);
  EXPECT_EQ(ids.size(), 5);
}

TEST_F(Resources, DefaultInterfaceHoldsTheNinePropertiesInOrder) {
  const QJsonObject interface = Type("_Scrivet");
  EXPECT_EQ(interface["kind"].toString(), "interface");
  EXPECT_EQ(interface["base"].toString(), "IDispatch");
  EXPECT_EQ(Strings(interface["flags"]),
            QStringList({"hidden", "dual", "nonextensible", "oleautomation"}));
  // Rows are compared by position, so the order is part of what is tested. The negative numbers
  // are the stock OLE ones; the others run down from 0x68030004 at DrawX to 0x68030000 at Picture.
  const struct {
    const char* name;
    qint64 dispid;
    const char* type;
    const char* parameter;
    const char* help;  // "" for none
  } expected[] = {
      {"Caption", -518, "String", "strNewValue", "Returns/sets the text displayed in the object"},
      {"DrawX", 0x68030004, "Long", "intNewValue", "Returns/sets CurrentX of the object"},
      {"DrawY", 0x68030003, "Long", "intNewValue", "Returns/sets CurrentY of the object"},
      {"BackColor", -501, "OLE_COLOR", "vNewValue", ""},
      {"ForeColor", -513, "OLE_COLOR", "vNewValue",
       "Returns/sets the color used to display the text on the object"},
      {"Rotate", 0x68030002, "Integer", "intNewValue", ""},
      {"BorderStyle", -504, "BordStyle", "vNewValue",
       "Returns/sets the border style for the object"},
      {"WrapText", 0x68030001, "Boolean", "bNewValue",
       "Specifies if text that exceeds the control's width should be put on multiple lines"},
      {"Picture", 0x68030000, "String", "strNewValue",
       "Returns/sets the path to the background graphic"},
  };
  const QJsonArray properties = interface["properties"].toArray();
  // Stops the test on a different count, since the loop would otherwise index past the end of the
  // table.
  ASSERT_EQ(properties.size(), std::ssize(expected));
  for (qsizetype i = 0; i < properties.size(); ++i) {
    const QJsonObject property = properties[i].toObject();
    const auto& want = expected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(property["name"].toString(), want.name);
    EXPECT_EQ(property["dispid"].toInteger(), want.dispid);
    EXPECT_EQ(property["type"].toString(), want.type);
    EXPECT_EQ(property["let"]["parameter"].toString(), want.parameter);
    EXPECT_EQ(property["helpstring"].toString(), want.help);
    // An absent help string also reads as "", so the comparison above cannot tell it from an empty
    // one. This requires the key to be missing where the table has "", as for BackColor.
    EXPECT_EQ(property.contains("helpstring"), *want.help != '\0');
    // Only Caption's Get and Let are hidden from property browsers.
    const QStringList flags = i == 0 ? QStringList{"nonbrowsable"} : QStringList{};
    EXPECT_EQ(Strings(property["get"]["flags"]), flags);
    EXPECT_EQ(Strings(property["let"]["flags"]), flags);
  }
}

TEST_F(Resources, EventsEnumerationAndClass) {
  const QJsonObject events = Type("__Scrivet");
  EXPECT_EQ(events["kind"].toString(), "dispinterface");
  EXPECT_EQ(Strings(events["flags"]), QStringList({"hidden", "nonextensible"}));
  const QStringList names{"Click", "DblClick", "MouseDown", "MouseUp", "MouseMove"};
  const QJsonArray list = events["events"].toArray();
  ASSERT_EQ(list.size(), names.size());
  for (qsizetype i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    EXPECT_EQ(list[i]["name"].toString(), names[i]);
    // Numbers follow the position from 1: Click is 1 and MouseMove is 5.
    EXPECT_EQ(list[i]["dispid"].toInt(), i + 1);
    QStringList parameters;
    for (const QJsonValue& p : list[i]["parameters"].toArray()) {
      EXPECT_TRUE(p["byref"].toBool());
      parameters << p["name"].toString() + " " + p["type"].toString();
    }
    // Click and DblClick, at 0 and 1, take no parameters; the three mouse events share the same
    // four, in this order.
    EXPECT_EQ(parameters,
              i < 2 ? QStringList{}
                    : QStringList({"Button Integer", "Shift Integer", "X Single", "Y Single"}));
  }

  const QJsonArray values = Type("BordStyle")["values"].toArray();
  ASSERT_EQ(values.size(), 2);
  EXPECT_EQ(values[0]["name"].toString() + "=" + QString::number(values[0]["value"].toInt()),
            "None=0");
  EXPECT_EQ(values[1]["name"].toString() + "=" + QString::number(values[1]["value"].toInt()),
            "Fixed_Single=1");

  const QJsonObject coclass = Type("Scrivet");
  EXPECT_EQ(coclass["kind"].toString(), "coclass");
  EXPECT_EQ(Strings(coclass["flags"]), QStringList{"control"});
  const QJsonArray interfaces = coclass["interfaces"].toArray();
  ASSERT_EQ(interfaces.size(), 2);
  EXPECT_EQ(interfaces[0]["name"].toString(), "_Scrivet");
  // Both interfaces are marked default, one for calls and one for events; the source flag tells
  // them apart.
  EXPECT_TRUE(interfaces[0]["default"].toBool());
  EXPECT_FALSE(interfaces[0]["source"].toBool());
  EXPECT_EQ(interfaces[1]["name"].toString(), "__Scrivet");
  EXPECT_TRUE(interfaces[1]["default"].toBool());
  EXPECT_TRUE(interfaces[1]["source"].toBool());
}

TEST_F(Resources, ToolboxBitmapAndVersionEntry) {
  const QByteArray bmp = QByteArray::fromStdString(resources_.at("BITMAP/30000"));
  EXPECT_TRUE(bmp.startsWith("BM"));
  const QImage image = QImage::fromData(bmp, "BMP");
  // An image that failed to decode has size 0 x 0, so this also catches a bitmap that cannot be
  // read.
  ASSERT_EQ(image.size(), QSize(16, 15));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours << image.pixel(x, y);
  }
  EXPECT_GE(colours.size(), 3);  // background and two letters

  const QJsonObject version =
      QJsonDocument::fromJson(QByteArray::fromStdString(resources_.at("VERSION/1"))).object();
  // The entry is tested for its presence alone; its value may be anything.
  EXPECT_TRUE(version.contains("OLESelfRegister"));
  EXPECT_EQ(version["FileVersion"].toString(), "1.0.0.0");
}

TEST(ResourcesOfOtherFiles, GiveClearErrors) {
  component_test::TempRegistry scratch;
  const QString text_file = scratch.folder() + "/text.so";
  QFile file(text_file);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("hello");
  file.close();
  // Each file gets one step further than the one before: it is absent, then readable but not ELF,
  // then a library without the section.
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"/no/such/file.so",
       "Cannot read the resources of /no/such/file.so: the file does not exist"},
      {text_file.toStdString(), "Cannot read the resources of " + text_file.toStdString() +
                                    ": it is not a library (not an ELF file)"},
      {component_test::kNoExports, "Cannot read the resources of " + component_test::kNoExports +
                                       ": it carries no resources (no .scrivet.resources section)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { host::ReadModuleResources(c.path); }), c.error);
  }
}

// A resource section whose bundle points outside itself is refused, not followed.
TEST(ResourcesOfOtherFiles, RefuseADamagedSection) {
  component_test::TempRegistry scratch;
  const QString garbage = scratch.folder() + "/garbage.rcc";
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The length 12 keeps the zero bytes of the literal. The last four of them read as 0x7fffffff in
  // big-endian order, far beyond the 32 bytes that the whole bundle has.
  file.write(QByteArray("qres\0\0\0\3\x7f\xff\xff\xff", 12) + QByteArray(20, '\x01'));
  file.close();
  const QString damaged = scratch.folder() + "/libdamaged.so";
  // Writes a copy of the library with the garbage added, leaving the original as it was. The copy
  // is still an ELF file and has the section, so reading gets past the errors of the test above
  // and reaches the bundle itself.
  const int status =
      QProcess::execute("objcopy", {"--add-section", ".scrivet.resources=" + garbage,
                                    QString::fromStdString(component_test::kNoExports), damaged});
  // execute() waits for objcopy and returns its exit code, or a negative number if it could not
  // start or crashed.
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ErrorOf([&] { host::ReadModuleResources(damaged.toStdString()); }),
            "Cannot read the resources of " + damaged.toStdString() +
                ": its resource section is damaged");
}

}  // namespace
