// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtText.h"

#include "core/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <string_view>

QString toQString(const Bytes& bytes) {
    const std::u16string text = cp932::decode(bytes);
    // QChar and char16_t are both one UTF-16 unit, so the cast is enough; QString copies the units
    // before the local `text` is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::optional<Bytes> fromQString(QStringView text) {
    // The length goes along because a QStringView need not end in a null.
    return cp932::encode(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}

FilePath FilePathFromQString(const QString& path) {
#ifdef _WIN32
    // Qt writes paths with "/", so C:/a/b.tmd becomes C:\a\b.tmd here; QStringFromFilePath turns
    // it back.
    return FilePath(std::filesystem::path(QDir::toNativeSeparators(path).toStdWString()));
#else
    // The file system's bytes for the name, as Qt itself opens it.
    const QByteArray native = QFile::encodeName(path);
    return FilePath(std::filesystem::path(std::string(native.constData(), native.size())));
#endif
}

QString QStringFromFilePath(const FilePath& path) {
#ifdef _WIN32
    return QDir::fromNativeSeparators(QString::fromStdWString(path.Native().native()));
#else
    const std::string& native = path.Native().native();
    // decodeName reverses the encodeName of FilePathFromQString; the two must stay a pair.
    return QFile::decodeName(QByteArray(native.data(), static_cast<qsizetype>(native.size())));
#endif
}
