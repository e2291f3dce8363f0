// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer's search: the full-text search of a book's topics and the folding by which
// the search and the keyword filter compare text.

#include "ui/help/HelpBook.h"

#include <QList>
#include <QString>

// Text as the search compares it: letters and kana of either width alike, case ignored.
QString FoldedForSearch(const QString& text);

// The topics whose title or text holds every word of the query, folded alike, in contents
// order. An empty query finds nothing.
QList<const THelpBook::Topic*> SearchTopics(const THelpBook& book, const QString& query);
