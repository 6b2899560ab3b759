// The family a run font asks for (platform-internal).
#pragma once

#include <QString>

namespace host::gdi {

// The face a run font takes when its own names no font: the control's default face, which
// fontconfig maps onto Liberation Sans.
inline constexpr char16_t kDefaultFace[] = u"Arial";

// The face itself when fontconfig knows it as an installed family, the family an alias such as
// "Arial" maps onto, otherwise the family kDefaultFace gives. Without this, an unknown face
// goes wherever fontconfig's default points, and a caption's look depends on the machine.
// Characters the family lacks still fall back glyph by glyph to fonts that have them.
QString FamilyForFace(const QString& face);

}  // namespace host::gdi
