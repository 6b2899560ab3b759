/*
 * Finds where a value starts by scanning the raw bytes and stepping over whole values until the
 * wanted one is reached. Root gives the first offset, and Member and Item take an offset and give
 * another, so nested calls follow a path. A failed step gives -1, which later steps pass on, so
 * only the end result needs a test.
 */
#include "container/json_position.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace host {

qsizetype JsonPosition::SkipSpace(qsizetype at) const {
  while (at >= 0 && at < text_.size() &&
         (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r')) {
    ++at;
  }
  return at;
}

// The offset after the string that starts at at.
qsizetype JsonPosition::SkipString(qsizetype at) const {
  if (!At(at, '"')) return -1;
  for (++at; at < text_.size(); ++at) {
    if (text_[at] == '\\') {
      // Steps over the escaped character, so the quote in \" does not end the string.
      ++at;
    } else if (text_[at] == '"') {
      return at + 1;
    }
  }
  return -1;
}

// The offset after the value that starts at at.
qsizetype JsonPosition::SkipValue(qsizetype at) const {
  if (at < 0 || at >= text_.size()) return -1;
  if (text_[at] == '"') return SkipString(at);
  if (text_[at] != '{' && text_[at] != '[') {
    while (at < text_.size() && !QByteArrayView(",]} \t\r\n").contains(text_[at])) ++at;
    return at;
  }
  int depth = 0;
  while (at >= 0 && at < text_.size()) {
    const char c = text_[at];
    if (c == '"') {
      // Strings are skipped whole, so a bracket inside one does not change the depth; a -1 ends
      // the loop.
      at = SkipString(at);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return at + 1;
    ++at;
  }
  return -1;
}

qsizetype JsonPosition::Root() const {
  return SkipSpace(0);
}

qsizetype JsonPosition::Member(qsizetype object, QStringView key) const {
  if (!At(object, '{')) return -1;
  qsizetype at = SkipSpace(object + 1);
  while (At(at, '"')) {
    const qsizetype name_end = SkipString(at);
    if (name_end < 0) return -1;
    // The name as the parser reads it, escapes and all.
    const QByteArray name = '[' + text_.mid(at, name_end - at) + ']';
    const bool wanted = QJsonDocument::fromJson(name).array().at(0).toString() == key;
    at = SkipSpace(name_end);
    if (!At(at, ':')) return -1;
    at = SkipSpace(at + 1);
    if (wanted) return at;
    at = SkipSpace(SkipValue(at));
    if (!At(at, ',')) return -1;
    at = SkipSpace(at + 1);
  }
  return -1;
}

// For index 1 of "[10, 20]" at offset 0, the first value ends at the comma at 3 and the result is
// 5.
qsizetype JsonPosition::Item(qsizetype array, qsizetype index) const {
  if (!At(array, '[')) return -1;
  qsizetype at = SkipSpace(array + 1);
  for (qsizetype i = 0; at >= 0 && at < text_.size() && !At(at, ']'); ++i) {
    if (i == index) return at;
    at = SkipSpace(SkipValue(at));
    if (!At(at, ',')) return -1;
    at = SkipSpace(at + 1);
  }
  return -1;
}

}  // namespace host
