// Late binding on the control created from the registry: members by name and by dispatch
// identifier, arguments converted to the member's type, errors for the caller, and the placed
// control's extender in front of the control's own members.
#include <gtest/gtest.h>

#include <vector>

#include "component_test_env.h"
#include "host/component.h"
#include "host/container.h"
#include "host/message_service.h"
#include "host/registry.h"

namespace {

using component_test::ErrorOf;

// Takes the place of the message service so that what a control reports can be compared as text.
// Each message is kept as its title, a "|" and its prompt, in the order shown.
class RecordedMessages final : public host::MessageService {
 public:
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override {
    shown.emplace_back(std::u16string(title) + u"|" + std::u16string(prompt));
    // A call with other buttons fails the running test without stopping it, so the message is
    // still recorded and the control still gets its answer.
    EXPECT_EQ(buttons, 16);
    return 1;
  }
  std::vector<std::u16string> shown;
};

// Gives each test a freshly placed control from a registry of its own. Tests use control_ to reach
// the control's own members directly, or wrap placed_ in host::LateBound to go through the
// extender.
class LateBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before CreateControl, which finds the class by its programmatic identifier.
    // registry_ is already constructed here, so SCRIVET_REGISTRY points into the temporary folder.
    host::RegisterLibrary(component_test::kLibrary);
    host::SetMessageService(&messages_);
    placed_ = &container_.Place(host::CreateControl(u"Scrivet_Control_Demo.Scrivet"), u"Scrivet1");
    // Both pointers are borrowed from what container_ placed, so they must not be used once it is
    // gone.
    control_ = &placed_->instance()->dispatch();
  }
  // messages_ dies with the fixture, so the service has to let go of its address first.
  void TearDown() override { host::SetMessageService(nullptr); }

  // Members are destroyed in reverse order: container_ goes before messages_, and SCRIVET_REGISTRY
  // is put back last.
  component_test::TempRegistry registry_;
  RecordedMessages messages_;
  host::Container container_;
  host::PlacedControl* placed_ = nullptr;
  host::Dispatch* control_ = nullptr;
};

TEST_F(LateBinding, FindsMembersByNameInAnyCaseAndByIdentifier) {
  const struct {
    std::u16string_view name;
    std::int32_t dispid;
  } members[] = {
      {u"caption", -518},     {u"DRAWX", 0x68030004},    {u"drawy", 0x68030003},
      {u"BackColor", -501},   {u"forecolor", -513},      {u"Rotate", 0x68030002},
      {u"borderstyle", -504}, {u"WrapText", 0x68030001}, {u"PICTURE", 0x68030000},
  };
  for (const auto& member : members) {
    EXPECT_EQ(control_->GetIDOfName(member.name), member.dispid);
  }
  // Written by identifier and read by name, so both routes must lead to the same property.
  control_->Let(-518, std::u16string(u"Hello"));
  EXPECT_EQ(std::get<std::u16string>(control_->Get(u"CAPTION")), u"Hello");
}

// Each argument is converted to the member's type as the type library gives it.
TEST_F(LateBinding, ConvertsArgumentsToTheMembersType) {
  const struct {
    std::u16string_view member;
    host::Variant value;
    // The comparison covers the type held as well as the value: DrawY given a 16-bit 12 must come
    // back as a 32-bit 12.
    host::Variant read_back;
  } cases[] = {
      {u"DrawX", std::u16string(u"300"), std::int32_t{300}},
      {u"DrawX", std::u16string(u" -45 "), std::int32_t{-45}},
      {u"DrawX", 2.5, std::int32_t{2}},  // half to even
      {u"DrawY", std::int16_t{12}, std::int32_t{12}},
      {u"Rotate", std::u16string(u"900"), std::int16_t{900}},
      {u"Rotate", std::int32_t{-3600}, std::int16_t{-3600}},
      {u"WrapText", std::u16string(u"true"), true},
      {u"WrapText", std::u16string(u"False"), false},
      {u"WrapText", std::int32_t{-1}, true},
      {u"ForeColor", std::u16string(u"0xFF0000"), std::int32_t{0xFF0000}},
      {u"ForeColor", std::u16string(u"&H00FF00"), std::int32_t{0x00FF00}},
      {u"BackColor", std::u16string(u"255"), std::int32_t{255}},
      {u"BorderStyle", std::u16string(u"1"), std::int32_t{1}},
      {u"Caption", std::int32_t{5}, std::u16string(u"5")},
      {u"Caption", true, std::u16string(u"True")},
  };
  // The rows share one control and run in order. WrapText goes true, false, true, so a write that
  // did nothing would leave the previous row's value and fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member.begin(), c.member.end()));
    control_->Let(c.member, c.value);
    EXPECT_EQ(control_->Get(c.member), c.read_back);
  }
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(LateBinding, UnconvertibleValuesAndUnknownMembersAreTheCallersErrors) {
  // Known values to look for at the end: a refused write that still got through would replace the
  // 10 or the 20.
  control_->Let(u"DrawX", std::int32_t{10});
  control_->Let(u"Rotate", std::int16_t{20});
  // The overflow rows sit just past the limits: 32768 and 32767.75 are above 32767, the largest
  // 16-bit value, and 2147483648 is one above the largest 32-bit one.
  const struct {
    std::u16string_view member;
    host::Variant value;
    host::ErrorNumber number;
    const char* text;
  } cases[] = {
      {u"DrawX", std::u16string(u"abc"), host::ErrorNumber::kTypeMismatch,
       "Type mismatch: \"abc\" does not convert to Long for DrawX"},
      {u"DrawX", std::u16string(u""), host::ErrorNumber::kTypeMismatch,
       "Type mismatch: \"\" does not convert to Long for DrawX"},
      {u"Rotate", std::u16string(u"40000"), host::ErrorNumber::kOverflow,
       "Overflow: \"40000\" is out of the Integer range for Rotate"},
      {u"Rotate", std::int32_t{32768}, host::ErrorNumber::kOverflow,
       "Overflow: 32768 is out of the Integer range for Rotate"},
      // A number is shown with every digit it holds: the one given, not a rounded neighbour.
      {u"DrawX", 2147483648.0, host::ErrorNumber::kOverflow,
       "Overflow: 2147483648 is out of the Long range for DrawX"},
      {u"Rotate", 32767.75f, host::ErrorNumber::kOverflow,
       "Overflow: 32767.75 is out of the Integer range for Rotate"},
      {u"WrapText", std::u16string(u"maybe"), host::ErrorNumber::kTypeMismatch,
       "Type mismatch: \"maybe\" does not convert to Boolean for WrapText"},
      {u"ForeColor", std::u16string(u"0xZZ"), host::ErrorNumber::kTypeMismatch,
       "Type mismatch: \"0xZZ\" does not convert to OLE_COLOR for ForeColor"},
      {u"Colour", std::int32_t{1}, host::ErrorNumber::kNoSuchMember,
       "Object doesn't support this property or method: Colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      control_->Let(c.member, c.value);
      // Reached only when Let returns normally. The failure is recorded and the loop goes on to
      // the next row.
      ADD_FAILURE() << "no error";
    } catch (const host::PlatformError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_STREQ(error.what(), c.text);
    }
  }
  // An unknown identifier has no name to show, so the error gives it in decimal: 0x12345 is 74565.
  EXPECT_EQ(ErrorOf([&] { control_->Get(0x12345); }),
            "Object doesn't support this property or method: dispatch identifier 74565");
  // Nothing reached the control.
  EXPECT_EQ(control_->Get(u"DrawX"), host::Variant(std::int32_t{10}));
  EXPECT_EQ(control_->Get(u"Rotate"), host::Variant(std::int16_t{20}));
  // These errors reach the caller as exceptions and must not be shown as messages too.
  EXPECT_TRUE(messages_.shown.empty());
}

// 5 converts to the member's type, so Let raises nothing. The property itself turns the value
// down, reports it through the message service and still reads 0.
TEST_F(LateBinding, ErrorsInsideTheMemberStayTheControlsReports) {
  control_->Let(u"BorderStyle", std::int32_t{5});
  // Stops the test here when nothing was recorded, since the next line indexes the first message.
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], u"Error|Error in Scrivet1.BorderStyle. Aborting...");
  EXPECT_EQ(control_->Get(u"BorderStyle"), host::Variant(std::int32_t{0}));
}

TEST_F(LateBinding, PlacedControlAnswersTheExtenderFirst) {
  const auto late = host::LateBound(*placed_);
  EXPECT_EQ(late->Get(u"name"), host::Variant(std::u16string(u"Scrivet1")));
  EXPECT_EQ(late->Get(u"Width"), host::Variant(4800.0f));
  EXPECT_EQ(late->Get(u"HEIGHT"), host::Variant(3600.0f));
  // Text and a double both come back as a float. 30.5 has an exact float form, so the comparison
  // needs no tolerance.
  late->Let(u"Left", std::u16string(u"150"));
  late->Let(u"Top", 30.5);
  EXPECT_EQ(late->Get(u"Left"), host::Variant(150.0f));
  EXPECT_EQ(late->Get(u"Top"), host::Variant(30.5f));
  // The control keeps its fixed size, and the extender reads it back in twips.
  late->Let(u"Width", std::int32_t{1000});
  // Setting the width to 1000 raises no error, yet the size stays 4800.
  EXPECT_EQ(late->Get(u"Width"), host::Variant(4800.0f));

  late->Let(u"Name", std::u16string(u"Other"));
  // Renaming through the extender changes the placed control's name, and the control's later
  // reports carry it: "Other.BorderStyle" below.
  EXPECT_EQ(placed_->name(), u"Other");
  // The control's own members come after, by name or identifier.
  late->Let(u"caption", std::u16string(u"<i>x"));
  EXPECT_EQ(late->Get(-518), host::Variant(std::u16string(u"<i>x")));
  late->Let(u"BorderStyle", std::int32_t{7});
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], u"Error|Error in Other.BorderStyle. Aborting...");
  // Visible is found neither on the extender nor on the control, and the error is worded as for
  // the control alone.
  EXPECT_EQ(ErrorOf([&] { late->Get(u"Visible"); }),
            "Object doesn't support this property or method: Visible");
  // The extender's own members convert their arguments too, with the same wording and Single as
  // the type.
  EXPECT_EQ(ErrorOf([&] { late->Let(u"Width", std::u16string(u"wide")); }),
            "Type mismatch: \"wide\" does not convert to Single for Width");
}

}  // namespace
