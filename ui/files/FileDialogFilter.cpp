// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/FileDialogFilter.h"

#include "core/text/Cp932.h"
#include "ui/QtText.h"

#include <string_view>

std::vector<FileDialogFilterEntry> FileDialogFilterEntries(const Bytes& filter) {
    std::vector<FileDialogFilterEntry> entries;
    // '|' (0x7C) is a possible second byte of a double-byte character: walk by characters.
    std::vector<std::string_view> fields;
    std::size_t fieldStart = 0;
    for (std::size_t i = 0; i < filter.size(); i += cp932::charLength(filter, i)) {
        if (filter[i] == '|') {
            fields.emplace_back(filter.data() + fieldStart, i - fieldStart);
            fieldStart = i + 1;
        }
    }
    if (fieldStart < filter.size())
        fields.emplace_back(filter.data() + fieldStart, filter.size() - fieldStart);
    for (std::size_t f = 0; f + 1 < fields.size(); f += 2) {
        FileDialogFilterEntry entry;
        entry.Description = toQString(Bytes(fields[f]));
        for (const QString& pattern :
             toQString(Bytes(fields[f + 1])).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            // On Windows "*.*" lists every file; Qt matches it only against names with a dot.
            entry.Patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        entry.NameFilter =
            entry.Description + QStringLiteral(" (") + entry.Patterns.join(u' ') + u')';
        entries.push_back(std::move(entry));
    }
    return entries;
}
