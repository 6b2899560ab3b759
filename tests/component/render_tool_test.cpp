// scrivet-render from the outside, as scripts and pipelines use it: the command line and its
// exit statuses, standard streams, the picture formats, files written whole or not at all, and
// the batch mode; with a registry of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <utility>
#include <vector>

#include "component_test_env.h"
#include "tool_process.h"

namespace {

using component_test::Finished;
using component_test::ProgramInput;

// Runs the tool as a child process per call, so the tests see just what a script sees: exit
// status, standard streams and files. What the tests share through the fixture is registry_, whose
// folder also holds the files they make.
class RenderTool : public component_test::RegisteredToolTest {
 protected:
  // The registry's path goes along with each run, so the tool finds the control registered for the
  // test. An omitted input leaves ProgramInput at its defaults; where tests give one, its first
  // member is the bytes for standard input and its second a file size limit, 200 in the test of
  // oversized outputs and -1 elsewhere.
  Finished Render(const QStringList& args, const ProgramInput& input = {}) {
    return component_test::RunTool(SCRIVET_RENDER, args, registry_.path(), input);
  }
  // Tests put their files beside the registry through this, which is what lets Left() find
  // whatever a run adds there.
  QString Path(const QString& name) const { return registry_.folder() + "/" + name; }
  // The files in the test's folder besides the registry: what a run left behind.
  QStringList Left() const {
    // QDir::System is needed as well as Files: it brings in FIFOs and links whose target is
    // missing, which a listing of plain files would leave out.
    QStringList names = QDir(registry_.folder()).entryList(QDir::Files | QDir::System);
    // Only the registry itself is taken out. Its lock file, registry.json.lock, stays in the list,
    // so a test that expects an otherwise empty folder has to name it.
    names.removeAll("registry.json");
    return names;
  }
  // The check inside is an EXPECT because googletest's ASSERT macros return without a value and so
  // cannot be used in a function that returns one. The path comes back even if the FIFO could not
  // be made.
  QString MakeFifo(const QString& name) const {
    const QString path = Path(name);
    EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
  }
  // lstat looks at the name itself and does not follow a link. Had a run put a regular file or a
  // link under the name, the type bits would differ and this would be false, as it is when the
  // name is gone.
  static bool IsFifo(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
  }
};

// The last line of standard error for a bad command line, status 2. Failures with status 1 or 3 do
// not carry it, so the expected texts below add it only to the usage errors.
constexpr char kTry[] = "Try 'scrivet-render --help' for more information.\n";

// Properties are found whatever the case of their names, but the answer repeats the name as the
// caller spelt it, hence "caption=". Values come back in the property's own form: 0xFF is printed
// as 255, and the unset Width as 4800, which is 15 units for each of the default picture's 320
// pixels.
TEST_F(RenderTool, PrintsWhatItWasAskedInOrder) {
  const Finished run =
      Render({"--set", "Caption=<w=7>Hello <i>world", "--set", "DrawX=300", "--set",
              "WrapText=true", "--set", "ForeColor=0xFF", "--get", "DrawX", "--get", "WrapText",
              "--get", "ForeColor", "--get", "caption", "--get", "Width"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            "DrawX=300\nWrapText=true\nForeColor=255\ncaption=<w=7>Hello <i>world\n"
            "Width=4800\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(RenderTool, TracesEveryPlatformCallAsJsonLines) {
  const Finished run = Render({"--name", "Spinner", "--set", "DrawX=300", "--set", "Caption=a<i>b",
                               "--set", "BorderStyle=9", "--trace"});
  // BorderStyle=9 is refused by the control while it runs, so the exit status is 3 although the
  // other writes succeed. The trace must still be complete.
  ASSERT_EQ(run.status, 3) << run.err.toStdString();
  QList<QJsonObject> lines;
  // The output ends with a line end, so splitting leaves an empty last part, which is no JSON and
  // has to be skipped.
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    QJsonParseError error{};
    lines << QJsonDocument::fromJson(line.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    // This looks at the raw text because QJsonObject does not keep the order in which keys were
    // written: after parsing, it could no longer be seen that "op" comes first.
    EXPECT_TRUE(line.startsWith("{\"op\":\"")) << line.toStdString();
  }
  QStringList ops;
  // ops runs parallel to lines, so an index found by searching ops can be used directly in lines.
  for (const QJsonObject& line : lines) ops << line["op"].toString();
  // The DrawX write: its change report, then a render of the empty caption.
  ASSERT_GE(ops.size(), 3);
  EXPECT_EQ(lines[0], QJsonObject({{"op", "PropertyChanged"}, {"key", "DrawX"}}));
  // The Caption report follows the DrawX report at once, so the DrawX write adds no other line to
  // the trace while the caption is still empty. Cls first shows up after the Caption write.
  EXPECT_EQ(lines[1], QJsonObject({{"op", "PropertyChanged"}, {"key", "Caption"}}));
  EXPECT_EQ(lines[2], QJsonObject({{"op", "Cls"}}));

  // The caption's runs: each font created, selected, printed with and deleted.
  const QJsonObject font = lines[ops.indexOf("CreateFontA", 3)];
  ASSERT_EQ(font["args"].toArray().size(), 14);
  EXPECT_EQ(font["args"][13].toString(), "Arial");
  const QJsonObject print = lines[ops.indexOf("Print")];
  EXPECT_EQ(print["text"].toString(), "a");
  // Printing starts at the DrawX of 300 and at the default DrawY of 0. Afterwards x has moved
  // right by the width of the "a", which depends on the font and is therefore only compared with
  // 300, while y is unchanged because no line was ended.
  EXPECT_EQ(print["x"].toDouble(), 300);
  EXPECT_EQ(print["y"].toDouble(), 0);
  EXPECT_GT(print["x_after"].toDouble(), 300);
  EXPECT_EQ(print["y_after"].toDouble(), 0);
  // Searches outwards from the first Print: backwards to the nearest SelectObject, forwards to the
  // next DeleteObject. Both must name the same font, which shows that the font printed with is the
  // one released afterwards.
  const qsizetype select = ops.lastIndexOf("SelectObject", ops.indexOf("Print"));
  const qsizetype deleted = ops.indexOf("DeleteObject", ops.indexOf("Print"));
  // A search that finds nothing gives -1, so both indexes are checked with ASSERT before they are
  // used on lines.
  ASSERT_GE(select, 0);
  ASSERT_GE(deleted, 0);
  EXPECT_EQ(lines[select]["font"], lines[deleted]["font"]);

  // The rejected border: the control's own report, traced and shown without blocking.
  EXPECT_TRUE(lines.contains(QJsonObject({{"op", "MsgBox"},
                                          {"text", "Error in Spinner.BorderStyle. Aborting..."},
                                          {"buttons", 16},
                                          {"title", "Error"}})));
  // The same message box reaches standard error in readable form, with the 16 from "buttons" in
  // brackets. The cause stands on an indented line of its own. The control's name in the text is
  // the one given with --name.
  EXPECT_EQ(run.err,
            "MsgBox[16] Error: Error in Spinner.BorderStyle. Aborting...\n"
            "  cause: Invalid property value (380)\n");
}

TEST_F(RenderTool, SavesAndLoadsTheHostDocument) {
  const QString form = Path("saved.form");
  Finished run = Render({"--set", "DrawX=45", "--set", "Caption=hi", "--save", form});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // This is a new process with no --set, so 45 and "hi" can only come from the saved file. Rotate
  // was not set before saving and still answers with 0.
  run = Render({"--load", form, "--get", "DrawX", "--get", "Caption", "--get", "Rotate"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "DrawX=45\nCaption=hi\nRotate=0\n");
}

// Each command line with its status and the whole of both streams: the tool writes nothing
// else, and Qt's warnings about fonts it falls back from stay quiet.
TEST_F(RenderTool, CommandLineConventionsAndStatuses) {
  // Each case is one complete run. Expected texts that add kTry start from a QString, because two
  // plain C strings cannot be joined with +.
  const struct {
    // The arguments as the program receives them, with no shell between. "--set=DrawX=45" shows
    // that only the first "=" ends the option's name, and a lone "--" ends the options, so the
    // "-s" after it is an unexpected argument.
    QStringList args;
    // Who refuses a value decides the status. Text that does not convert to the property's type is
    // a bad command line, 2: "BorderStyle=Dashed" or DrawX=2147483648. A value that converts but
    // that the control rejects gives 3: BorderStyle=2 or ForeColor=0x1000000. Files that cannot be
    // read or written give 1.
    int status;
    // Colours are printed as decimal numbers with red in the lowest byte. #FF8000 has red 255,
    // green 128 and blue 0, so 255 + 128 * 256 = 33023. RebeccaPurple is #663399, so 102 + 51 *
    // 256 + 153 * 65536 = 10040166. Both #f00 and 0x0000FF are red, 255.
    QString out;
    // Places in a caption are counted from 1, and the caret stands under the character meant. The
    // caption is shown indented by four blanks, so for character 1 the caret also follows four
    // blanks.
    QString err;
  } cases[] = {
      {{"--version"}, 0, "scrivet-render (Scrivet) " SCRIVET_VERSION "\n", ""},
      {{"--set=DrawX=45", "--get=DrawX", "-s", "DrawY=7", "-g", "DrawY"},
       0,
       "DrawX=45\nDrawY=7\n",
       ""},
      // Option values are the tool's, never Qt's.
      {{"--name", "-platform", "--set", "Caption=hi", "--get", "Name"}, 0, "Name=-platform\n", ""},
      {{"-s", "BorderStyle=fixed_SINGLE", "-g", "BorderStyle"}, 0, "BorderStyle=1\n", ""},
      {{"-s", "BorderStyle=1", "-s", "BorderStyle=none", "-g", "BorderStyle"},
       0,
       "BorderStyle=0\n",
       ""},
      {{"-s", "ForeColor=#FF8000", "-g", "ForeColor", "-s", "BackColor=0x0000FF", "-g",
        "BackColor"},
       0,
       "ForeColor=33023\nBackColor=255\n",
       ""},
      {{"-s", "ForeColor=RebeccaPurple", "-g", "ForeColor", "-s", "BackColor=#f00", "-g",
        "BackColor"},
       0,
       "ForeColor=10040166\nBackColor=255\n",
       ""},
      {{"-s",
        "Caption=<t=rgb(0,0,255)>Devanagari \u0928\u092E\u0938\u094D\u0924\u0947 Khmer "
        "\u179F\u17BD\u179F\u17D2\u178F\u17B8"},
       0,
       "",
       ""},
      // The ends of every numeric value: each accepted, and one past it refused.
      {{"--repeat", "0", "-s", "DrawX=1", "-g", "DrawX"}, 0, "DrawX=1\n", ""},
      {{"-s", "DrawX=2147483647", "-g", "DrawX", "-s", "DrawY=-2147483648", "-g", "DrawY"},
       0,
       "DrawX=2147483647\nDrawY=-2147483648\n",
       ""},
      {{"-s", "Rotate=32767", "-g", "Rotate"}, 0, "Rotate=32767\n", ""},
      {{"-s", "Rotate=-32768", "-g", "Rotate"}, 0, "Rotate=-32768\n", ""},
      {{"-s", "ForeColor=0xFFFFFF", "-g", "ForeColor", "-s", "BorderStyle=1", "-g", "BorderStyle"},
       0,
       "ForeColor=16777215\nBorderStyle=1\n",
       ""},
      {{"-s", "ForeColor=0x1000000"},
       3,
       "",
       "MsgBox[16] Error: Error in Scrivet1.Forecolor. Aborting...\n"
       "  cause: Invalid property value (380)\n"},
      {{"-s", "BorderStyle=2"},
       3,
       "",
       "MsgBox[16] Error: Error in Scrivet1.BorderStyle. Aborting...\n"
       "  cause: Invalid property value (380)\n"},
      // Mark-up errors and pictures that cannot be loaded: 3, with the platform's cause.
      {{"-s", "Caption=<w=10>Title"},
       3,
       "",
       "MsgBox[16] Error: Invalid weight value in Scrivet1.Caption\n"
       "  at: character 1\n    <w=10>Title\n    ^\n"},
      {{"-s", "Caption=<z=abc>Title"},
       3,
       "",
       "MsgBox[16] Error: Error in Scrivet1.Caption. Aborting...\n  cause: Type mismatch (13)\n"
       "  at: character 1\n    <z=abc>Title\n    ^\n"},
      {{"-s", "Picture=/no/such/picture.png"},
       3,
       "",
       "MsgBox[16] Error: Error in Scrivet1.Picture. Aborting...\n"
       "  cause: File not found: '/no/such/picture.png' (53)\n"},
      // Bad command lines: one line and the pointer to --help.
      {{"--bogus"}, 2, "", QString("scrivet-render: unknown option '--bogus'\n") + kTry},
      {{"-x"}, 2, "", QString("scrivet-render: unknown option '-x'\n") + kTry},
      {{"--set"}, 2, "", QString("scrivet-render: option '--set' needs a value\n") + kTry},
      {{"--set", "DrawX"},
       2,
       "",
       QString("scrivet-render: --set takes PROPERTY=VALUE, not 'DrawX'\n") + kTry},
      {{"-g", "DrawX", "--", "-s"},
       2,
       "",
       QString("scrivet-render: unexpected argument '-s'\n") + kTry},
      {{"--out", "x.tif"},
       2,
       "",
       QString("scrivet-render: --out 'x.tif': no image format has that suffix (known: .png, "
               ".jpg, .jpeg, .bmp, .webp, .svg, .pdf)\n") +
           kTry},
      {{"--jobs", "2"}, 2, "", QString("scrivet-render: --jobs goes with --batch\n") + kTry},
      {{"--batch", "-", "--jobs", "x"},
       2,
       "",
       QString("scrivet-render: --jobs takes a whole number from 0 (one per core) to 256, not "
               "'x'\n") +
           kTry},
      {{"--batch", "-", "--jobs", "257"},
       2,
       "",
       QString("scrivet-render: --jobs takes a whole number from 0 (one per core) to 256, not "
               "'257'\n") +
           kTry},
      {{"--repeat", "x"},
       2,
       "",
       QString("scrivet-render: --repeat takes a whole number of at least 0, not 'x'\n") + kTry},
      {{"--repeat", "-1"},
       2,
       "",
       QString("scrivet-render: --repeat takes a whole number of at least 0, not '-1'\n") + kTry},
      {{"--repeat", "2147483648"},
       2,
       "",
       QString("scrivet-render: --repeat takes a whole number of at least 0, not '2147483648'\n") +
           kTry},
      {{"--set", "DrawX=2147483648"},
       2,
       "",
       QString("scrivet-render: --set DrawX=2147483648: Overflow: \"2147483648\" is out of the "
               "Long range for DrawX\n") +
           kTry},
      {{"--set", "DrawY=-2147483649"},
       2,
       "",
       QString("scrivet-render: --set DrawY=-2147483649: Overflow: \"-2147483649\" is out of the "
               "Long range for DrawY\n") +
           kTry},
      {{"--set", "Rotate=32768"},
       2,
       "",
       QString("scrivet-render: --set Rotate=32768: Overflow: \"32768\" is out of the Integer "
               "range for Rotate\n") +
           kTry},
      {{"--set", "Rotate=-32769"},
       2,
       "",
       QString("scrivet-render: --set Rotate=-32769: Overflow: \"-32769\" is out of the Integer "
               "range for Rotate\n") +
           kTry},
      {{"--set", "Colour=1"},
       2,
       "",
       QString("scrivet-render: unknown property Colour (Object doesn't support this property or "
               "method: Colour)\n") +
           kTry},
      {{"--set", "DrawX=abc"},
       2,
       "",
       QString("scrivet-render: --set DrawX=abc: Type mismatch: \"abc\" does not convert to Long "
               "for DrawX\n") +
           kTry},
      {{"--set", "BorderStyle=Dashed"},
       2,
       "",
       QString("scrivet-render: --set BorderStyle=Dashed: Type mismatch: \"Dashed\" does not "
               "convert to Enum for BorderStyle; it takes None (0) or Fixed_Single (1)\n") +
           kTry},
      {{"--out", "-", "--get", "DrawX"},
       2,
       "",
       QString("scrivet-render: standard output ('-') can take only one of --out, --save, --trace "
               "and --get\n") +
           kTry},
      {{"--load", "-", "--set-file", "Caption=-"},
       2,
       "",
       QString("scrivet-render: standard input ('-') can be read by only one option\n") + kTry},
      // Files that cannot be read or written: 1, with the system's reason.
      {{"--load", "/no/such/saved.form"},
       1,
       "",
       "scrivet-render: File not found: '/no/such/saved.form'\n"},
      {{"--set-file", "Caption=/no/such/caption.txt"},
       1,
       "",
       "scrivet-render: File not found: '/no/such/caption.txt'\n"},
      {{"--save", "/no/such/folder/x.form"},
       1,
       "",
       "scrivet-render: Cannot write '/no/such/folder/x.form': No such file or directory\n"},
      {{"--out", "/no/such/folder/x.png"},
       1,
       "",
       "scrivet-render: Cannot write '/no/such/folder/x.png': No such file or directory\n"},
      {{"--trace=/no/such/folder/t.jsonl"},
       1,
       "",
       "scrivet-render: Cannot write '/no/such/folder/t.jsonl': No such file or directory\n"},
  };
  // The checks inside are EXPECTs, so one failing case does not hide those after it. The scoped
  // trace adds the command line to a failure's message, as the assertions themselves look the same
  // for all the cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Finished run = Render(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(RenderTool, HelpListsOptionsStatusesAndTheControlsProperties) {
  const Finished run = Render({"--help"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Looks for telling pieces of the help instead of comparing the whole, so other wording may
  // change freely. The last two pieces describe properties of the control itself, which the tool
  // can list only while the control is registered.
  for (const char* text :
       {"Usage: scrivet-render [OPTION]...", "  -s, --set PROPERTY=VALUE", "--batch FILE",
        "--format NAME", "--trim[=MARGIN]", "--transparent", "0x0000FF is red", "a CSS colour",
        "Exit status:\n  0  the control ran", "  3  the control ran and reported an error",
        "  BorderStyle BordStyle: None (0), Fixed_Single (1)",
        "  ForeColor   OLE_COLOR: a colour: decimal, 0xBBGGRR, #RRGGBB, #RGB or a CSS name"}) {
    EXPECT_TRUE(run.out.contains(text)) << text;
  }
  // Without the control registered, help still answers, and says why the properties are missing.
  registry_.Write("");
  // With the registry emptied the tool cannot reach the control. Asking for help must succeed even
  // so, because this is where a user would look to find out what is missing.
  const Finished unregistered = Render({"--help"});
  EXPECT_EQ(unregistered.status, 0);
  EXPECT_TRUE(unregistered.out.contains("Properties:\n  (listed once the control is registered: "))
      << unregistered.out.toStdString();
}

TEST_F(RenderTool, UnregisteredControlIsAFailure) {
  // Takes the control out with the registering tool, working on the same registry file that
  // Render() passes on. It is an ASSERT because the rest means nothing if the control is still
  // registered.
  ASSERT_EQ(
      component_test::RunTool(SCRIVET_REGISTER,
                              {"--unregister", QString::fromStdString(component_test::kLibrary)},
                              registry_.path())
          .status,
      0);
  const Finished run = Render({"--get", "DrawX"});
  // A missing registration is a failure of the surroundings and not of the command line, so the
  // status is 1 and the message has no pointer to --help. It names the registry file consulted.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "scrivet-render: ActiveX component can't create object: Scrivet_Control_Demo.Scrivet "
            "is not registered in " +
                registry_.path() + "\n");
}

TEST_F(RenderTool, DashIsTheStandardStreams) {
  // A caption from standard input, without its last line end.
  Finished run = Render({"--set-file", "Caption=-", "-g", "Caption"}, {"<i>Hi\n", -1});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // --get adds one line end of its own. Had the one from standard input been kept in the caption,
  // there would be two here.
  EXPECT_EQ(run.out, "Caption=<i>Hi\n");

  // Saved to standard output, restored from standard input.
  run = Render({"-s", "DrawX=45", "-s", "Caption=hi", "--save", "-"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  ASSERT_TRUE(run.out.contains("\"scrivet-form\""));
  // Hands over raw_out, the bytes as they were written, so the saved document makes the round trip
  // without being decoded to text and encoded again.
  run = Render({"--load", "-", "-g", "DrawX", "-g", "Caption"}, {run.raw_out, -1});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "DrawX=45\nCaption=hi\n");

  // The picture to standard output is PNG.
  run = Render({"-s", "Caption=<w=7>Scrivet", "--out", "-"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // These are the eight bytes that open a PNG file. Comparing from the very start also shows that
  // nothing else was written to standard output ahead of the picture.
  EXPECT_TRUE(run.raw_out.startsWith("\x89PNG\r\n\x1a\n"));
  // Decoding the whole of it shows that the picture is complete and not just well begun. 320 x 240
  // is its size when no option asks for another.
  EXPECT_EQ(QImage::fromData(run.raw_out, "PNG").size(), QSize(320, 240));
}

// A value read from a file or standard input is at most 16 MB: one of 16 MB exactly is taken
// (blanks around a number are allowed), one byte more is refused before it is read.
TEST_F(RenderTool, AnInputOf16MBIsTakenAndOneByteMoreRefused) {
  // 16 * 1024 * 1024 is 16777216 bytes, the largest size still accepted.
  constexpr qsizetype kLimit = 16 * 1024 * 1024;
  // Builds a value of exactly the wanted size: two digits and size - 2 blanks. At the limit that
  // is 2 + 16777214 bytes, and since blanks around a number are allowed it still reads as 12.
  const auto value = [](qsizetype size) { return "12" + QByteArray(size - 2, ' '); };
  QFile at(Path("at.txt")), past(Path("past.txt"));
  ASSERT_TRUE(at.open(QIODevice::WriteOnly) && past.open(QIODevice::WriteOnly));
  at.write(value(kLimit));
  past.write(value(kLimit + 1));
  // Both files must be closed before the tool runs: QFile buffers its writes, and the tool would
  // otherwise find a file shorter than the limit being tested.
  at.close();
  past.close();
  // The limit is tried by two ways in, a named file and standard input, with the same pair of
  // sizes. The two refusals differ only in how they name the source.
  const struct {
    QString file;
    QByteArray input;
    int status;
    QString out, err;
  } cases[] = {
      {at.fileName(), {}, 0, "DrawX=12\n", ""},
      {past.fileName(),
       {},
       1,
       "",
       "scrivet-render: Cannot read '" + past.fileName() + "': it is larger than 16 MB\n"},
      {"-", value(kLimit), 0, "DrawX=12\n", ""},
      {"-", value(kLimit + 1), 1, "",
       "scrivet-render: Cannot read standard input: it is larger than 16 MB\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.file + " of " + QString::number(c.input.size())).toStdString());
    // The input is handed over in all the cases, but it is empty where a file is named. With "-"
    // the argument becomes "DrawX=-", which sends the tool to standard input.
    const Finished run = Render({"--set-file", "DrawX=" + c.file, "-g", "DrawX"}, {c.input, -1});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(RenderTool, GetPrintsTheWholeValueAndOneLineEnd) {
  QFile caption(Path("caption.txt"));
  ASSERT_TRUE(caption.open(QIODevice::WriteOnly));
  // The length is given because the text holds a zero byte, where a constructor taking just a C
  // string would stop. The five bytes are a, zero, b and the two bytes of one accented letter in
  // UTF-8.
  caption.write(QByteArray("a\0b\xc3\xa9", 5));
  caption.close();
  const Finished run =
      Render({"--set-file", "Caption=" + caption.fileName(), "-g", "Caption", "-g", "DrawX"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // Compares the raw bytes, so a value cut at the zero byte would be noticed. The 22 bytes are 8
  // for "Caption=", 5 for the value, 1 for the line end and 8 for "DrawX=0" with its line end.
  EXPECT_EQ(run.raw_out, QByteArray("Caption=a\0b\xc3\xa9\nDrawX=0\n", 22));
}

// A dark caption at the top left of a 320 x 240 picture.
void ExpectCaptionPicture(const QImage& image) {
  // A wrong size, which includes a picture that could not be read, ends this helper before any
  // pixel is fetched. The ASSERT returns from the helper only, and the calling test goes on.
  ASSERT_EQ(image.size(), QSize(320, 240));
  int dark = 0;
  for (int y = 0; y < 20; ++y) {
    // Counts the pixels darker than middle grey among the 1600 in the corner. More than 20 are
    // wanted, not an exact number, since the fonts, smooth edges and lossy formats such as JPEG
    // change single pixels.
    for (int x = 0; x < 80; ++x) dark += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(dark, 20);
  EXPECT_GT(qGray(image.pixel(300, 200)), 200);  // the background
}

TEST_F(RenderTool, PictureFormatFollowsTheSuffix) {
  // "A.BMP" shows that the case of the suffix does not matter, and both .jpg and .jpeg lead to the
  // same format.
  const struct {
    const char* name;
    const char* format;  // as Qt's reader names what it finds in the file
  } cases[] = {
      {"a.png", "png"}, {"a.jpg", "jpeg"}, {"a.jpeg", "jpeg"}, {"A.BMP", "bmp"}, {"a.webp", "webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = Render({"-s", "Caption=<w=7>Scrivet", "-o", Path(c.name)});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QImageReader reader(Path(c.name));
    // Makes the reader judge by the file's bytes and ignore its name. Without this the suffix
    // could suggest the format, and a file written in the wrong one might go unnoticed.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray(c.format));
    ExpectCaptionPicture(reader.read());
  }
}

// The tool loads fontconfig's configuration itself at start: a configuration named by
// FONTCONFIG_FILE still rules its fonts, and FC_DEBUG still makes fontconfig report its loading.
TEST_F(RenderTool, FollowsFontconfigsEnvironment) {
  QFile config(Path("fonts.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  // The system's own configuration is included first, so the usual fonts stay available. The alias
  // then makes "Scrivet Test Face", a name used only here, stand for DejaVu Serif.
  config.write(
      "<fontconfig><include>/etc/fonts/fonts.conf</include>"
      "<alias binding=\"same\"><family>Scrivet Test Face</family>"
      "<prefer><family>DejaVu Serif</family></prefer></alias></fontconfig>");
  config.close();
  // Starts from the environment the tests' tools get, with the registry in it, and adds to that.
  // Render() offers no way to change the environment, which is why this test calls RunProgram
  // itself.
  QProcessEnvironment env = component_test::ToolEnvironment(registry_.path());
  env.insert("FONTCONFIG_FILE", Path("fonts.conf"));
  // The lambda captures env by reference, so FC_DEBUG, inserted further down, takes effect in the
  // last call without a second lambda.
  const auto render = [&](const char* face, const QString& out) {
    return component_test::RunProgram(
        SCRIVET_RENDER, {"-s", QString("Caption=<f=%1><z=20>Scrivet").arg(face), "-o", out}, env,
        60000, {});
  };
  for (const auto& [face, out] :
       {std::pair{"Scrivet Test Face", "alias.png"}, std::pair{"DejaVu Serif", "serif.png"},
        std::pair{"Arial", "arial.png"}}) {
    const Finished run = render(face, Path(out));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
  }
  // The two pictures must agree pixel for pixel, as the alias and the real name should lead to the
  // same font.
  EXPECT_EQ(QImage(Path("alias.png")), QImage(Path("serif.png")));
  // Guards the comparison above, which would also hold if all the names fell back to one font or
  // if no picture could be read. Arial has to come out different.
  EXPECT_NE(QImage(Path("alias.png")), QImage(Path("arial.png")));

  env.insert("FC_DEBUG", "1024");  // the configuration files as they load, on standard output
  // The picture goes to a file, which leaves standard output to fontconfig's messages.
  const Finished debugged = render("Arial", Path("debugged.png"));
  EXPECT_EQ(debugged.status, 0);
  EXPECT_TRUE(debugged.out.contains("Loading config file from " + Path("fonts.conf")))
      << debugged.out.toStdString();
}

TEST_F(RenderTool, TraceCarriesTheCauseBeforeTheBox) {
  const Finished run = Render({"-s", "Caption=<z=abc>x", "--trace"});
  EXPECT_EQ(run.status, 3);
  QList<QJsonObject> lines;
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    lines << QJsonDocument::fromJson(line.toUtf8()).object();
  }
  // Finds the box by its whole content. Two QJsonObjects compare equal whatever the order of their
  // keys, so the order written here does not matter.
  const qsizetype box =
      lines.indexOf(QJsonObject{{"op", "MsgBox"},
                                {"text", "Error in Scrivet1.Caption. Aborting..."},
                                {"buttons", 16},
                                {"title", "Error"}});
  // At least 1, not 0, because the line before the box is read next.
  ASSERT_GE(box, 1) << run.out.toStdString();
  // The cause has to stand directly before its box, so that a reader of the trace can pair the two
  // by position. "at" is 1 because the faulty tag opens the caption.
  EXPECT_EQ(
      lines[box - 1],
      (QJsonObject{{"op", "Error"}, {"at", 1}, {"number", 13}, {"description", "Type mismatch"}}));
  // The mark-up's own messages have no platform error behind them, only their place.
  const Finished markup = Render({"-s", "Caption=x<q>x", "--trace"});
  // Checks the raw text so that the two lines are seen to be neighbours. The tag in "x<q>x" is at
  // character 2, after the first x, and the Error line has no "number" or "description".
  EXPECT_TRUE(markup.out.contains("{\"op\":\"Error\",\"at\":2}\n{\"op\":\"MsgBox\","))
      << markup.out.toStdString();
  // And a message no place in the caption caused has no place.
  const Finished picture = Render({"-s", "Caption=x<q>", "-s", "Picture=/no/such.png", "--trace"});
  // The caption before it also fails, at character 2. The error from the picture must not inherit
  // that place, so the expected line has no "at".
  EXPECT_TRUE(picture.out.contains(
      "{\"op\":\"Error\",\"description\":\"File not found: '/no/such.png'\",\"number\":53}"))
      << picture.out.toStdString();
}

// Outputs that cannot be written whole leave nothing under their names; devices and FIFOs are
// refused, never replaced.
TEST_F(RenderTool, OutputFilesAreWholeOrNotWritten) {
  // Opening a FIFO to write normally waits until somebody reads from it, and nobody does here. The
  // tool therefore has to notice what the name stands for and refuse, or the run would hang.
  const QString fifo = MakeFifo("fifo");
  for (const QString option : {"--save", "--out", "--trace"}) {
    SCOPED_TRACE(option.toStdString());
    // --out needs a name with a known picture suffix. With plain "fifo" the run would end as a bad
    // command line, status 2, before the kind of file mattered.
    const QString target = option == "--out" ? MakeFifo("fifo.png") : fifo;
    const Finished run = Render({"-s", "Caption=hi", option + "=" + target});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "scrivet-render: Cannot write '" + target + "': it is not a regular file\n");
    // An output that is written under another name and then moved into place could replace the
    // FIFO without an error, so its survival is checked apart from the status.
    EXPECT_TRUE(IsFifo(target));
  }

  // Past a file size limit: the earlier file stays as it was, and no temporary file remains.
  const QStringList before = Left();
  for (const QString option : {"--save", "--out", "--trace"}) {
    SCOPED_TRACE(option.toStdString());
    const QString target = Path(option == "--out" ? "kept.bmp" : "kept.txt");
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Known content that must still be there afterwards. It is shorter than the limit of 200
    // bytes, which therefore affects just the tool's own output.
    kept.write("earlier");
    kept.close();
    // The caption is long so that the trace and the saved document exceed the 200 bytes allowed.
    // An uncompressed picture of 320 x 240 does so in any case.
    const Finished run = Render(
        {"-s", "Caption=<w=7>A long caption that makes a long trace", option, target}, {{}, 200});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "scrivet-render: Cannot write '" + target + "': File too large\n");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");
    kept.close();
    // A file that was not there is not there after it either (it is written nameless first).
    const QString fresh = Path(option == "--out" ? "fresh.bmp" : "fresh.txt");
    const Finished refused = Render(
        {"-s", "Caption=<w=7>A long caption that makes a long trace", option, fresh}, {{}, 200});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "scrivet-render: Cannot write '" + fresh + "': File too large\n");
    EXPECT_FALSE(QFile::exists(fresh));
  }
  // The two kept files were made by the loop and are expected. Once they are taken out, the folder
  // must list exactly what it did before, the FIFOs included; a leftover temporary file would show
  // up as an extra name.
  QStringList after = Left();
  after.removeAll("kept.bmp");
  after.removeAll("kept.txt");
  EXPECT_EQ(after, before);
}

TEST_F(RenderTool, AReplacedFileKeepsItsPermissionsAndItsLink) {
  const QString file = Path("kept.form"), link = Path("link.form");
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("earlier");
  kept.close();
  ASSERT_TRUE(QFile::link(file, link));
  // The program runs under a umask of 022 (and 077), which would take the group's and others'
  // bits from a file made afresh: the replaced file keeps every bit it had, through the link.
  const mode_t umask_before = ::umask(022);
  // 0666 under umask 022 shows the point: a file made afresh would come out as 0644. 0400 has no
  // write permission at all, so an ordinary user could not open that file for writing, yet
  // replacing it must succeed because that needs permission on the folder only.
  for (const mode_t mode : {0600, 0644, 0666, 0777, 0640, 0400}) {
    for (const mode_t program_umask : {022, 077}) {
      SCOPED_TRACE(QString::asprintf("mode %o under umask %o", mode, program_umask).toStdString());
      ::umask(program_umask);
      // chmod does not apply the umask, so the file starts out with exactly the mode under test.
      // The umask set just before is inherited by the tool as a child process.
      ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
      const Finished run = Render({"-s", "DrawX=45", "--save", link});
      ASSERT_EQ(run.status, 0) << run.err.toStdString();
      // Saving to the link's name must write through to the file it points to. Had the tool put a
      // new file under the link's name, the link would be gone.
      EXPECT_TRUE(QFileInfo(link).isSymLink());
      struct stat info {};
      ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
      // 07777 drops the bits for the type of file and keeps all the permission bits, the set-user,
      // set-group and sticky bits included.
      EXPECT_EQ(info.st_mode & 07777, mode);
    }
  }
  ::umask(umask_before);
  // Loads by the file's own name, which proves that the saves made through the link arrived there.
  EXPECT_EQ(Render({"--load", file, "-g", "DrawX"}).out, "DrawX=45\n");

  // A link to a file not made yet makes it and stays a link; a loop of links is refused.
  ASSERT_TRUE(QFile::link("new.form", Path("ahead.form")));
  // The link holds the bare name "new.form", which counts from the folder the link is in and not
  // from the tool's working folder. The file must therefore appear beside the link.
  ASSERT_EQ(Render({"-s", "DrawX=7", "--save", Path("ahead.form")}).status, 0);
  EXPECT_TRUE(QFileInfo(Path("ahead.form")).isSymLink());
  EXPECT_EQ(Render({"--load", Path("new.form"), "-g", "DrawX"}).out, "DrawX=7\n");
  ASSERT_TRUE(QFile::link(Path("loop-b.form"), Path("loop-a.form")));
  ASSERT_TRUE(QFile::link(Path("loop-a.form"), Path("loop-b.form")));
  // Each of the two links points to the other, so following them never reaches a file. The tool
  // has to stop with the system's reason and leave the link alone.
  const Finished loop = Render({"-s", "DrawX=7", "--save", Path("loop-a.form")});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, "scrivet-render: Cannot write '" + Path("loop-a.form") +
                          "': Too many levels of symbolic links\n");
  EXPECT_TRUE(QFileInfo(Path("loop-a.form")).isSymLink());
}

TEST_F(RenderTool, TheTraceFileAndThePicture) {
  const QString trace = Path("trace.jsonl");
  const QString png = Path("out.png");
  const Finished run = Render({"--set", "Caption=<w=7>Scrivet", "--trace", trace, "--out", png});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // With the trace and the picture both sent to files, nothing is left for standard output.
  EXPECT_EQ(run.out, "");
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The caption has a single style, so its text is printed in one piece and can be looked for
  // whole.
  EXPECT_TRUE(file.readAll().contains("{\"op\":\"Print\",\"text\":\"Scrivet\""));
  ExpectCaptionPicture(QImage(png));
}

TEST_F(RenderTool, RepeatsTheWritesAndReportsTheirTime) {
  const Finished run =
      Render({"--set", "Caption=<r=450>x", "--set", "BorderStyle=7", "--repeat", "3"});
  // The status still reports the refused border. Repeating and timing the writes does not hide
  // that the control failed.
  EXPECT_EQ(run.status, 3);
  const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
  // The untraced repeats answer their message boxes without printing them.
  ASSERT_EQ(lines.size(), 3) << run.err.toStdString();
  EXPECT_EQ(lines[0], "MsgBox[16] Error: Error in Scrivet1.BorderStyle. Aborting...");
  EXPECT_EQ(lines[1], "  cause: Invalid property value (380)");
  // Two --set options repeated three times make the 6 writes. The times differ from run to run, so
  // only their form is checked, with one digit after the point.
  EXPECT_TRUE(QRegularExpression(R"(^repeat: 6 writes, median \d+\.\d us, min \d+\.\d us$)")
                  .match(lines[2])
                  .hasMatch())
      << lines[2].toStdString();
}

QJsonObject JsonLine(const QString& line) {
  // Text that is no JSON object gives an empty object here, and a missing key then reads as 0 or
  // as empty text. Callers rely on this when they expect an "error" of "" from a line that ran.
  return QJsonDocument::fromJson(line.toUtf8()).object();
}

TEST_F(RenderTool, BatchAnswersEveryLineAndGoesOnAfterABadOne) {
  const QString a = Path("a.png"), b = Path("b.webp");
  // Nine lines, of which the third is blank: blank lines get no answer but are counted, so there
  // are eight answers and from the third one on the line numbers are one ahead. The bad lines
  // stand between good ones to show that the batch goes on.
  const QByteArray batch =
      "{\"set\": [[\"Caption\", \"<w=7>One\"], [\"DrawX\", 300]], \"get\": [\"DrawX\", "
      "\"Caption\"], \"out\": \"" +
      a.toUtf8() +
      "\"}\n"
      "{\"get\": [\"DrawX\", \"WrapText\"], \"name\": \"Label7\"}\n"
      "\n"
      "{\"set\": [[\"Caption\", \"<z=abc>x\"]], \"name\": \"Label7\", \"out\": \"" +
      b.toUtf8() +
      "\"}\n"
      "not json\n"
      "{\"set\": [[\"Colour\", 1]]}\n"
      "{\"out\": \"x.tif\"}\n"
      "{\"sets\": []}\n"
      "{\"set\": [[\"BorderStyle\", \"Fixed_Single\"], [\"ForeColor\", \"#FF0000\"]], \"get\": "
      "[\"BorderStyle\", \"ForeColor\"]}\n";
  QFile file(Path("jobs.jsonl"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(batch);
  file.close();
  // In worker processes too: the same answers, in the order of the lines.
  for (const QStringList& args :
       {QStringList{"--batch", file.fileName()}, QStringList{"--batch", "-"},
        QStringList{"--batch", file.fileName(), "--jobs", "3"},
        QStringList{"--jobs", "2", "--batch", "-"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    // The batch is also sent to standard input when --batch names the file, so one call serves
    // both ways of giving it.
    const Finished run = Render(args, {batch, -1});
    EXPECT_EQ(run.status, 2);  // the worst line's
    // In batch mode errors and message boxes belong to the answers on standard output, and
    // standard error stays empty even for bad lines.
    EXPECT_EQ(run.err, "");
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    // Compared as text to fix the order of the keys as well. Within "get" it is the order asked
    // for, DrawX before Caption, which a parsed object would not show.
    EXPECT_EQ(lines[0].toStdString(),
              "{\"line\":1,\"status\":0,\"get\":{\"DrawX\":300,\"Caption\":\"<w=7>One\"},"
              "\"messages\":[]}");
    // Each line has a fresh control: nothing of the first line's writes.
    EXPECT_EQ(lines[1].toStdString(),
              "{\"line\":2,\"status\":0,\"get\":{\"DrawX\":0,\"WrapText\":false},\"messages\":[]}");
    EXPECT_EQ(JsonLine(lines[2]),
              (QJsonObject{{"line", 4},
                           {"status", 3},
                           {"get", QJsonObject{}},
                           {"messages",
                            QJsonArray{QJsonObject{{"text", "Error in Label7.Caption. Aborting..."},
                                                   {"cause", "Type mismatch (13)"},
                                                   {"at", 1}}}}}));
    const auto status_and_error = [&](int i) {
      const QJsonObject line = JsonLine(lines[i]);
      return std::make_tuple(line["line"].toInt(), line["status"].toInt(),
                             line["error"].toString().toStdString());
    };
    EXPECT_EQ(status_and_error(3), std::make_tuple(5, 2, std::string("not JSON: illegal value")));
    EXPECT_EQ(status_and_error(4),
              std::make_tuple(6, 2,
                              std::string("unknown property Colour (Object doesn't support this "
                                          "property or method: Colour)")));
    EXPECT_EQ(status_and_error(5),
              std::make_tuple(7, 2,
                              std::string("\"out\": no image format for 'x.tif' (known: .png, "
                                          ".jpg, .jpeg, .bmp, .webp, .svg, .pdf)")));
    EXPECT_EQ(
        status_and_error(6),
        std::make_tuple(8, 2,
                        std::string("unknown key \"sets\" (known: set, get, out, scale, trim, "
                                    "transparent, format, trace, name)")));
    // "#FF0000" is red, which has its place in the lowest byte and so reads back as 255.
    // "Fixed_Single" reads back as its number, 1.
    EXPECT_EQ(JsonLine(lines[7])["get"].toObject(),
              (QJsonObject{{"BorderStyle", 1}, {"ForeColor", 255}}));
    ExpectCaptionPicture(QImage(a));
    // This picture belongs to the line whose caption was rejected with status 3. The control ran
    // even so, and its picture is written.
    EXPECT_EQ(QImageReader(b).format(), "webp");
  }
}

// The batch exits with its worst line's status, whatever the order: 1 before 2 before 3 before 0.
TEST_F(RenderTool, BatchExitsWithItsWorstLinesStatus) {
  // One line for each status, made to end in that status whatever stands around it. Status 1 comes
  // from a picture in a folder that does not exist.
  const std::map<int, QByteArray> line_of_status = {
      {0, "{\"get\": [\"DrawX\"]}\n"},
      {3, "{\"set\": [[\"Caption\", \"<z=abc>x\"]]}\n"},
      {2, "not json\n"},
      {1, "{\"out\": \"" + Path("no/such/folder/x.png").toUtf8() + "\"}\n"},
  };
  // Covers each status alone, each pair of different statuses in both orders apart from 2 before
  // 0, and two longer mixes. The empty batch is valid too: it gives no answers and status 0.
  const struct {
    std::vector<int> lines;
    int exit;
  } cases[] = {
      {{}, 0},     {{0}, 0},    {{0, 0}, 0},          {{3}, 3},          {{0, 3}, 3},
      {{3, 0}, 3}, {{2}, 2},    {{3, 2}, 2},          {{2, 3}, 2},       {{0, 2}, 2},
      {{1}, 1},    {{2, 1}, 1}, {{1, 2}, 1},          {{3, 1}, 1},       {{1, 3}, 1},
      {{0, 1}, 1}, {{1, 0}, 1}, {{0, 3, 2, 1, 0}, 1}, {{2, 3, 0, 3}, 2},
  };
  for (const auto& c : cases) {
    QByteArray batch;
    QString shown;
    for (const int status : c.lines) {
      batch += line_of_status.at(status);
      shown += QString::number(status);
    }
    SCOPED_TRACE("line statuses " + shown.toStdString());
    const Finished run = Render({"--batch", "-"}, {batch, -1});
    EXPECT_EQ(run.status, c.exit) << run.out.toStdString();
    const QStringList results = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(results.size(), qsizetype(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // A line's own status must stay what it is alone, untouched by the lines before it. The
      // worst one is worked out only for the exit status.
      EXPECT_EQ(JsonLine(results[qsizetype(i)])["status"].toInt(), c.lines[i]) << i;
    }
  }
}

// Every line the batch must refuse gets status 2 and says why; the lines after it still run.
TEST_F(RenderTool, BatchRefusesEveryBadLineAndGoesOn) {
  // The lines are wrong in form or type, or carry a value just out of range, such as a scale of
  // 0.2499 or 8.001 where 0.25 to 8 is allowed. Each message names the key or property at fault.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {"{\"set\": 1}", "\"set\" is not a list of [PROPERTY, VALUE] pairs"},
      {"{\"set\": [\"Caption\"]}", "\"set\" is not a list of [PROPERTY, VALUE] pairs"},
      {"{\"set\": [[\"Caption\"]]}", "\"set\" is not a list of [PROPERTY, VALUE] pairs"},
      {"{\"set\": [[\"Caption\", \"a\", \"b\"]]}",
       "\"set\" is not a list of [PROPERTY, VALUE] pairs"},
      {"{\"set\": [[7, \"a\"]]}", "\"set\" is not a list of [PROPERTY, VALUE] pairs"},
      {"{\"set\": [[\"Caption\", null]]}",
       "the value of Caption is not text, a number or true/false"},
      {"{\"set\": [[\"Caption\", [\"a\"]]]}",
       "the value of Caption is not text, a number or true/false"},
      {"{\"set\": [[\"DrawX\", 2147483648]]}",
       "set DrawX: Overflow: 2147483648 is out of the Long range for DrawX"},
      {"{\"get\": \"Caption\"}", "\"get\" is not a list of property names"},
      {"{\"get\": [1]}", "\"get\" is not a list of property names"},
      {"{\"get\": [\"Colour\"]}",
       "unknown property Colour (Object doesn't support this property or method: Colour)"},
      {"{\"out\": 1}", "\"out\" is not a file name"},
      // Standard output carries the answers: no picture may go there.
      {"{\"out\": \"-\"}",
       "\"out\": no image format for '-' (known: .png, .jpg, .jpeg, .bmp, .webp, .svg, .pdf)"},
      {"{\"scale\": \"2\"}", "\"scale\" is not a number"},
      {"{\"scale\": 0.2499}", "\"scale\": a number from 0.25 to 8, not 0.2499"},
      {"{\"scale\": 8.001}", "\"scale\": a number from 0.25 to 8, not 8.001"},
      {"{\"name\": 7}", "\"name\" is not text"},
  };
  QByteArray batch;
  // Follows each bad line with a good one. For case i, counted from 0, the refusal is result 2 * i
  // and the good answer result 2 * i + 1.
  for (const auto& c : cases) batch += QByteArray(c.line) + "\n{\"get\": [\"DrawX\"]}\n";
  const Finished run = Render({"--batch", "-"}, {batch, -1});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "");
  const QStringList results = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(results.size(), qsizetype(2 * std::size(cases))) << run.out.toStdString();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].line);
    const QJsonObject refused = JsonLine(results[qsizetype(2 * i)]);
    EXPECT_EQ(refused["line"].toInt(), int(2 * i + 1));
    EXPECT_EQ(refused["status"].toInt(), 2);
    EXPECT_EQ(refused["error"].toString().toStdString(), cases[i].error);
    EXPECT_EQ(JsonLine(results[qsizetype(2 * i + 1)])["status"].toInt(), 0);
  }
  EXPECT_EQ(Left(), QStringList{"registry.json.lock"});  // nothing, not even a file named "-"
}

TEST_F(RenderTool, BatchRefusesALineLongerThanItsLimitAndGoesOn) {
  // A stream without line ends must not grow the process: the line is refused, read past, and
  // the next one still runs. A line of 16 MB exactly, its line end not counted, is taken.
  constexpr qsizetype kLimit = 16 * 1024 * 1024;
  // The closing brace is left off on purpose, so that padded() can put its blanks inside the
  // object, where JSON allows them.
  const QByteArray job = "{\"get\": [\"DrawY\"]";
  // Makes a job of exactly the wanted size. The job's text has 17 characters, so at the limit
  // 16777216 - 17 - 1 = 16777198 blanks are put in, and the brace fills the last place.
  const auto padded = [&](qsizetype size) {
    return job + QByteArray(size - job.size() - 1, ' ') + "}";
  };
  // The first line just fits, the next two are one byte too long, and the last is an ordinary one.
  // The third ends in CR LF, so reading past an overlong line is tried with both kinds of line
  // end.
  const QByteArray batch = padded(kLimit) + "\n" + padded(kLimit + 1) + "\n" + padded(kLimit + 1) +
                           "\r\n{\"get\": [\"DrawX\"]}\n";
  // Worker processes are handed the lines as one process reads them.
  for (const QStringList& args :
       {QStringList{"--batch", "-"}, QStringList{"--batch", "-", "--jobs", "2"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Finished run = Render(args, {batch, -1});
    EXPECT_EQ(run.status, 2);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The message shows only the first 300 characters, as the output could be very long if the
    // tool went wrong here.
    ASSERT_EQ(lines.size(), 4) << run.out.left(300).toStdString();
    EXPECT_EQ(lines[0].toStdString(),
              "{\"line\":1,\"status\":0,\"get\":{\"DrawY\":0},\"messages\":[]}");
    // The refusals keep their place and number among the answers, and have the same keys as other
    // answers with empty values, plus the error.
    for (const int i : {1, 2}) {
      EXPECT_EQ(lines[i].toStdString(),
                "{\"line\":" + std::to_string(i + 1) +
                    ",\"status\":2,\"get\":{},\"messages\":[],\"error\":\"the line is longer "
                    "than 16 MB\"}");
    }
    EXPECT_EQ(lines[3].toStdString(),
              "{\"line\":4,\"status\":0,\"get\":{\"DrawX\":0},\"messages\":[]}");
  }
}

// Qt's parser keeps the last of a key given twice: such a line is refused, however the second
// is spelt, and only the line's own keys count (text that looks like one inside a value, or a
// property written twice in "set", is no repeat).
TEST_F(RenderTool, BatchRefusesALineThatGivesAKeyTwice) {
  const struct {
    QByteArray line;
    const char* error;  // empty for a line that runs
  } cases[] = {
      {R"({"out": "a.png", "out": "b.png"})", "the key \"out\" is given twice"},
      {R"({"get": ["DrawX"], "name": "A", "\u0067et": []})", "the key \"get\" is given twice"},
      {R"( { "set" : [ ] , "scale" : 2 , "set" : [ ] } )", "the key \"set\" is given twice"},
      {R"({"set": [["Caption", "x\", \"get\": ["], ["Caption", "y"]], "get": ["Caption"]})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    const Finished run = Render({"--batch", "-"}, {c.line + "\n", -1});
    const QJsonObject line = JsonLine(run.out.trimmed());
    // An empty error text marks a line that should run: its first character is then the
    // terminating zero, and the expected status is 0 instead of 2.
    EXPECT_EQ(line["status"].toInt(), *c.error ? 2 : 0) << run.out.toStdString();
    EXPECT_EQ(line["error"].toString().toStdString(), c.error);
  }
  // The line giving "out" twice must be refused before any work is done, so neither of the two
  // pictures it names may exist.
  EXPECT_TRUE(Left().filter(".png").isEmpty());
}

// Many lines in four workers: the same standard output and the same picture and trace files,
// byte for byte, as one process gives; lines that write the same file (named two ways) leave it
// as the last of them does.
TEST_F(RenderTool, BatchInWorkersGivesWhatOneProcessGives) {
  QByteArray batch;
  for (int i = 0; i < 60; ++i) {
    // Each tenth line, starting with i = 9, writes the same shared.png; the others have a picture
    // each. In workers these lines could finish in any order, but the last one in the batch has to
    // win.
    const QString picture = i % 10 == 9 ? Path("shared.png") : Path(QString("p%1.png").arg(i));
    const QString named = i % 20 == 19 ? registry_.folder() + "/./" + "shared.png" : picture;
    const QString trace = i % 15 == 14 ? ", \"trace\": \"" + Path("shared.trace") + "\"" : "";
    // The turn and the size differ from line to line, so a picture delivered to the wrong line
    // would be noticed. The path and the trace part are filled in by one arg() call, which keeps a
    // percent sign in the path from being taken for a place to fill.
    batch += QString(
                 "{\"set\": [[\"Caption\", \"<r=%1><z=%2>Line %3\"]], \"get\": [\"Caption\"], "
                 "\"out\": \"%4\"%5}\n")
                 .arg(i * 130)
                 .arg(8 + i % 20)
                 .arg(i)
                 .arg(named, trace)
                 .toUtf8();
    // Adds a blank line, which moves the line numbers on, and a line with an invalid weight, which
    // gives the batch its status of 3.
    if (i % 7 == 0) batch += "\n{\"set\": [[\"Caption\", \"<w=10>bad\"]]}\n";
  }
  // Collects the pictures and traces by name and deletes them as it goes. The second run thus
  // starts without them, and a file it fails to write cannot be mistaken for its own.
  const auto pictures = [&] {
    std::map<QString, QByteArray> files;
    for (const QString& name : Left().filter(QRegularExpression("\\.(png|trace)$"))) {
      QFile file(Path(name));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      QByteArray bytes = file.readAll();
      file.remove();
      if (name.endsWith(".trace")) {
        // A font's handle counts the fonts its process made before, in earlier lines too: the
        // handles are numbered afresh in the order they appear.
        const QString text = QString::fromUtf8(bytes);
        static const QRegularExpression handle("\"font\":(\\d+)");
        std::map<QString, int> numbers;
        QString renumbered;
        qsizetype from = 0;
        for (const QRegularExpressionMatch& m : handle.globalMatch(text)) {
          // emplace adds a handle only when it is new and otherwise returns the entry it already
          // has. Handles 7, 7, 9 thus become 0, 0, 1, and two traces agree when they use their
          // fonts in the same pattern.
          const int order = numbers.emplace(m.captured(1), int(numbers.size())).first->second;
          // Copies the text since the last match unchanged and puts "#" and the new number in
          // place of the whole "font" entry. What follows the last match is added after the loop.
          renumbered += text.mid(from, m.capturedStart(1) - from) + "#" + QString::number(order);
          from = m.capturedEnd(1);
        }
        bytes = (renumbered + text.mid(from)).toUtf8();
      }
      files[name] = bytes;
    }
    return files;
  };
  const Finished one = Render({"--batch", "-"}, {batch, -1});
  const auto one_pictures = pictures();
  // 54 lines have a picture of their own, and the shared picture and the shared trace make it 56.
  // This also makes sure that the comparison below is not between two empty sets.
  ASSERT_EQ(one_pictures.size(), 56u);
  const Finished four = Render({"--batch", "-", "--jobs", "4"}, {batch, -1});
  EXPECT_EQ(four.status, one.status);
  EXPECT_EQ(one.status, 3);
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(four.err, one.err);
  // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing the bytes of all the pictures.
  EXPECT_TRUE(pictures() == one_pictures);
}

// A worker killed in the middle of a batch: every line is still answered once, in order, those
// it held with status 1 and how it ended, and the other workers answer the rest.
TEST_F(RenderTool, BatchOutlivesAWorkerThatIsKilled) {
  // Uses QProcess directly because the test has to act while the tool is running: write some
  // lines, kill a worker, then write more.
  QProcess process;
  process.setProcessEnvironment(component_test::ToolEnvironment(registry_.path()));
  process.start(SCRIVET_RENDER, {"--batch", "-", "--jobs", "2"});
  ASSERT_TRUE(process.waitForStarted());
  const QByteArray line = "{\"set\": [[\"Caption\", \"<r=450>x\"]], \"get\": [\"DrawX\"]}\n";
  for (int i = 0; i < 10; ++i) process.write(line);
  // Waits for the first answer, or stops if the tool has ended. waitForReadyRead also sends the
  // lines still buffered, which matters because no event loop is running here to do so.
  while (process.state() == QProcess::Running && process.bytesAvailable() == 0) {
    process.waitForReadyRead(1000);
  }
  // Both workers are started once each has had a line.
  QFile children(QString("/proc/%1/task/%1/children").arg(process.processId()));
  // Linux lists the child processes of a thread in this file, separated by blanks and with one at
  // the end, hence the trimming before the split.
  ASSERT_TRUE(children.open(QIODevice::ReadOnly));
  const QList<QByteArray> pids = children.readAll().trimmed().split(' ');
  ASSERT_EQ(pids.size(), 2);
  ASSERT_EQ(::kill(pids[0].toInt(), SIGKILL), 0);
  // These are sent after the kill, so the tool has to hand them out with one of its workers gone.
  // With the first ten they make the 40 answers expected.
  for (int i = 0; i < 30; ++i) process.write(line);
  // Ends the tool's standard input, which is how it learns that the batch is over. Without this it
  // would go on waiting for lines.
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(60000));
  const QStringList answers =
      QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(answers.size(), 40);
  // How many lines are lost depends on what the worker held when it was killed, which may be
  // nothing. The test therefore counts them instead of expecting a number.
  int lost = 0;
  for (int i = 0; i < 40; ++i) {
    const QJsonObject answer = JsonLine(answers[i]);
    EXPECT_EQ(answer["line"].toInt(), i + 1);
    if (answer["status"].toInt() == 0) continue;
    ++lost;
    EXPECT_EQ(answer["status"].toInt(), 1);
    EXPECT_EQ(answer["error"].toString(),
              "the worker process answering this line ended unasked, by signal 9 (Killed)");
  }
  EXPECT_LE(lost, 4);  // at most what one worker holds at a time
  // A lost line has status 1, which is the worst there is and so decides the exit status. If none
  // was lost, all the lines succeeded and it is 0.
  EXPECT_EQ(process.exitCode(), lost > 0 ? 1 : 0);
}

TEST_F(RenderTool, BatchThatCannotBeReadIsAFailure) {
  const QString fifo = MakeFifo("jobs");
  // Nobody writes to the FIFO, so opening it to read in the usual way would wait without end. The
  // tool has to look at the kind of file first and give its reason.
  const Finished run = Render({"--batch", fifo});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "scrivet-render: Cannot read '" + fifo + "': it is a FIFO, not a regular file\n");
}

}  // namespace
