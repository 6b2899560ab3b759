// Where a value of a JSON document starts in its text (platform-internal), so that a message
// about a well-formed document can give a line: Qt's parser keeps no positions.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace host {

// Walks a text that QJsonDocument has parsed without error. Every offset is where a value
// starts; -1 stands for a value that is not there (and is accepted as an offset, giving -1).
class JsonPosition {
 public:
  explicit JsonPosition(const QByteArray& text) : text_(text) {}
  // The document's own value.
  qsizetype Root() const;
  // The value of the member named key of the object at offset.
  qsizetype Member(qsizetype object, QStringView key) const;
  // The item at index of the array at offset.
  qsizetype Item(qsizetype array, qsizetype index) const;

 private:
  qsizetype SkipSpace(qsizetype at) const;
  qsizetype SkipString(qsizetype at) const;
  qsizetype SkipValue(qsizetype at) const;
  bool At(qsizetype at, char c) const { return at >= 0 && at < text_.size() && text_[at] == c; }

  const QByteArray& text_;
};

}  // namespace host
