// The formats of a control library's resources that both their maker and their readers know
// (platform-internal).
#pragma once

#include <QByteArray>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/module.h"

namespace host {

// An interface record: a 32-bit little-endian length, 16, then the identifier's 16 bytes.
inline constexpr std::size_t kInterfaceRecordSize = 20;
QByteArray MakeInterfaceRecordBytes(const Guid& id);

struct InterfaceRecord {
  std::uint32_t length;
  QUuid id;
};
// Nothing when the bytes are not a record's 20.
std::optional<InterfaceRecord> ReadInterfaceRecord(std::string_view bytes);

}  // namespace host
