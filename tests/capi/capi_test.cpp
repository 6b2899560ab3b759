// The C API from a host's side: every call with bad arguments, the statuses and messages of the
// control, the value forms, the pictures and pixels, forms, threads and a missing registration.
// The platform is started by the library itself, as it is for a C program.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "scrivet/scrivet.h"

namespace {

// The pictures test paints this one caption in seven format spellings, then checks that painting
// it left no message.
constexpr char kDemo[] = "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!";

// Copies the library's text at once, so a string kept from here stays as it was when later calls
// replace or clear the error. It must run on the thread that made the failing call, since errors
// are kept per thread.
std::string LastError() {
  return scrivet_last_error();
}

// A control made by the library, released at the end of the test.
class Control {
 public:
  // GoogleTest's fatal assertions cannot be used in a constructor, so a failure is recorded
  // without stopping the test. `control_` then may stay NULL, and the calls that follow report
  // "control is NULL" as well.
  explicit Control(const char* name = nullptr) {
    const int status = scrivet_new(nullptr, name, &control_);
    if (status != SCRIVET_OK) ADD_FAILURE() << "scrivet_new: " << status << " " << LastError();
  }
  // Must run on the thread that made the control, because a delete from another thread does
  // nothing. A NULL handle is accepted.
  ~Control() { scrivet_delete(control_); }
  // A copy would hold the same handle, and the second destructor would release it again.
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  scrivet_control* get() const { return control_; }

  // The value belongs to the caller, so it is copied and given back with scrivet_free. The text is
  // built from the returned length rather than up to the first zero byte. A non-fatal check is
  // used because fatal ones need a function that returns void.
  std::string Get(const char* property) const {
    char* value = nullptr;
    size_t length = 0;
    EXPECT_EQ(scrivet_get(control_, property, &value, &length), SCRIVET_OK) << LastError();
    std::string text(value ? value : "", length);
    scrivet_free(value);
    return text;
  }
  // Reading empties the control's list: a second call straight after gives "[]". A test must
  // therefore compare the result of one call, not call again to look at the same messages.
  std::string Messages() const {
    char* json = nullptr;
    EXPECT_EQ(scrivet_messages(control_, &json), SCRIVET_OK) << LastError();
    std::string text(json ? json : "");
    scrivet_free(json);
    return text;
  }
  // Encodes untrimmed on an opaque ground. The size must come from the call, since image bytes
  // contain zeros that would cut a plain C string short. A NULL format is passed on and means png.
  std::string Encode(const char* format, double scale = 1) const {
    unsigned char* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(scrivet_encode(control_, format, scale, SCRIVET_NO_TRIM, 0, &data, &size), SCRIVET_OK)
        << LastError();
    std::string bytes(reinterpret_cast<char*>(data), size);
    scrivet_free(data);
    return bytes;
  }

 private:
  scrivet_control* control_ = nullptr;
};

// A fresh folder of the test's own beside the registry.
std::filesystem::path TempDir() {
  // The folder lies inside the one main() made, so main() removes it at the end. With the registry
  // at <folder>/registry.json, the round-trip test gets <folder>/FormsAndImageFilesRoundTrip. The
  // variable has to be set before this runs.
  std::filesystem::path dir = std::filesystem::path(std::getenv("SCRIVET_REGISTRY")).parent_path() /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Removing a folder that is not there is no error, so the first run passes here too, and a
  // repeated run starts without the files of the one before.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// One row of the table of failing calls. The call is a std::function because many rows capture the
// test's locals. Status 2 marks an argument that is refused, and 1 a well-formed request that
// could not be carried out, such as a missing file, an unregistered identifier or nothing to trim.
struct BadCall {
  const char* what;
  std::function<int(scrivet_control*)> call;
  int status;
  const char* says;  // a part of the last error
};

// Runs the rows in order against one control whose caption stays empty throughout, which the
// "nothing to trim" rows depend on. After the loop it checks that the failures left the output
// places cleared and the control unchanged.
TEST(CApi, EveryBadArgumentGivesItsStatusAndReason) {
  const Control control;
  const std::string folder = TempDir().string();
  // Address 1 is never read. It only differs from NULL, so finding NULL afterwards proves that a
  // call wrote to the variable.
  unsigned char* data = reinterpret_cast<unsigned char*>(1);  // set to NULL by a failed call
  size_t size = 7;
  char* text = reinterpret_cast<char*>(1);
  int width = 7, height = 7, stride = 7;
  const BadCall calls[] = {
      {"set on NULL", [](scrivet_control*) { return scrivet_set(nullptr, "Caption", "x"); }, 2,
       "control is NULL"},
      {"set a NULL name", [](scrivet_control* c) { return scrivet_set(c, nullptr, "x"); }, 2,
       "property name is NULL"},
      {"set a NULL value", [](scrivet_control* c) { return scrivet_set(c, "Caption", nullptr); }, 2,
       "value is NULL"},
      {"an unknown property", [](scrivet_control* c) { return scrivet_set(c, "Colour", "1"); }, 2,
       "unknown property Colour"},
      {"a value the property does not take",
       [](scrivet_control* c) { return scrivet_set(c, "Rotate", "abc"); }, 2, "Rotate=abc"},
      {"a number out of its range",
       [](scrivet_control* c) { return scrivet_set(c, "Rotate", "40000"); }, 2, "Rotate=40000"},
      {"an enumeration's unknown name",
       [](scrivet_control* c) { return scrivet_set(c, "BorderStyle", "Double"); }, 2,
       "it takes None (0) or Fixed_Single (1)"},
      {"a value that is not UTF-8",
       [](scrivet_control* c) { return scrivet_set(c, "Caption", "caf\xE9"); }, 2,
       "value is not valid UTF-8"},
      {"a name that is not UTF-8",
       [](scrivet_control* c) { return scrivet_set(c, "Capti\xC3", "x"); }, 2,
       "property name is not valid UTF-8"},
      {"get on NULL",
       [&](scrivet_control*) { return scrivet_get(nullptr, "Caption", &text, nullptr); }, 2,
       "control is NULL"},
      {"get into NULL",
       [](scrivet_control* c) { return scrivet_get(c, "Caption", nullptr, nullptr); }, 2,
       "place for the value is NULL"},
      {"get an unknown property",
       [&](scrivet_control* c) { return scrivet_get(c, "Nothing", &text, nullptr); }, 2,
       "unknown property Nothing"},
      {"encode into NULL",
       [&](scrivet_control* c) {
         // The place for the size is valid here, so the missing place for the bytes is the one
         // thing to refuse.
         return scrivet_encode(c, "png", 1, SCRIVET_NO_TRIM, 0, nullptr, &size);
       },
       2, "place for the bytes"},
      {"encode in an unknown format",
       [&](scrivet_control* c) {
         return scrivet_encode(c, "gif", 1, SCRIVET_NO_TRIM, 0, &data, &size);
       },
       2, "no image format is named 'gif'"},
      {"encode at scale 0",
       [&](scrivet_control* c) {
         return scrivet_encode(c, "png", 0, SCRIVET_NO_TRIM, 0, &data, &size);
       },
       2, "scale is a number from 0.25 to 8"},
      {"encode at a scale past 8",
       [&](scrivet_control* c) {
         return scrivet_encode(c, "png", 8.5, SCRIVET_NO_TRIM, 0, &data, &size);
       },
       2, "scale"},
      {"encode at a NaN scale",
       [&](scrivet_control* c) {
         // NaN compares false with both limits, so a check that only asks whether the scale is
         // below 0.25 or above 8 would let it through.
         return scrivet_encode(c, "png", std::nan(""), SCRIVET_NO_TRIM, 0, &data, &size);
       },
       2, "scale"},
      {"a trim margin below none",
       [&](scrivet_control* c) { return scrivet_encode(c, "png", 1, -2, 0, &data, &size); }, 2,
       "trim margin is at least 0"},
      {"pixels into NULL",
       [&](scrivet_control* c) {
         return scrivet_pixels(c, 1, SCRIVET_NO_TRIM, 0, nullptr, &width, &height, &stride);
       },
       2, "place for the pixels"},
      {"pixels at scale 9",
       [&](scrivet_control* c) {
         return scrivet_pixels(c, 9, SCRIVET_NO_TRIM, 0, &data, &width, &height, &stride);
       },
       2, "scale"},
      {"a transparent JPEG",
       [&](scrivet_control* c) {
         // The last argument but two asks for a transparent ground, which JPEG cannot store
         // because it has no alpha channel.
         return scrivet_encode(c, "jpg", 1, SCRIVET_NO_TRIM, 1, &data, &size);
       },
       2, "a jpg picture cannot be transparent"},
      {"trimmed to a caption that painted nothing",
       [&](scrivet_control* c) { return scrivet_encode(c, "png", 1, 0, 0, &data, &size); }, 1,
       "nothing to trim"},
      {"pixels trimmed to nothing",
       [&](scrivet_control* c) {
         // A margin of 3 does not help: with nothing painted there is no area to put the margin
         // around. The arguments are valid, hence status 1 and not 2.
         return scrivet_pixels(c, 1, 3, 0, &data, &width, &height, &stride);
       },
       1, "nothing to trim"},
      {"messages into NULL", [](scrivet_control* c) { return scrivet_messages(c, nullptr); }, 2,
       "place for the messages is NULL"},
      {"messages of NULL", [&](scrivet_control*) { return scrivet_messages(nullptr, &text); }, 2,
       "control is NULL"},
      {"load a missing form",
       [&](scrivet_control* c) { return scrivet_load_form(c, (folder + "/none.form").c_str()); }, 1,
       "none.form"},
      {"load a folder", [&](scrivet_control* c) { return scrivet_load_form(c, folder.c_str()); }, 1,
       folder.c_str()},
      {"load a NULL path", [](scrivet_control* c) { return scrivet_load_form(c, nullptr); }, 2,
       "path is NULL"},
      {"save into a missing folder",
       [&](scrivet_control* c) { return scrivet_save_form(c, (folder + "/no/x.form").c_str()); }, 1,
       "x.form"},
      {"write under an unknown suffix",
       [&](scrivet_control* c) {
         // With a NULL format the suffix has to decide, and gif is not a format the library
         // writes.
         return scrivet_write_image(c, (folder + "/x.gif").c_str(), nullptr, 1, SCRIVET_NO_TRIM, 0);
       },
       2, "no image format has that suffix"},
      {"write under a suffix that names another format",
       [&](scrivet_control* c) {
         // A format given by name must agree with a suffix that is known. A path without a suffix
         // simply takes the named format, as the round-trip test does with "b".
         return scrivet_write_image(c, (folder + "/x.png").c_str(), "webp", 1, SCRIVET_NO_TRIM, 0);
       },
       2, "its suffix names png, not webp"},
      {"write to a file named -",
       [](scrivet_control* c) {
         return scrivet_write_image(c, "-", nullptr, 1, SCRIVET_NO_TRIM, 0);
       },
       2, "'-' names a file here"},
      {"write over a folder",
       [&](scrivet_control* c) {
         // Naming png settles the format, so the call gets as far as opening the path and fails
         // there with status 1.
         return scrivet_write_image(c, folder.c_str(), "png", 1, SCRIVET_NO_TRIM, 0);
       },
       1, folder.c_str()},
      {"a new control into NULL",
       [](scrivet_control*) { return scrivet_new(nullptr, nullptr, nullptr); }, 2,
       "place for the new control is NULL"},
      {"a name that is not UTF-8",
       [](scrivet_control*) {
         // The handle starts as a non-NULL marker. If the call leaves it in place the row returns
         // -1, which matches no expected status and so fails the row.
         scrivet_control* made = reinterpret_cast<scrivet_control*>(1);
         const int status = scrivet_new(nullptr, "Label\xFF", &made);
         return made == nullptr ? status : -1;
       },
       2, "name is not valid UTF-8"},
      {"an identifier nobody registered",
       [](scrivet_control*) {
         // The identifier is well formed, so the call reaches the registry lookup and fails with
         // status 1 instead of being refused as an argument.
         scrivet_control* made = reinterpret_cast<scrivet_control*>(1);
         const int status = scrivet_new("Nobody.Control", nullptr, &made);
         return made == nullptr ? status : -1;
       },
       1, "Nobody.Control is not registered"},
  };
  // The error is read straight after the call, before another call can replace it, and only has to
  // contain the expected part. The trace names the row, as the failing line is the same for the
  // whole table.
  for (const BadCall& bad : calls) {
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(bad.call(control.get()), bad.status);
    EXPECT_NE(LastError().find(bad.says), std::string::npos) << LastError();
  }
  // What a failed call hands back is NULL or nothing, never a stale pointer.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(width, 0);
  // None of it reached the control or left a message, and a good call clears the last error.
  EXPECT_EQ(control.Get("Caption"), "");
  // Neither "abc" nor "40000" was stored, so Rotate still has its starting value.
  EXPECT_EQ(control.Get("Rotate"), "0");
  EXPECT_EQ(control.Messages(), "[]");
  // This check has to follow the successful reads above, since it is they that clear the error
  // left by the last row.
  EXPECT_EQ(LastError(), "");
  // Like free(), both accept NULL and do nothing. There is no status to compare, so the check is
  // that the program goes on.
  scrivet_delete(nullptr);
  scrivet_free(nullptr);
}

// Status 3 differs from a refused argument: the write took place, and the control itself reported
// a fault while handling it. The name Label7 is given because it appears in the reported text.
TEST(CApi, AReportedErrorIsStatus3WithItsMessagesOnce) {
  const Control control("Label7");
  EXPECT_EQ(scrivet_set(control.get(), "Caption", "<z=abc>Title"), SCRIVET_REPORTED_ERROR);
  EXPECT_EQ(LastError(),
            "the control reported: Error in Label7.Caption. Aborting... (Type mismatch, 13) at "
            "character 1");
  // The control ran: the value is kept, and another write reports the pass's error again.
  EXPECT_EQ(control.Get("Caption"), "<z=abc>Title");
  // DrawX itself is fine. The bad caption is still in place, so the pass this write sets off meets
  // the same fault and returns status 3 again.
  EXPECT_EQ(scrivet_set(control.get(), "DrawX", "15"), SCRIVET_REPORTED_ERROR);
  const std::string message =
      R"json({"at":1,"cause":"Type mismatch (13)","text":"Error in Label7.Caption. Aborting..."})json";
  // Two writes have each left one message, so the list holds the same entry twice. Reading it
  // empties it, which the next line confirms.
  EXPECT_EQ(control.Messages(), "[" + message + "," + message + "]");
  EXPECT_EQ(control.Messages(), "[]");
  // Replacing the caption removes the cause, so this write succeeds and adds no message.
  EXPECT_EQ(scrivet_set(control.get(), "Caption", "<w=7>Fine"), SCRIVET_OK);
  EXPECT_EQ(control.Messages(), "[]");
}

// Each row writes one spelling and compares the stored form read back: an enumeration reads as its
// number, a colour as a decimal number, a flag as a word. Property and enumeration names match in
// either case.
TEST(CApi, ValuesTakeTheCommandLinesForms) {
  const Control control;
  struct Row {
    const char* property;
    const char* value;
    const char* reads;
  };
  // A colour with a number sign is red first and has its bytes reversed. The 0x and &H forms are
  // the number itself: 0x0000FF reads 255 and &HFF00& reads 65280.
  const Row rows[] = {
      {"bOrDeRsTyLe", "fixed_single", "1"},
      {"BorderStyle", "0", "0"},
      {"ForeColor", "#FF8000", "33023"},  // red in the low byte: 0x0080FF
      {"BackColor", "0x0000FF", "255"},
      {"BackColor", "&HFF00&", "65280"},
      {"WrapText", "true", "true"},
      {"Rotate", " +450 ", "450"},
      {"DrawX", "-30", "-30"},
      {"Caption", "<w=7>Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "<w=7>Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
      {"Name", "Label3", "Label3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.property) + "=" + row.value);
    EXPECT_EQ(scrivet_set(control.get(), row.property, row.value), SCRIVET_OK) << LastError();
    EXPECT_EQ(control.Get(row.property), row.reads);
  }
  char* value = nullptr;
  size_t length = 0;
  ASSERT_EQ(scrivet_get(control.get(), "Caption", &value, &length), SCRIVET_OK);
  EXPECT_EQ(length, std::strlen(value));
  // The length counts UTF-8 bytes without the closing zero: 5 for the tag, 2 for "Gr", 2 each for
  // the two accented letters, 1 for the space and 3 for the euro sign make 15, though there are 11
  // characters.
  EXPECT_EQ(length, 15u);
  scrivet_free(value);
}

TEST(CApi, PicturesInEveryFormatAndPixelsAtAScale) {
  const Control control;
  ASSERT_EQ(scrivet_set(control.get(), "Caption", kDemo), SCRIVET_OK);
  struct Row {
    const char* format;
    std::string starts;
  };
  // Each format is known by the bytes its files begin with. "JPG" and "jpeg" are two spellings of
  // one format, the first also showing that case does not matter.
  const Row rows[] = {
      {"png", "\x89PNG"}, {"JPG", "\xFF\xD8\xFF"}, {"jpeg", "\xFF\xD8\xFF"}, {"bmp", "BM"},
      {"webp", "RIFF"},   {"svg", "<?xml"},        {"pdf", "%PDF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(control.Encode(row.format).substr(0, row.starts.size()), row.starts);
  }
  // Comparing whole files also requires that encoding the same picture twice gives identical
  // bytes.
  EXPECT_EQ(control.Encode(nullptr), control.Encode("png"));

  EXPECT_EQ(control.Messages(), "[]");
}

TEST(CApi, PixelsAreThePicturesAtAScaleCutToTheCaptionOnATransparentGround) {
  const Control control;
  ASSERT_EQ(scrivet_set(control.get(), "DrawX", "1500"), SCRIVET_OK);
  ASSERT_EQ(scrivet_set(control.get(), "DrawY", "1500"), SCRIVET_OK);
  ASSERT_EQ(scrivet_set(control.get(), "Caption", "<w=7>Cut <i>out"), SCRIVET_OK);
  struct Row {
    double scale;
    int trim;
    int transparent;
  };
  // The order matters: the row at scale 1 with trim 0 records the width that the later row with
  // margin 5 is measured against.
  const Row rows[] = {{1, SCRIVET_NO_TRIM, 0},
                      {2, SCRIVET_NO_TRIM, 0},
                      {0.5, SCRIVET_NO_TRIM, 0},
                      {1, 0, 0},
                      {1, 5, 1},
                      {2, 5, 0}};
  int width_trimmed_at_1 = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.scale << " trim " << row.trim << " transparent " << row.transparent);
    unsigned char* rgba = nullptr;
    int width = 0, height = 0, stride = 0;
    ASSERT_EQ(scrivet_pixels(control.get(), row.scale, row.trim, row.transparent, &rgba, &width,
                             &height, &stride),
              SCRIVET_OK)
        << LastError();
    // Rows are packed without padding at four bytes a pixel, so a width of 320 gives a stride of
    // 1280.
    EXPECT_EQ(stride, width * 4);
    if (row.trim == SCRIVET_NO_TRIM) {
      // The untrimmed surface is 320 by 240 at scale 1, so scale 2 gives 640 by 480 and scale 0.5
      // gives 160 by 120.
      EXPECT_EQ(width, static_cast<int>(320 * row.scale));
      EXPECT_EQ(height, static_cast<int>(240 * row.scale));
    } else if (row.scale == 1 && row.trim == 0) {
      width_trimmed_at_1 = width;
      // The exact width depends on the font, so the check only asks for less than half of the full
      // 320 pixels.
      EXPECT_LT(width, 160);
      EXPECT_LT(height, 40);
    } else if (row.scale == 1) {
      EXPECT_EQ(width, width_trimmed_at_1 + 2 * row.trim);  // the margin on each side
    }
    // A transparent ground shows in the corner, away from the text; an opaque one does not.
    EXPECT_EQ(rgba[3], row.transparent ? 0 : 255);
    // The pixels are the PNG's with the same options, decoded.
    unsigned char* png = nullptr;
    size_t size = 0;
    ASSERT_EQ(
        scrivet_encode(control.get(), "png", row.scale, row.trim, row.transparent, &png, &size),
        SCRIVET_OK);
    // The decoder picks its own pixel layout. Converting to RGBA bytes gives the order the library
    // hands out, and PNG is lossless, so the two can be compared byte for byte.
    const QImage decoded =
        QImage::fromData(png, static_cast<int>(size)).convertToFormat(QImage::Format_RGBA8888);
    scrivet_free(png);
    // Fatal on purpose: with different sizes the comparison below would read past the end of one
    // of the images.
    ASSERT_EQ(decoded.size(), QSize(width, height));
    bool same = true;
    // Rows are compared one at a time because the two images need not share a stride. The loop
    // stops at the first difference, so a mismatch is reported once and not for each row.
    for (int y = 0; y < height && same; ++y) {
      same = std::memcmp(decoded.constScanLine(y), rgba + static_cast<std::ptrdiff_t>(y) * stride,
                         static_cast<std::size_t>(width) * 4) == 0;
    }
    EXPECT_TRUE(same);
    scrivet_free(rgba);
  }
}

TEST(CApi, FormsAndImageFilesRoundTrip) {
  const std::filesystem::path dir = TempDir();
  const std::string form = (dir / "saved.form").string();
  {
    // This control is released at the end of the block, before the next one is made, so the values
    // read later can come only from the saved file.
    const Control control("Label7");
    ASSERT_EQ(scrivet_set(control.get(), "Caption", "<w=7>Kept"), SCRIVET_OK);
    ASSERT_EQ(scrivet_set(control.get(), "Rotate", "450"), SCRIVET_OK);
    ASSERT_EQ(scrivet_set(control.get(), "ForeColor", "#FF0000"), SCRIVET_OK);
    ASSERT_EQ(scrivet_save_form(control.get(), form.c_str()), SCRIVET_OK) << LastError();
    // With no format given, the suffix decides, in capitals too. Scale 2 doubles the 320 pixel
    // width, which gives the 640 checked below.
    ASSERT_EQ(scrivet_write_image(control.get(), (dir / "a.WEBP").string().c_str(), nullptr, 2,
                                  SCRIVET_NO_TRIM, 0),
              SCRIVET_OK)
        << LastError();
    ASSERT_EQ(scrivet_write_image(control.get(), (dir / "b").string().c_str(), "png", 1,
                                  SCRIVET_NO_TRIM, 0),
              SCRIVET_OK)
        << LastError();
    EXPECT_EQ(QImage(QString::fromStdString((dir / "a.WEBP").string())).width(), 640);
  }
  // Loading looks for a control by Name, so this one must be called Label7 like the one that was
  // saved.
  const Control restored("Label7");
  ASSERT_EQ(scrivet_load_form(restored.get(), form.c_str()), SCRIVET_OK) << LastError();
  EXPECT_EQ(restored.Get("Caption"), "<w=7>Kept");
  EXPECT_EQ(restored.Get("Rotate"), "450");
  // #FF0000 is pure red, which is kept in the low byte and so reads 255.
  EXPECT_EQ(restored.Get("ForeColor"), "255");
  // A form without a control of that Name is refused, and the control keeps what it had.
  const Control other("Other");
  EXPECT_EQ(scrivet_load_form(other.get(), form.c_str()), SCRIVET_FAILED);
  EXPECT_NE(LastError(), "");
}

TEST(CApi, CallsFromAnotherThreadAreRefused) {
  const Control control;
  ASSERT_EQ(scrivet_set(control.get(), "Caption", "<w=7>Mine"), SCRIVET_OK);
  // No call returns -1, so a value left unset cannot pass for a status.
  int set = -1, made = -1, messages = -1;
  std::string said;
  scrivet_control* other = nullptr;
  // The thread is joined at once, so its results can be read below without a lock and the two
  // threads never use the control at the same time.
  std::thread([&] {
    set = scrivet_set(control.get(), "Caption", "<w=7>Theirs");
    // Has to be read inside the thread, because the first thread would see its own error text
    // instead.
    said = LastError();
    made = scrivet_new(nullptr, nullptr, &other);
    char* json = nullptr;
    messages = scrivet_messages(control.get(), &json);
    scrivet_delete(control.get());  // does nothing from here
  }).join();
  EXPECT_EQ(set, SCRIVET_FAILED);
  EXPECT_EQ(made, SCRIVET_FAILED);
  EXPECT_EQ(messages, SCRIVET_FAILED);
  EXPECT_EQ(other, nullptr);
  EXPECT_NE(said.find("another thread"), std::string::npos) << said;
  // Each thread has its own last error, and the control is the first thread's still.
  EXPECT_EQ(LastError(), "");
  // The old caption shows both that the other thread's write was refused and that its delete left
  // the control alive.
  EXPECT_EQ(control.Get("Caption"), "<w=7>Mine");
}

TEST(CApi, WithoutARegisteredControlTheErrorSaysHowToRegisterOne) {
  const std::filesystem::path dir = TempDir();
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string kept = std::getenv("SCRIVET_REGISTRY");
  // Points at a file that is never created. TempDir() has to be called before this, as it builds
  // its path from the same variable.
  setenv("SCRIVET_REGISTRY", (dir / "registry.json").c_str(), 1);
  scrivet_control* control = nullptr;
  const int status = scrivet_new(nullptr, nullptr, &control);
  const std::string said = LastError();
  // Put back before the checks, so the tests that follow find the registered control again.
  setenv("SCRIVET_REGISTRY", kept.c_str(), 1);
  EXPECT_EQ(status, SCRIVET_FAILED);
  EXPECT_EQ(control, nullptr);
  // With no identifier given, the library falls back on its default one, and the message names it
  // along with the registry file that was searched.
  EXPECT_NE(said.find("Scrivet_Control_Demo.Scrivet is not registered in " +
                      (dir / "registry.json").string()),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("scrivet-register"), std::string::npos) << said;
}

TEST(CApi, VersionIsTheProjects) {
  // The macro comes from the build, so this fails when the library and the tests were built with
  // different versions.
  EXPECT_STREQ(scrivet_version(), SCRIVET_VERSION);
}

}  // namespace

// The tests' own registry, with the build's control in it, as a C program's user would register
// it; the platform is the library's to start.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Applies only when nothing is set, so a platform chosen by the caller is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
  // characters.
  char folder[] = "/tmp/scrivet-capi-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string registry = std::string(folder) + "/registry.json";
  // Set before the command below runs, which inherits it and so registers into this file and not
  // the user's own registry.
  setenv("SCRIVET_REGISTRY", registry.c_str(), 1);
  // The quotes keep paths with spaces whole when the shell splits the command.
  const std::string registering =
      std::string("'") + SCRIVET_REGISTER + "' '" + SCRIVET_LIBRARY + "' > /dev/null";
  // Without a registered control nearly every test would fail for the same reason, so the program
  // ends here.
  if (std::system(registering.c_str()) != 0) return 1;
  const int failed = RUN_ALL_TESTS();
  // Takes the registry and the folders the tests made beside it. The result was saved first, so
  // the exit status is still that of the tests.
  std::filesystem::remove_all(folder);
  return failed;
}
