#include "host/snapshot.h"
#include "host/control_hosting.h"

#include <QFile>
#include <QString>

#include "picture/png_writer.h"
#include "surface/surface.h"

namespace host {

bool SaveSurfacePng(const UserControl& control, const std::string& path) {
  const std::optional<QByteArray> png = EncodePng(SurfaceOf(control).Composed());
  if (!png) return false;
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(*png) == png->size() &&
         file.flush();
}

}  // namespace host
