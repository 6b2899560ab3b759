/*
 * Packs an identifier into a 20-byte record behind its length, and takes such a record apart
 * again.
 */
#include "resources/resource_format.h"

namespace host {

QByteArray MakeInterfaceRecordBytes(const Guid& id) {
  QByteArray record(4, '\0');
  // The other three bytes stay zero: 16, 0, 0, 0 reads back as 16.
  record[0] = 16;
  const auto bytes = GuidBytes(id);
  record.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return record;
}

std::optional<InterfaceRecord> ReadInterfaceRecord(std::string_view bytes) {
  if (bytes.size() != kInterfaceRecordSize) return std::nullopt;
  const auto* b = reinterpret_cast<const uchar*>(bytes.data());
  const auto word = [b](int at) {
    // The top byte is cast first: 0x80 or more does not fit an int once shifted by 24.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<quint32>(b[at + 3]) << 24;
  };
  return InterfaceRecord{word(0), QUuid(word(4), static_cast<ushort>(b[8] | b[9] << 8),
                                        static_cast<ushort>(b[10] | b[11] << 8), b[12], b[13],
                                        b[14], b[15], b[16], b[17], b[18], b[19])};
}

}  // namespace host
