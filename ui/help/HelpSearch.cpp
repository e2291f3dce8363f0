// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/HelpSearch.h"

#include <QStringList>
#include <algorithm>

QString FoldedForSearch(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

// The result points into `book.Topics`, so it is usable while that book lives and its topics stay
// unchanged.
QList<const THelpBook::Topic*> SearchTopics(const THelpBook& book, const QString& query) {
    const QStringList words =
        FoldedForSearch(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<const THelpBook::Topic*> found;
    if (words.isEmpty())
        return found;
    for (const THelpBook::Topic& topic : book.Topics) {
        // Title and text are searched as one string. The words hold no white space, so none can
        // match across the line break that joins them.
        const QString text = FoldedForSearch(topic.Title + QLatin1Char('\n') + topic.Text);
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString& word) { return text.contains(word); }))
            found << &topic;
    }
    return found;
}
