// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/HelpBook.h"

#include "ui/QtText.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

namespace {

// The help that ships with the program: the name a program asks for, the folder of its pages
// among the built-in resources, and the name it goes by in captions.
struct ShippedHelp {
    const char* FileName; // lower case
    const char* Folder;
    const char* Name;
};
constexpr ShippedHelp kShippedHelp[] = {
    {"tangomasu.hlp", ":/help/", "Tangomasu"},
};

const char* const kContentsPage = "contents.html";
const char* const kIndexFile = "index.txt";

QString ReadUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The pages another page links to, in the order of the links; addresses outside the book and
// anchors within a page are left out.
QStringList LinkedPages(const QString& html) {
    static const QRegularExpression link(
        QStringLiteral(R"(href\s*=\s*"([^"#:/]+\.html)(#[^"]*)?")"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList pages;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (!pages.contains(page))
            pages << page;
    }
    return pages;
}

QString HelpFileNameOf(const Bytes& helpFile) {
    // The name may come with a folder; only the file's own name decides which help it is.
    QString name = toQString(helpFile);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1);
}

} // namespace

std::optional<THelpBook> THelpBook::Find(const Bytes& helpFile) {
    const QString wanted = HelpFileNameOf(helpFile).toCaseFolded();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const ShippedHelp& help : kShippedHelp) {
        if (wanted == QLatin1String(help.FileName))
            return Load(QString::fromUtf8(help.Name), QString::fromUtf8(help.Folder));
    }
    return std::nullopt;
}

std::optional<THelpBook> THelpBook::Load(const QString& name, const QString& folder) {
    THelpBook book;
    book.Name = name;
    book.Folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    book.ContentsPage = QString::fromLatin1(kContentsPage);
    if (!QFile::exists(book.Folder + book.ContentsPage))
        return std::nullopt;

    // Topics in contents order: the pages reached from the contents page, breadth first, then
    // any page that no link reaches, so the search still finds it.
    QStringList order{book.ContentsPage};
    QHash<QString, QString> html;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString path = book.Folder + order[i];
        if (!QFile::exists(path))
            continue;
        html[order[i]] = ReadUtf8(path);
        for (const QString& page : LinkedPages(html[order[i]])) {
            if (!order.contains(page))
                order << page;
        }
    }
    QStringList others = QDir(book.Folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    others.sort();
    for (const QString& page : others) {
        if (!order.contains(page)) {
            order << page;
            html[page] = ReadUtf8(book.Folder + page);
        }
    }
    for (const QString& page : order) {
        if (!html.contains(page))
            continue;
        QTextDocument document;
        document.setHtml(html[page]);
        QString title = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
        if (title.isEmpty())
            title = page;
        book.Topics.push_back({page, title, document.toPlainText()});
    }

    // The index: one keyword and one page a line, separated by a tab; a keyword given on
    // several lines leads to several pages. Lines starting with '#' are remarks.
    const QStringList lines = ReadUtf8(book.Folder + QString::fromLatin1(kIndexFile))
                                  .split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString word = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        const QString page = line.section(QLatin1Char('\t'), 1).trimmed();
        if (word.isEmpty() || book.TopicOf(page) == nullptr)
            continue;
        auto same = std::find_if(book.Keywords.begin(), book.Keywords.end(),
                                 [&](const Keyword& keyword) { return keyword.Word == word; });
        if (same == book.Keywords.end())
            book.Keywords.push_back({word, {page}});
        else if (!same->Pages.contains(page))
            same->Pages << page;
    }
    // Listed in the order of the language, as an index is read.
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        book.Keywords.begin(), book.Keywords.end(),
        [&](const Keyword& a, const Keyword& b) { return collator.compare(a.Word, b.Word) < 0; });
    return book;
}

QUrl THelpBook::UrlOf(const QString& page) const {
    return QUrl(QStringLiteral("qrc") + Folder + page);
}

const THelpBook::Topic* THelpBook::TopicOf(const QString& page) const {
    for (const Topic& topic : Topics) {
        if (topic.Page == page)
            return &topic;
    }
    return nullptr;
}
