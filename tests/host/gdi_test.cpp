#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <climits>
#include <vector>

#include "gdi/font_resolution.h"
#include "gdi/handles.h"
#include "host/gdi.h"
#include "host/gdi_objects.h"
#include "host/observer.h"
#include "host/user_control.h"

namespace host {
namespace {

// Width and orientation are fixed at 0, as these tests don't vary them. The caller owns the handle
// and has to delete it, or the live font count stays raised for later tests.
Hfont MakeFont(int height, int escapement = 0, int weight = 400, const char* face = "Arial",
               int italic = 0, int underline = 0, int strike_out = 0) {
  return CreateFontA(height, 0, escapement, 0, weight, italic, underline, strike_out, 1, 7, 16, 2,
                     0, face);
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesOverflow) {
  struct Case {
    std::int32_t a, b, c, expected;
  };
  const Case cases[] = {
      {10, 96, 72, 13},
      {-10, 96, 72, -13},
      {12, 96, 72, 16},
      {3, 1, 2, 2},
      {-3, 1, 2, -2},
      {3, -1, 2, -2},
      {-3, -1, 2, 2},
      {5, 1, -2, -3},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {7, 0, 5, 0},
      {1, 1, 0, -1},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {65536, 65536, 65536, 65536},
      // Just within 32 bits, rounded, and just past them.
      {65536, 65535, 3, 1431633920},
      {65537, 65536, 3, 1431677611},
      {-65536, 65535, -3, 1431633920},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(FontObjects, LiveCountReturnsToZeroAndMisuseIsSafe) {
  UserControl control;
  const Hdc dc = control.hDC();
  // Fonts may already be live here, so later counts are compared with this one and not with zero.
  const std::size_t before = LiveFontCount();
  const Hfont a = MakeFont(-13);
  const Hfont b = MakeFont(-13);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // Equal arguments still make two objects, because each handle is deleted by itself.
  EXPECT_NE(a, b);
  EXPECT_EQ(LiveFontCount(), before + 2);

  const Hgdiobj stock = SelectObject(dc, a);
  EXPECT_NE(stock, 0u);
  // SelectObject returns what was selected before, so each call here names the font the previous
  // call put in.
  EXPECT_EQ(SelectObject(dc, b), a);
  EXPECT_EQ(SelectObject(dc, stock), b);  // the surface's own font goes back in

  EXPECT_TRUE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(a));  // already deleted
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(LiveFontCount(), before);

  // Unknown, deleted and null handles name no object; nothing changes.
  EXPECT_FALSE(DeleteObject(0));
  EXPECT_FALSE(DeleteObject(0xDEADBEEF));
  EXPECT_FALSE(DeleteObject(dc));  // a device context is no font object
  EXPECT_EQ(SelectObject(dc, a), 0u);
  EXPECT_EQ(SelectObject(dc, 0), 0u);
  EXPECT_EQ(SelectObject(dc, dc), 0u);
  EXPECT_EQ(SelectObject(0, b), 0u);
  EXPECT_EQ(SelectObject(0xDEADBEEF, stock), 0u);
  EXPECT_EQ(LiveFontCount(), before);
  // Getting the stock font back as the previous object proves that none of the refused calls above
  // altered the selection.
  EXPECT_EQ(SelectObject(dc, stock), stock);  // the stock font stayed selected throughout

  // A new object may take a released one's place, never its handle: the old handle still names
  // nothing.
  const Hfont c = MakeFont(-13);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(SelectObject(dc, b), 0u);
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(SelectObject(dc, c), stock);
  // Deletion succeeds although c is still selected into dc, and the live count drops at once.
  EXPECT_TRUE(DeleteObject(c));
  EXPECT_EQ(LiveFontCount(), before);
}

TEST(DeviceCaps, NinetySixPixelsPerInchForLiveSurfacesOnly) {
  // Declared outside the block so that the handle value outlives its control and can be tried
  // afterwards.
  Hdc dc;
  {
    UserControl control;
    dc = control.hDC();
    EXPECT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    UserControl other;
    EXPECT_NE(other.hDC(), dc);
  }
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);  // the surface is gone
  EXPECT_EQ(GetDeviceCaps(0, LOGPIXELSY), 0);
  const Hfont font = MakeFont(-13);
  // The font is live here, so the refusal comes from the dead device context alone.
  EXPECT_EQ(SelectObject(dc, font), 0u);
  DeleteObject(font);
}

TEST(ResolvedFonts, ArialIsLiberationSansThroughFontconfig) {
  const auto font =
      gdi::ResolveFont(gdi::FontKey{{-13, 0, 0, 0, 400, 0, 0, 0, 1, 7, 16, 2, 0}, "Arial"});
  const QFontInfo info(font->font);
  // QFontInfo reports the font that was matched; the QFont itself would only repeat the family
  // asked for.
  EXPECT_EQ(info.family(), "Liberation Sans");
  EXPECT_EQ(info.pixelSize(), 13);
}

// A face that names no font is the control's default face, Arial, wherever fontconfig's own
// default points; faces it knows, aliases included, stay themselves. Face names arrive
// upper-cased from the mark-up.
TEST(ResolvedFonts, AnUnknownFaceIsArialAndKnownFacesStay) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {
      {"MS SANS SERIF", "Liberation Sans"},
      {"TAHOMA", "Liberation Sans"},
      {"ARAIL", "Liberation Sans"},
      {"", "Liberation Sans"},
      {"TIMES NEW ROMAN", "Liberation Serif"},
      {"COURIER NEW", "Liberation Mono"},
      {"LIBERATION SANS", "Liberation Sans"},
      {"DEJAVU SANS", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},
  };
  for (const auto& c : cases) {
    const auto font =
        gdi::ResolveFont(gdi::FontKey{{-13, 0, 0, 0, 400, 0, 0, 0, 1, 7, 16, 2, 0}, c.face});
    // The table holds DejaVu names both upper-cased and in mixed case, so the case of a face name
    // must not decide the match.
    EXPECT_EQ(QFontInfo(font->font).family(), c.family) << c.face;
  }
}

// Characters the default face lacks (Khmer, CJK) are still drawn, glyph by glyph, from a font
// that has them, in an unknown face as in Arial.
TEST(ResolvedFonts, CharactersTheFaceLacksFallBackGlyphByGlyph) {
  // Two Khmer characters stand between Latin letters, so one line needs both the face itself and a
  // fallback font.
  const QString text = QStringLiteral("A\u1780\u17C1B");
  for (const char* face : {"TAHOMA", "ARIAL"}) {
    const auto font =
        gdi::ResolveFont(gdi::FontKey{{-20, 0, 0, 0, 400, 0, 0, 0, 1, 7, 16, 2, 0}, face});
    QTextLayout layout(text, font->font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      families << run.rawFont().familyName();
      for (const quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << face;  // no .notdef
    }
    EXPECT_TRUE(families.contains("Liberation Sans")) << face << families.join(",").toStdString();
    EXPECT_GE(families.size(), 2) << face;
  }
}

TEST(ResolvedFonts, MapsHeightWeightStylesAndEscapement) {
  const auto resolve = [](std::int32_t height, std::int32_t escapement, std::int32_t weight,
                          std::int32_t italic) {
    return gdi::ResolveFont(
        gdi::FontKey{{height, 0, escapement, 0, weight, italic, -1, 1, 1, 7, 16, 2, 0}, "Arial"});
  };
  const auto em = resolve(-20, 900, 0, 0);
  EXPECT_EQ(QFontInfo(em->font).pixelSize(), 20);  // negative: the character height
  EXPECT_EQ(em->font.weight(), QFont::Normal);     // 0 is normal
  EXPECT_DOUBLE_EQ(em->angle_degrees, 90.0);
  EXPECT_TRUE(em->underline);
  EXPECT_TRUE(em->strike_out);

  const auto cell = resolve(20, 0, 700, -1);  // positive: the cell height
  EXPECT_NEAR(cell->height, 20.0, 1.0);
  EXPECT_LT(QFontInfo(cell->font).pixelSize(), 20);
  EXPECT_EQ(cell->font.weight(), QFont::Bold);
  EXPECT_TRUE(QFontInfo(cell->font).italic());
  EXPECT_TRUE(QFontInfo(cell->font).bold());

  // Heights past the largest a font description asks for, 2160 points at 96 dpi (2880 pixels),
  // are painted at that size; that one itself is painted as it is.
  for (const int height : {-2880, -2881, INT_MIN}) {
    EXPECT_EQ(QFontInfo(resolve(height, 0, 400, 0)->font).pixelSize(), 2880) << height;
  }
  EXPECT_EQ(QFontInfo(resolve(-2879, 0, 400, 0)->font).pixelSize(), 2879);
  EXPECT_GT(QFontInfo(resolve(0, 0, 400, 0)->font).pixelSize(), 0);
  EXPECT_EQ(resolve(-13, 0, INT_MAX, 0)->font.weight(), 1000);
}

// Keeps copies of the arguments, so they can be compared after the calls return. The entries of
// created and fonts at one index belong to the same call.
class CallRecorder : public PlatformObserver {
 public:
  void OnCreateFont(const CreateFontArgs& args, Hfont font) override {
    created.push_back(args);
    fonts.push_back(font);
  }
  void OnSelectObject(Hdc dc, Hgdiobj object) override { selected.push_back({dc, object}); }
  void OnDeleteObject(Hgdiobj object) override { deleted.push_back(object); }
  std::vector<CreateFontArgs> created;
  std::vector<Hfont> fonts;
  std::vector<std::pair<Hdc, Hgdiobj>> selected;
  std::vector<Hgdiobj> deleted;
};

TEST(FontObjects, TheObserverSeesEveryCallWithItsArguments) {
  UserControl control;
  CallRecorder recorder;
  SetPlatformObserver(&recorder);
  const Hfont font = CreateFontA(-13, 0, 900, 0, 700, -1, 0, -1, 1, 7, 16, 2, 0, "ARIAL");
  SelectObject(control.hDC(), font);
  DeleteObject(font);
  // The second deletion fails, yet it is reported too: the observer sees calls, not successes.
  DeleteObject(font);
  // Unset before the first ASSERT, which would leave the test early with the observer still
  // pointing at a destroyed local.
  SetPlatformObserver(nullptr);
  ASSERT_EQ(recorder.created.size(), 1u);
  // The numbers stand in the argument order of CreateFontA, without the face name.
  const std::array<std::int32_t, 13> numbers = {-13, 0, 900, 0, 700, -1, 0, -1, 1, 7, 16, 2, 0};
  EXPECT_EQ(recorder.created[0].numbers, numbers);
  EXPECT_EQ(recorder.created[0].face_name, "ARIAL");
  EXPECT_EQ(recorder.fonts, std::vector<Hfont>{font});
  ASSERT_EQ(recorder.selected.size(), 1u);
  EXPECT_EQ(recorder.selected[0], std::make_pair(control.hDC(), Hgdiobj(font)));
  EXPECT_EQ(recorder.deleted, (std::vector<Hgdiobj>{font, font}));
}

}  // namespace
}  // namespace host
