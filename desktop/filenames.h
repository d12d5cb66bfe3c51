// File names between the platform's bytes, as the engine and the files hold them, and the
// QStrings that labels, messages and dialogs show. Only the contents of files are Windows-1252.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace veskor {

// The name's bytes as text to show or to hand to Qt (QFile::decodeName).
inline QString DecodeFileName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// The bytes of a name shown or chosen as text (QFile::encodeName).
inline std::string EncodeFileName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

}  // namespace veskor
