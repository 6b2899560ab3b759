// Form1's Load and Timer on the real form runtime with the real control, read back through the
// same late binding the program uses.
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "demo_form.h"
#include "demo_test_env.h"
#include "host/component.h"
#include "host/form.h"
#include "host/form_runtime.h"
#include "host/message_service.h"

namespace {

// The control's message boxes, answered and kept (a box on an offscreen screen would wait).
class Boxes : public host::MessageService {
 public:
  Boxes() : previous_(host::CurrentMessageService()) { host::SetMessageService(this); }
  ~Boxes() override { host::SetMessageService(previous_); }
  int Show(std::u16string_view prompt, int, std::u16string_view) override {
    shown.emplace_back(prompt);
    return 1;
  }
  std::vector<std::u16string> shown;

 private:
  host::MessageService* previous_;
};

std::string Utf8(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

class Form1Test : public ::testing::Test {
 protected:
  std::unique_ptr<host::Form> Open() {
    return demo_test::Application().Open(SCRIVET_DEMO_FORM, form1_);
  }
  std::u16string CaptionOf(host::Form& form) {
    return std::get<std::u16string>(form.Controls(u"Scrivet1").Get(u"Caption"));
  }

  Boxes boxes_;
  demo::Form1 form1_;
};

TEST_F(Form1Test, LoadWorksOutTheThreeTextsOnce) {
  QLocale::setDefault(QLocale::c());
  auto form = Open();
  QLocale::setDefault(QLocale::system());
  EXPECT_EQ(form->Caption(), u"Scrivet ActiveX Control Demo");
  EXPECT_EQ(form1_.SampleY(), u"1680");
  EXPECT_EQ(form1_.CreditY(), u"3000");
  // X is half of what the sample text leaves of the control's 4800 twips; the text is measured
  // in whole pixels of 15 twips, so X is a multiple of 7.5.
  const double x = std::stod(Utf8(form1_.SampleX()));
  const double w = 4800 - 2 * x;
  EXPECT_EQ(std::fmod(w, 15.0), 0.0) << Utf8(form1_.SampleX());
  EXPECT_GT(w, 60 * 15.0);  // "This is a demo!" at 8 points is 60 to 100 pixels wide
  EXPECT_LT(w, 100 * 15.0);
  EXPECT_EQ(Utf8(form1_.SampleX()).find_first_of("e "), std::string::npos);
  EXPECT_TRUE(boxes_.shown.empty());
  // Before the first tick the control shows its default, empty caption.
  EXPECT_EQ(CaptionOf(*form), u"");
  // Its timer turns the sample line every 150 ms.
  const host::FormDesign design = host::ReadFormFile(SCRIVET_DEMO_FORM);
  ASSERT_EQ(design.timers.size(), 1u);
  EXPECT_EQ(design.timers[0].name, u"Timer1");
  EXPECT_EQ(design.timers[0].interval, 150);
  EXPECT_TRUE(design.timers[0].enabled);
}

TEST_F(Form1Test, UnderADecimalCommaTheTextsUseTheComma) {
  std::u16string point_x;
  QLocale::setDefault(QLocale::c());
  {
    demo::Form1 other;
    auto form = demo_test::Application().Open(SCRIVET_DEMO_FORM, other);
    point_x = other.SampleX();
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto form = Open();
  QLocale::setDefault(QLocale::system());
  std::u16string comma_x = point_x;
  for (char16_t& c : comma_x) {
    if (c == u'.') c = u',';
  }
  EXPECT_EQ(form1_.SampleX(), comma_x);
  EXPECT_EQ(form1_.SampleY(), u"1680");
  EXPECT_EQ(form1_.CreditY(), u"3000");
}

TEST_F(Form1Test, TicksTurnTheSampleLineAndResetAfterTheEighteenth) {
  auto form = Open();
  const auto expected = [&](const char16_t* rotation) {
    return u"<t=12><r=900><y=3000>" + std::u16string(demo::kCredit) + u"<r=" + rotation + u"><x=" +
           form1_.SampleX() + u"><y=1680><w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!";
  };
  std::vector<std::u16string> captions;
  for (int tick = 1; tick <= 19; ++tick) {
    form1_.Timer(*form, u"Timer1");
    captions.push_back(CaptionOf(*form));
  }
  EXPECT_EQ(captions[0], expected(u"200"));
  EXPECT_EQ(captions[1], expected(u"400"));
  EXPECT_EQ(captions[17], expected(u"3600"));
  EXPECT_EQ(captions[18], expected(u"200"));
  EXPECT_EQ(form1_.Angle(), 20);
  // No tick assigns the rotation 0, and the control accepted every caption without a report.
  for (const auto& caption : captions) EXPECT_EQ(caption.find(u"<r=0>"), std::u16string::npos);
  EXPECT_TRUE(boxes_.shown.empty()) << Utf8(boxes_.shown.front());
  // The credit line has no mark-up characters of its own.
  EXPECT_EQ(std::u16string_view(demo::kCredit).find_first_of(u"<>"), std::u16string_view::npos);
}

// Under a Turkic locale the caption's "<i>" must stay the italic tag: every tick of the
// eighteen is accepted without a report.
TEST_F(Form1Test, UnderATurkicLocaleEveryTickIsAcceptedWithoutAMessage) {
  for (const char* name : {"tr_TR", "az_AZ"}) {
    QLocale::setDefault(QLocale(name));
    demo::Form1 form1;
    auto form = demo_test::Application().Open(SCRIVET_DEMO_FORM, form1);
    for (int tick = 1; tick <= 18; ++tick) form1.Timer(*form, u"Timer1");
    QLocale::setDefault(QLocale::system());
    EXPECT_NE(CaptionOf(*form).find(u"<i>is</i>"), std::u16string::npos);
    EXPECT_TRUE(boxes_.shown.empty()) << name << ": " << Utf8(boxes_.shown.front());
    boxes_.shown.clear();
  }
}

}  // namespace
