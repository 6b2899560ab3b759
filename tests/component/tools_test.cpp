// scrivet-register and scrivet-render from the outside: exit statuses, their output, the
// trace lines, message boxes and files, with a registry of the test's own.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "component_test_env.h"

namespace {

struct Finished {
  int status;
  QString out;
  QString err;
};

class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    const Finished registered =
        Start(SCRIVET_REGISTER, {QString::fromStdString(component_test::kLibrary)});
    ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
    ASSERT_TRUE(registered.out.startsWith("registered Scrivet_Control_Demo.Scrivet "))
        << registered.out.toStdString();
  }

  Finished Start(const char* program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCRIVET_REGISTRY", registry_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QString::fromLocal8Bit(program), args);
    if (!process.waitForFinished(60000)) return {-1, {}, "did not finish"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }
  Finished Render(const QStringList& args) { return Start(SCRIVET_RENDER, args); }
  // The lines of standard error that the tool itself wrote (Qt may add its own warnings).
  static QStringList ToolLines(const QString& err) {
    QStringList lines;
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts)) {
      if (line.startsWith("MsgBox[") || line.startsWith("scrivet-render:") ||
          line.startsWith("repeat:")) {
        lines << line;
      }
    }
    return lines;
  }

  component_test::TempRegistry registry_;
};

TEST_F(Tools, RenderPrintsWhatItWasAskedInOrder) {
  const Finished run =
      Render({"--set", "Caption=<w=7>Hello <i>world", "--set", "DrawX=300", "--set",
              "WrapText=true", "--set", "ForeColor=0xFF", "--get", "DrawX", "--get", "WrapText",
              "--get", "ForeColor", "--get", "caption", "--get", "Width"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            "DrawX=300\nWrapText=true\nForeColor=255\ncaption=<w=7>Hello <i>world\n"
            "Width=4800\n");
  EXPECT_TRUE(ToolLines(run.err).isEmpty()) << run.err.toStdString();
}

TEST_F(Tools, RenderTracesEveryPlatformCallAsJsonLines) {
  const Finished run = Render({"--name", "Spinner", "--set", "DrawX=300", "--set", "Caption=a<i>b",
                               "--set", "BorderStyle=9", "--trace"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  QList<QJsonObject> lines;
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    QJsonParseError error{};
    lines << QJsonDocument::fromJson(line.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_TRUE(line.startsWith("{\"op\":\"")) << line.toStdString();
  }
  QStringList ops;
  for (const QJsonObject& line : lines) ops << line["op"].toString();
  // The DrawX write: its change report, then a render of the empty caption.
  ASSERT_GE(ops.size(), 3);
  EXPECT_EQ(lines[0], QJsonObject({{"op", "PropertyChanged"}, {"key", "DrawX"}}));
  EXPECT_EQ(lines[1], QJsonObject({{"op", "PropertyChanged"}, {"key", "Caption"}}));
  EXPECT_EQ(lines[2], QJsonObject({{"op", "Cls"}}));

  // The caption's runs: each font created, selected, printed with and deleted.
  const QJsonObject font = lines[ops.indexOf("CreateFontA", 3)];
  ASSERT_EQ(font["args"].toArray().size(), 14);
  EXPECT_EQ(font["args"][13].toString(), "Arial");
  const QJsonObject print = lines[ops.indexOf("Print")];
  EXPECT_EQ(print["text"].toString(), "a");
  EXPECT_EQ(print["x"].toDouble(), 300);
  EXPECT_EQ(print["y"].toDouble(), 0);
  EXPECT_GT(print["x_after"].toDouble(), 300);
  EXPECT_EQ(print["y_after"].toDouble(), 0);
  const qsizetype select = ops.lastIndexOf("SelectObject", ops.indexOf("Print"));
  const qsizetype deleted = ops.indexOf("DeleteObject", ops.indexOf("Print"));
  ASSERT_GE(select, 0);
  ASSERT_GE(deleted, 0);
  EXPECT_EQ(lines[select]["font"], lines[deleted]["font"]);

  // The rejected border: the control's own report, traced and shown without blocking.
  EXPECT_TRUE(lines.contains(QJsonObject({{"op", "MsgBox"},
                                          {"text", "Error in Spinner.BorderStyle. Aborting..."},
                                          {"buttons", 16},
                                          {"title", "Error"}})));
  EXPECT_EQ(ToolLines(run.err),
            QStringList{"MsgBox[16] Error: Error in Spinner.BorderStyle. Aborting..."});
}

TEST_F(Tools, RenderWritesTheTraceFileAndThePicture) {
  const QString trace = registry_.folder() + "/trace.jsonl";
  const QString png = registry_.folder() + "/out.png";
  const Finished run = Render({"--set", "Caption=<w=7>Scrivet", "--trace", trace, "--out", png});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "");
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("{\"op\":\"Print\",\"text\":\"Scrivet\""));
  const QImage image(png);
  ASSERT_EQ(image.size(), QSize(320, 240));
  int dark = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 80; ++x) dark += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(dark, 20);  // the black caption at the top left
}

TEST_F(Tools, RenderRepeatsTheWritesAndReportsTheirTime) {
  const Finished run =
      Render({"--set", "Caption=<r=450>x", "--set", "BorderStyle=7", "--repeat", "3"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QStringList lines = ToolLines(run.err);
  // The untraced repeats answer their message boxes without printing them.
  ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
  EXPECT_EQ(lines[0], "MsgBox[16] Error: Error in Scrivet1.BorderStyle. Aborting...");
  EXPECT_TRUE(QRegularExpression(R"(^repeat: 6 writes, median \d+\.\d us, min \d+\.\d us$)")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
}

TEST_F(Tools, RenderSavesAndLoadsTheHostDocument) {
  const QString form = registry_.folder() + "/saved.form";
  Finished run = Render({"--set", "DrawX=45", "--set", "Caption=hi", "--save", form});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  run = Render({"--load", form, "--get", "DrawX", "--get", "Caption", "--get", "Rotate"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "DrawX=45\nCaption=hi\nRotate=0\n");
}

TEST_F(Tools, RenderExitStatuses) {
  const struct {
    QStringList args;
    int status;
    const char* error;
  } cases[] = {
      {{"--set", "Colour=1"}, 2, "scrivet-render: unknown property Colour"},
      {{"--get", "Nothing"}, 2, "scrivet-render: unknown property Nothing"},
      {{"--set", "DrawX=abc"},
       2,
       "scrivet-render: --set DrawX=abc: Type mismatch: \"abc\" does not convert to Long"},
      {{"--set", "DrawX"}, 2, "scrivet-render: --set takes PROPERTY=VALUE"},
      {{"--bogus"}, 2, "scrivet-render: unknown argument --bogus"},
      {{"--repeat", "x"}, 2, "scrivet-render: --repeat takes a whole number"},
      {{"--out", "/no/such/folder/x.png"},
       1,
       "scrivet-render: cannot write the image /no/such/folder/x.png"},
      {{"--trace", "/no/such/folder/t.jsonl"}, 1, "scrivet-render: cannot write the trace file"},
      {{"--load", "/no/such/saved.form"}, 1, "scrivet-render: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Finished run = Render(c.args);
    EXPECT_EQ(run.status, c.status);
    const QStringList lines = ToolLines(run.err);
    ASSERT_FALSE(lines.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(c.error)) << lines[0].toStdString();
  }
  // An identifier that is not registered.
  ASSERT_EQ(
      Start(SCRIVET_REGISTER, {"--unregister", QString::fromStdString(component_test::kLibrary)})
          .status,
      0);
  const Finished run = Render({"--get", "DrawX"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ToolLines(run.err),
            QStringList{"scrivet-render: ActiveX component can't create object: "
                        "Scrivet_Control_Demo.Scrivet is not registered in " +
                        registry_.path()});
}

TEST_F(Tools, RegisterDescribesTheLibraryFromItsFile) {
  const Finished run =
      Start(SCRIVET_REGISTER, {"--describe", QString::fromStdString(component_test::kLibrary)});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  for (const char* line : {
           "  BITMAP/30000 (",
           "  _IID_SCRIVET/1 (20 bytes): length 16, {0967AE51-E520-44BF-BC86-11976737E455}",
           "  _SRCIID_SCRIVET/1 (20 bytes): length 16, {0967AE52-E520-44BF-BC86-11976737E455}",
           "OLESelfRegister=\"\"",
           "type library Scrivet_Control_Demo 1.0 {0967AE50-E520-44BF-BC86-11976737E455}, locale "
           "0x409  \"Scrivet ActiveX Demo\"",
           "  interface _Scrivet {0967AE51-E520-44BF-BC86-11976737E455} [hidden, dual, "
           "nonextensible, oleautomation] : IDispatch",
           "    property Caption dispid -518 String, get [nonbrowsable], let(strNewValue) "
           "[nonbrowsable]  \"Returns/sets the text displayed in the object\"",
           "    property DrawX dispid 0x68030004 Long, get, let(intNewValue)  \"Returns/sets "
           "CurrentX of the object\"",
           "    event MouseMove dispid 5 (ByRef Button As Integer, ByRef Shift As Integer, ByRef X "
           "As Single, ByRef Y As Single)",
           "    Fixed_Single = 1",
           "    [default, source] interface __Scrivet",
       }) {
    EXPECT_TRUE(run.out.contains(line)) << line;
  }
  const Finished bad = Start(SCRIVET_REGISTER, {"--describe", "/no/such/lib.so"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.contains("scrivet-register: Cannot read the resources of /no/such/lib.so"));
  EXPECT_EQ(Start(SCRIVET_REGISTER, {}).status, 2);
}

}  // namespace
