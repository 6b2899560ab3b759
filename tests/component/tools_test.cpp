// scrivet-register from the outside: registering, unregistering and describing a library, with
// a registry of the test's own.
#include <gtest/gtest.h>

#include "component_test_env.h"
#include "tool_process.h"

namespace {

using component_test::Finished;

// Runs the register tool as a separate process and judges it by its exit status and printed text.
// SetUp first registers the library in the fixture's temporary registry, and Start hands that same
// registry to later runs, so a test body begins with the library registered. The describe test
// then looks for known lines in the output and checks the two ways a call can fail.
class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    const Finished registered =
        Start(SCRIVET_REGISTER, {QString::fromStdString(component_test::kLibrary)});
    // A fatal failure here makes the test framework skip the test body, so nothing runs against a
    // library that failed to register.
    ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
    ASSERT_TRUE(registered.out.startsWith("registered Scrivet_Control_Demo.Scrivet "))
        << registered.out.toStdString();
  }

  Finished Start(const char* program, const QStringList& args) {
    return component_test::RunTool(program, args, registry_.path());
  }

  // Built anew with the fixture for each test, before SetUp runs, so registrations do not carry
  // over between tests.
  component_test::TempRegistry registry_;
};

TEST_F(Tools, RegisterDescribesTheLibraryFromItsFile) {
  const Finished run =
      Start(SCRIVET_REGISTER, {"--describe", QString::fromStdString(component_test::kLibrary)});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // Each line is searched for on its own anywhere in the output, so neither their order nor extra
  // lines between them matter.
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
  // An unreadable library gives status 1 and names the path on the error stream, while a call
  // without arguments gives status 2.
  const Finished bad = Start(SCRIVET_REGISTER, {"--describe", "/no/such/lib.so"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.contains("scrivet-register: Cannot read the resources of /no/such/lib.so"));
  EXPECT_EQ(Start(SCRIVET_REGISTER, {}).status, 2);
}

}  // namespace
