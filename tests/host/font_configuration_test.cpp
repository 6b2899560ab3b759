#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <string>

#include "runtime/font_configuration.h"

namespace host {
namespace {

struct ConfigDestroyer {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDestroyer>;

// Everything fontconfig decides for the pattern under the configuration: the file, the family
// and the rendering settings (hinting, antialiasing, embolden ...) of the font it matches.
std::string Matched(FcConfig* config, const char* pattern_text) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return "no match";
  FcChar8* text = FcNameUnparse(match);
  std::string matched = reinterpret_cast<const char*>(text);
  FcStrFree(text);
  FcPatternDestroy(match);
  return matched;
}

TEST(FontConfiguration, MatchesWhatFontconfigsOwnStartMatches) {
  const Config loaded(LoadedFontConfiguration());
  const Config own(FcInitLoadConfigAndFonts());
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(own);
  EXPECT_EQ(FcConfigGetFonts(loaded.get(), FcSetSystem)->nfont,
            FcConfigGetFonts(own.get(), FcSetSystem)->nfont);
  // Aliases, generic families, styles, sizes, a language the default face lacks, an unknown
  // face and none at all: each passes through a different part of the configuration.
  for (const char* pattern : {"Arial", "Arial:bold", "Times New Roman:italic", "Courier New:size=7",
                              "Helvetica", "sans-serif", "serif", "monospace",
                              "DejaVu Sans:oblique", "Tahoma", ":lang=km", ":lang=ja", ""}) {
    EXPECT_EQ(Matched(loaded.get(), pattern), Matched(own.get(), pattern)) << pattern;
  }
}

// A configuration fontconfig cannot use as it stands is left to fontconfig's own start, which
// falls back to a configuration of its own or adds a cache folder.
TEST(FontConfiguration, LeavesToFontconfigAConfigurationItCannotUseAsItStands) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string fonts = "<dir>/usr/share/fonts</dir>";
  const std::string cache = "<cachedir>" + folder.filePath("cache").toStdString() + "</cachedir>";
  const struct {
    const char* name;
    std::string text;
    bool usable;
  } cases[] = {
      {"complete", "<fontconfig>" + fonts + cache + "</fontconfig>", true},
      {"without a cache folder", "<fontconfig>" + fonts + "</fontconfig>", false},
      {"not XML", "<fontconfig>" + fonts + cache + "<dir>", false},
      {"empty", "", false},
  };
  const QByteArray saved = qgetenv("FONTCONFIG_FILE");
  for (const auto& c : cases) {
    const QString path = folder.filePath(QString::fromUtf8(c.name) + ".conf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.text.data(), static_cast<qint64>(c.text.size()));
    file.close();
    qputenv("FONTCONFIG_FILE", path.toUtf8());
    const Config loaded(LoadedFontConfiguration());
    EXPECT_EQ(loaded != nullptr, c.usable) << c.name;
  }
  qputenv("FONTCONFIG_FILE", saved);
  if (saved.isEmpty()) qunsetenv("FONTCONFIG_FILE");
}

}  // namespace
}  // namespace host
