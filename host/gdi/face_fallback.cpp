#include "gdi/face_fallback.h"

#include <fontconfig/fontconfig.h>

#include <QHash>
#include <QStringList>

#include <unicode/uchar.h>

#include "gdi/grapheme_clusters.h"

namespace host::gdi {
namespace {

// The family names of the font fontconfig matches for the pattern, which it takes over.
QStringList MatchedFamilies(FcPattern* pattern) {
  QStringList families;
  if (!pattern) return families;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
      families << QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return families;
}

// The family a face names, or none: the face itself when fontconfig matches it to a family of
// that name; the family an alias stands for when it matches any other family than the one
// fontconfig falls back to for a pattern that names none. An alias is answered with its family
// because Qt knows fonts by their own family names: given "Arial" it would search fontconfig's
// whole sorted fallback list for the family that this match already found.
QString NamedFamily(const QString& face) {
  if (face.isEmpty()) return {};
  FcPattern* pattern = FcPatternCreate();
  const QByteArray name = face.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  const QStringList matched = MatchedFamilies(pattern);
  if (matched.isEmpty()) return {};
  if (matched.contains(face, Qt::CaseInsensitive)) return face;
  static const QStringList fallback = MatchedFamilies(FcPatternCreate());
  if (fallback.isEmpty()) return face;
  return matched.front() != fallback.front() ? matched.front() : QString();
}

// Faces are few (a caption names a handful), and a match costs far more than a run: the answer
// is kept per face name.
constexpr qsizetype kMaxRememberedFaces = 256;
// Clusters a family lacks are fewer than the characters of a script, but a caption may cycle
// through many: the face for each is kept, up to this many.
constexpr qsizetype kMaxRememberedClusters = 4096;

// The fonts fontconfig matched for families, which own the character sets: kept for the
// process, and freed with it.
class MatchedFonts {
 public:
  ~MatchedFonts() { Clear(); }
  QHash<QString, FcPattern*>& ByFamily() { return by_family_; }
  void Clear() {
    for (FcPattern* pattern : std::as_const(by_family_)) {
      if (pattern) FcPatternDestroy(pattern);
    }
    by_family_.clear();
  }

 private:
  QHash<QString, FcPattern*> by_family_;
};

// The characters the font fontconfig matches for the family has; null when it matches none.
const FcCharSet* FamilyCharSet(const QString& family) {
  static MatchedFonts matched;
  QHash<QString, FcPattern*>& known = matched.ByFamily();
  auto found = known.constFind(family);
  if (found == known.constEnd()) {
    if (known.size() == kMaxRememberedFaces) matched.Clear();
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    found = known.insert(family, match);
  }
  FcCharSet* set = nullptr;
  if (!*found || FcPatternGetCharSet(*found, FC_CHARSET, 0, &set) != FcResultMatch) return nullptr;
  return set;
}

// Characters that need no glyph of their own: joiners, variation selectors, tags and controls.
// A face need not have them to draw the cluster they stand in.
bool NeedsNoGlyph(char32_t c) {
  return c < 0x20 || u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool Covers(const FcCharSet* set, const QList<char32_t>& characters) {
  if (!set) return false;
  for (const char32_t c : characters) {
    if (!NeedsNoGlyph(c) && !FcCharSetHasChar(set, c)) return false;
  }
  return true;
}

// Whether the cluster shows as an emoji picture: a character drawn as emoji by default, or one
// asked to be by the emoji variation selector, a keycap, a skin tone, a flag's regional
// indicators or a subdivision flag's tags; never one that asks for text (U+FE0E).
bool ShownAsEmoji(const QList<char32_t>& cluster) {
  if (cluster.isEmpty() || !u_hasBinaryProperty(UChar32(cluster.front()), UCHAR_EMOJI)) {
    return false;
  }
  bool emoji = u_hasBinaryProperty(UChar32(cluster.front()), UCHAR_EMOJI_PRESENTATION);
  for (const char32_t c : cluster) {
    if (c == 0xFE0E) return false;
    emoji = emoji || c == 0xFE0F || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F) ||
            u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_MODIFIER) ||
            u_hasBinaryProperty(UChar32(c), UCHAR_REGIONAL_INDICATOR);
  }
  return emoji;
}

// The family of the font fontconfig matches for the family and the characters, when that font
// has them all and it is a colour font exactly when `colour` asks for one; empty otherwise.
QString MatchingFamily(const QString& family, const QList<char32_t>& characters, bool colour) {
  FcPattern* pattern = FcPatternCreate();
  if (!family.isEmpty()) {
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  }
  FcCharSet* wanted = FcCharSetCreate();
  for (const char32_t c : characters) {
    if (!NeedsNoGlyph(c)) FcCharSetAddChar(wanted, c);
  }
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  FcPatternAddBool(pattern, FC_COLOR, colour ? FcTrue : FcFalse);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  QString found;
  if (match) {
    FcCharSet* set = nullptr;
    FcBool is_colour = FcFalse;
    FcChar8* name = nullptr;
    FcPatternGetBool(match, FC_COLOR, 0, &is_colour);
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &set) == FcResultMatch &&
        Covers(set, characters) && bool(is_colour) == colour &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
      found = QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    FcPatternDestroy(match);
  }
  return found;
}

QList<char32_t> Ucs4(QStringView text) {
  QList<char32_t> characters;
  for (const char32_t c : text.toUcs4()) characters << c;
  return characters;
}

// The face that draws a cluster the family lacks or shows as emoji, remembered per cluster.
FaceSegment FaceForCluster(const QString& family, QStringView cluster) {
  static QHash<QString, FaceSegment> known;
  const QString key = family + QChar(0) + cluster.toString();
  auto found = known.constFind(key);
  if (found != known.constEnd()) return *found;
  if (known.size() == kMaxRememberedClusters) known.clear();
  const QList<char32_t> characters = Ucs4(cluster);
  FaceSegment face;
  if (ShownAsEmoji(characters) && !ColourEmojiFamily().isEmpty() &&
      Covers(FamilyCharSet(ColourEmojiFamily()), characters)) {
    face.family = ColourEmojiFamily();
    face.colour = true;
  } else if (!Covers(FamilyCharSet(family), characters)) {
    // Another family or none: Qt then falls back glyph by glyph, as it does for any run.
    face.family = MatchingFamily(family, characters, false);
  }
  return *known.insert(key, face);
}

// Whether the family draws every character of the text and none is an emoji picture: the face
// of nearly every run, told without cutting the text into clusters, and without asking
// fontconfig at all for text in ASCII, which every face has and none draws as emoji unasked.
bool DrawsAll(const QString& family, const QString& text) {
  const FcCharSet* set = nullptr;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (c < 0x80) continue;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    if (c == 0xFE0F || c == 0x20E3 || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION)) {
      return false;
    }
    if (NeedsNoGlyph(c)) continue;
    if (!set) set = FamilyCharSet(family);
    if (!set || !FcCharSetHasChar(set, c)) return false;
  }
  return true;
}

}  // namespace

QString FamilyForFace(const QString& face) {
  static QHash<QString, QString> known;
  auto found = known.constFind(face);
  if (found == known.constEnd()) {
    if (known.size() == kMaxRememberedFaces) known.clear();
    QString family = NamedFamily(face);
    if (family.isNull()) family = NamedFamily(QString::fromUtf16(kDefaultFace));
    if (family.isNull()) family = QString::fromUtf16(kDefaultFace);
    found = known.insert(face, family);
  }
  return *found;
}

const QString& ColourEmojiFamily() {
  static const QString family = MatchingFamily(QString(), {U'\U0001F600'}, true);
  return family;
}

std::vector<FaceSegment> FaceSegments(const QString& family, const QString& text) {
  std::vector<FaceSegment> segments;
  if (DrawsAll(family, text)) return segments;
  GraphemeClusters clusters(text);
  qsizetype start = 0;
  for (qsizetype end = clusters.EndAfter(0); end > start; end = clusters.EndAfter(end)) {
    FaceSegment face = FaceForCluster(family, QStringView(text).mid(start, end - start));
    if (!segments.empty() && segments.back().family == face.family &&
        segments.back().colour == face.colour) {
      segments.back().length += end - start;
    } else {
      face.start = start;
      face.length = end - start;
      segments.push_back(std::move(face));
    }
    start = end;
  }
  if (segments.size() == 1 && segments.front().family.isEmpty()) segments.clear();
  return segments;
}

}  // namespace host::gdi
