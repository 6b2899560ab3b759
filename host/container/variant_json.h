// The variant-to-JSON codec of host documents (platform-internal): a stored property's value as
// a JSON value with a type name, and back.
#pragma once

#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <optional>

#include "host/variant.h"

namespace host {

// A variant as a document stores it: "empty", "bool", "i2", "i4", "single", "double" or
// "string", and the value (null for empty). A non-finite number is kept as text ("inf",
// "-inf", "nan"), which JSON cannot hold; a single is written as the shortest decimal that reads
// back as the same single.
struct TypedJson {
  QLatin1String type;
  QJsonValue value;
};
TypedJson VariantToJson(const Variant& value);

// The JSON value as the variant it naturally is: true/false, a whole number that fits as i4,
// any other number as double, text as string, anything else as empty.
Variant NaturalVariant(const QJsonValue& value);

// The JSON value read as the named type. A value that does not fit its declared type reaches
// the control as what it is (its natural variant). Nothing for a name that is not a value type.
std::optional<Variant> VariantOfType(const QString& type, const QJsonValue& value);

}  // namespace host
