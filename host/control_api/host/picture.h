// A decoded picture, shared by value. An empty picture shows nothing.
#pragma once

#include <memory>
#include <string_view>

#include "host/export.h"

namespace host {

class SCRIVET_PLATFORM_EXPORT Picture {
 public:
  struct Image;  // the decoded pixels; defined by the platform
  Picture() = default;
  explicit Picture(std::shared_ptr<const Image> image) : image_(std::move(image)) {}
  bool IsEmpty() const { return image_ == nullptr; }
  int WidthPixels() const;
  int HeightPixels() const;
  const std::shared_ptr<const Image>& image() const { return image_; }

 private:
  std::shared_ptr<const Image> image_;
};

// Loads a picture file. The empty path gives an empty picture; a missing file raises
// kFileNotFound, a file that is no picture (or is truncated or too large) kInvalidPicture.
SCRIVET_PLATFORM_EXPORT Picture LoadPicture(std::u16string_view path);

}  // namespace host
