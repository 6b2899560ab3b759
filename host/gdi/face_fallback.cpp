#include "gdi/face_fallback.h"

#include <fontconfig/fontconfig.h>

#include <QHash>
#include <QStringList>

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

// A face names a font when fontconfig matches it to a family of that name, or to any other
// family than the one it falls back to for a pattern that names none: an alias's family.
bool NamesAFont(const QString& face) {
  if (face.isEmpty()) return false;
  FcPattern* pattern = FcPatternCreate();
  const QByteArray name = face.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  const QStringList matched = MatchedFamilies(pattern);
  if (matched.isEmpty()) return false;
  if (matched.contains(face, Qt::CaseInsensitive)) return true;
  static const QStringList fallback = MatchedFamilies(FcPatternCreate());
  return fallback.isEmpty() || matched.front() != fallback.front();
}

// Faces are few (a caption names a handful), and a match costs far more than a run: the answer
// is kept per face name.
constexpr qsizetype kMaxRememberedFaces = 256;

}  // namespace

QString FamilyForFace(const QString& face) {
  static QHash<QString, bool> known;
  auto found = known.constFind(face);
  if (found == known.constEnd()) {
    if (known.size() == kMaxRememberedFaces) known.clear();
    found = known.insert(face, NamesAFont(face));
  }
  return *found ? face : QString::fromUtf16(kDefaultFace);
}

}  // namespace host::gdi
