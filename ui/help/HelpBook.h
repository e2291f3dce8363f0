// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A help book: the help shipped with the program (HTML pages built in as resources) as the
// help viewer reads it, its pages in contents order and its keyword index, and the help file
// name that stands for it.

#include "core/text/Text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// One help file as the viewer knows it: its pages in contents order and its keyword index.
class THelpBook {
public:
    struct Topic {
        QString Page;  // file name within the book's folder, "bingo.html"
        QString Title; // the page's <title>
        QString Text;  // its plain text, for the full-text search
    };
    struct Keyword {
        QString Word;
        QStringList Pages;
    };

    // The help that a help file name stands for, compared without regard to case
    // ("Tangomasu.hlp", "TANGOMASU.HLP"), or nothing when the program ships no such help.
    static std::optional<THelpBook> Find(const Bytes& helpFile);
    // Reads a book from a folder of HTML pages with an index file; nothing when the folder holds
    // no contents page.
    static std::optional<THelpBook> Load(const QString& name, const QString& folder);

    QString Name;         // shown in captions: "Tangomasu"
    QString Folder;       // ":/help/"
    QString ContentsPage; // "contents.html"
    QList<Topic> Topics;  // the contents page first, then the pages in the order it links them
    QList<Keyword> Keywords;

    QUrl UrlOf(const QString& page) const;
    const Topic* TopicOf(const QString& page) const;
};
