// The property bag stores a value only when it differs from its default, comparing the two as
// the classic runtime compares variants.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/form.h"

namespace {

using host::Variant;

// Checks the rule that decides which properties get stored. VariantEquals compares a value with
// its default across types, and a table of cases runs it in both directions. The bag tests then
// write values beside their defaults and look at the entries: equal pairs leave nothing behind,
// while different ones are kept in the order written. Reading gives back the stored value or, when
// there is none, the default passed to that call.
struct EqualsCase {
  const char* name;
  Variant value;
  Variant default_value;
  bool equal;
};

// True counts as -1 and false as 0, so true equals -1 but not 1. Empty equals 0, false and empty
// text, yet empty text does not equal 0, so equality cannot be chained from one pair to the next.
TEST(VariantEquals, ComparesNumbersByValueTextByTextAndNeverTheTwo) {
  const EqualsCase cases[] = {
      {"same i4", std::int32_t{0}, std::int32_t{0}, true},
      {"different i4", std::int32_t{1}, std::int32_t{0}, false},
      {"i2 beside i4", std::int16_t{900}, std::int32_t{900}, true},
      {"i4 colour beside i4", std::int32_t{16777215}, std::int32_t{16777215}, true},
      {"false beside 0", false, std::int16_t{0}, true},
      {"true is -1", true, std::int32_t{-1}, true},
      {"true is not 1", true, std::int32_t{1}, false},
      {"true beside false", true, false, false},
      {"single beside i4", 0.5f, std::int32_t{0}, false},
      {"double beside i2", 7.0, std::int16_t{7}, true},
      {"same text", std::u16string(u"Hi"), std::u16string(u"Hi"), true},
      {"text is case-sensitive", std::u16string(u"hi"), std::u16string(u"Hi"), false},
      {"empty text beside empty text", std::u16string(), std::u16string(), true},
      {"text 0 beside number 0", std::u16string(u"0"), std::int32_t{0}, false},
      {"empty text beside number 0", std::u16string(), std::int32_t{0}, false},
      {"Empty beside 0", std::monostate{}, std::int32_t{0}, true},
      {"Empty beside false", std::monostate{}, false, true},
      {"Empty beside empty text", std::monostate{}, std::u16string(), true},
      {"Empty beside text", std::monostate{}, std::u16string(u"x"), false},
      {"Empty beside Empty", std::monostate{}, std::monostate{}, true},
  };
  for (const EqualsCase& c : cases) {
    EXPECT_EQ(host::VariantEquals(c.value, c.default_value), c.equal) << c.name;
    // The result must not depend on which side holds the default.
    EXPECT_EQ(host::VariantEquals(c.default_value, c.value), c.equal) << c.name << " (swapped)";
  }
}

TEST(StoredPropertyBag, StoresOnlyValuesThatDifferFromTheirDefault) {
  host::StoredPropertyBag bag;
  // Each value equals its default, so all four writes must leave the bag empty.
  bag.WriteProperty(u"Caption", std::u16string(), std::u16string());
  bag.WriteProperty(u"DrawX", std::int32_t{0}, std::int32_t{0});
  bag.WriteProperty(u"BackColor", std::int32_t{16777215}, std::int32_t{16777215});
  bag.WriteProperty(u"WrapText", false, false);
  EXPECT_TRUE(bag.entries().empty());

  bag.WriteProperty(u"Caption", std::u16string(u"<b>x"), std::u16string());
  bag.WriteProperty(u"Rotate", std::int16_t{900}, std::int16_t{0});
  bag.WriteProperty(u"WrapText", true, false);
  // Ends the test on a wrong count, since the next lines index the list.
  ASSERT_EQ(bag.entries().size(), 3u);
  EXPECT_EQ(bag.entries()[0].key, u"Caption");
  EXPECT_EQ(bag.entries()[1].key, u"Rotate");
  // The stored value keeps its own type.
  EXPECT_EQ(bag.ReadProperty(u"Rotate", std::int16_t{0}), Variant(std::int16_t{900}));
  // The default passed here is the opposite of the stored value, so a read that ignored the entry
  // would show.
  EXPECT_EQ(bag.ReadProperty(u"WrapText", false), Variant(true));
}

TEST(StoredPropertyBag, ReadsTheDefaultForAnAbsentKeyAndMatchesKeysInAnyCase) {
  host::StoredPropertyBag bag;
  // The bag is still empty, so each read hands back the default of its own call, type included.
  EXPECT_EQ(bag.ReadProperty(u"DrawY", std::int32_t{0}), Variant(std::int32_t{0}));
  EXPECT_EQ(bag.ReadProperty(u"Caption", std::u16string(u"dflt")),
            Variant(std::u16string(u"dflt")));

  bag.WriteProperty(u"DrawY", std::int32_t{120}, std::int32_t{0});
  EXPECT_EQ(bag.ReadProperty(u"drawy", std::int32_t{0}), Variant(std::int32_t{120}));
  // Writing the default again under the key removes what an earlier write stored.
  bag.WriteProperty(u"DRAWY", std::int32_t{0}, std::int32_t{0});
  EXPECT_TRUE(bag.entries().empty());
  // A default of 5, where the writes used 0, shows that the result comes from this call and not
  // from a remembered default or a leftover 120.
  EXPECT_EQ(bag.ReadProperty(u"DrawY", std::int32_t{5}), Variant(std::int32_t{5}));
}

}  // namespace
