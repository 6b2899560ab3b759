// Where a message comes from: every message the caption's mark-up causes names the character of
// its tag's "<", counted in Unicode characters from 1; any other message names none.
#include <string>
#include <utility>
#include <vector>

#include "control_fixture.h"

namespace scrivet::testing {
namespace {

// Each box's text and the place the platform gives a service while it shows the box (0: none).
class PlacedMessages : public host::MessageService {
 public:
  int Show(std::u16string_view prompt, int, std::u16string_view) override {
    const std::optional<host::MessagePlace> place = host::PlaceOfMessage();
    shown.emplace_back(Utf8(prompt), place ? place->at : 0);
    if (place) captions.push_back(place->caption);
    return 1;
  }
  std::vector<std::pair<std::string, std::size_t>> shown;
  std::vector<std::u16string> captions;
};

class MessagePlaceTest : public ControlTest {
 protected:
  MessagePlaceTest() { host::SetMessageService(&placed_messages); }
  PlacedMessages placed_messages;
};

const std::string kReport = "Error in Scrivet1.Caption. Aborting...";

TEST_F(MessagePlaceTest, EveryMarkupMessageNamesItsTag) {
  const std::u16string long_caption = std::u16string(69, u'x') + u"<z=big>";
  const struct {
    const char* name;
    std::u16string caption;
    std::vector<std::pair<std::string, std::size_t>> shown;
  } cases[] = {
      {"FirstTag", u"<z=abc>Title", {{kReport, 1}}},
      {"LaterTag", u"ab<i>c<w=0>d", {{"Invalid weight value in Scrivet1.Caption", 7}}},
      {"MissingCloser", u"ab<cd", {{"Missing '>' in Scrivet1.Caption", 3}}},
      {"EveryUnknownTag",
       u"<q>x<r=1><b>",
       {{"Unknown Tag in Scrivet1.Caption: <Q>", 1}, {"Unknown Tag in Scrivet1.Caption: <B>", 10}}},
      // An escaped "<" is text: the tag is the next one, counted in the caption as written.
      {"AfterAnEscapedOpener", u"a\\<b<q>", {{"Unknown Tag in Scrivet1.Caption: <Q>", 5}}},
      {"AfterAnEscapedBackslash", u"\\\\<q>", {{"Unknown Tag in Scrivet1.Caption: <Q>", 3}}},
      // "é" is one character, and so is an emoji that takes two UTF-16 units.
      {"AfterMultiByteCharacters", u"\u00E9\U0001F600<t=qbcolor(16)>", {{kReport, 3}}},
      {"LongCaption", long_caption, {{kReport, 70}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    placed_messages.shown.clear();
    placed_messages.captions.clear();
    control.LetCaption(c.caption);
    EXPECT_EQ(placed_messages.shown, c.shown);
    for (const std::u16string& caption : placed_messages.captions) EXPECT_EQ(caption, c.caption);
    // The place ends with the pass: nothing the host does next is the caption's.
    EXPECT_EQ(host::CurrentCaptionPlace().position, 0u);
  }
}

TEST_F(MessagePlaceTest, OtherMessagesNameNoPlace) {
  control.LetCaption(u"<i>fine");
  control.LetBorderStyle(7);
  control.LetPicture(u"/no/such/picture.png");
  // A re-render after a caption with a bad tag names the tag again; the property's own report
  // after it names none.
  control.LetCaption(u"x<q>");
  control.LetDrawX(15);
  EXPECT_EQ(placed_messages.shown, (std::vector<std::pair<std::string, std::size_t>>{
                                       {"Error in Scrivet1.BorderStyle. Aborting...", 0},
                                       {"Error in Scrivet1.Picture. Aborting...", 0},
                                       {"Unknown Tag in Scrivet1.Caption: <Q>", 2},
                                       {"Unknown Tag in Scrivet1.Caption: <Q>", 2}}));
}

}  // namespace
}  // namespace scrivet::testing
