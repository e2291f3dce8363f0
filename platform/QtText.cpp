/*
 * Both directions pass through UTF-16, the form QString stores, so the casts only relabel code
 * units.
 */
#include "platform/QtText.h"

#include "platform/Cp932.h"

#include <string_view>

QString toQString(const Bytes& bytes) {
    const std::u16string text = cp932::decode(bytes);
    // QString copies the units here, before text is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::optional<Bytes> fromQString(const QString& text) {
    return cp932::encode(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}
