// The background picture: the control keeps its path, the surface shows the image.
#include "host/picture.h"
#include "member_frame.h"
#include "scrivet.h"

namespace scrivet {

std::u16string Scrivet::Picture() {
  std::u16string result;
  RunMember(*this, Member::kPicture, [&] { result = strPicture; });
  return result;
}

void Scrivet::LetPicture(const std::u16string& strNewValue) {
  RunMember(*this, Member::kPicture, [&] {
    // An empty path forgets the picture for saving; the surface keeps showing it.
    if (strNewValue.empty()) {
      strPicture.clear();
      return;
    }
    // The path is kept only once its picture is shown, so that Picture never names a file the
    // surface does not show and a save keeps the picture that was last shown.
    SetPicture(host::LoadPicture(strNewValue));
    strPicture = strNewValue;
    PropertyChanged(u"Picture");
  });
}

}  // namespace scrivet
