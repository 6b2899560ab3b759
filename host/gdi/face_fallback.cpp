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

}  // namespace host::gdi
