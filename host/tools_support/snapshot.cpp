#include "host/snapshot.h"

#include <QImage>
#include <QString>

#include "surface/surface.h"

namespace host {

bool SaveSurfacePng(const UserControl& control, const std::string& path) {
  return control.surface().Composed().save(QString::fromStdString(path), "PNG");
}

}  // namespace host
