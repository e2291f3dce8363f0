// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MessageBoxes.h"

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/desktop/WindowPlace.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>

namespace {

// Lays out a button box as the program's boxes have always been laid out, はい left of いいえ,
// whatever the desktop: Qt follows the desktop's convention, and GNOME's (also XFCE's,
// Cinnamon's, MATE's and LXDE's) puts No first, so that a player clicking the left button to
// quit would say no. Everything else is the application's own style.
class YesFirstButtonOrder : public QProxyStyle {
public:
    YesFirstButtonOrder() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A message box centred over its owner, frame and all. Qt centres a box before it has its
// final size, which it takes only when shown: the box stood some 40 pixels above the middle.
class TMessageBox : public QMessageBox {
public:
    TMessageBox(Icon icon, const QString& title, QWidget* owner)
        : QMessageBox(icon, title, QString(), NoButton, owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // the box has its size now, and is not mapped yet
        if (QWidget* owner = parentWidget())
            CentreOver(this, owner->window());
    }
};

// Characters a line may not begin with (the line-start rule of Japanese typesetting, with ん
// as strict setting has it) and characters a line may not end with.
bool NoLineStart(QChar c) {
    static const QString characters = QString::fromUtf8(
        "、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐～…‥）］｝」』〕〉》】〙〗’”"
        "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿんン"
        "ｧｨｩｪｫｯｬｭｮｰﾞﾟﾝ｡､｣･"
        ")]}>,.!?:;%'\"");
    return characters.contains(c);
}

bool NoLineEnd(QChar c) {
    static const QString characters = QString::fromUtf8("（［｛「『〔〈《【〘〖‘“｢([{<");
    return characters.contains(c);
}

// Latin letters and digits run together into words, broken only at spaces.
bool InWord(QChar c) {
    return c.unicode() < 0x80 && !c.isSpace() && !NoLineEnd(c) && !NoLineStart(c);
}

bool BreakAllowed(const QString& line, qsizetype at) {
    const QChar before = line[at - 1], after = line[at];
    if (after.isSpace() || before.isSpace())
        return true;
    if (NoLineStart(after) || NoLineEnd(before))
        return false;
    return !(InWord(before) && InWord(after));
}

// Breaks one line greedily at the last allowed place that still fits; where no place fits
// (a single word wider than the box), at the first allowed one after it.
QStringList BreakLine(const QString& line, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString rest = line;
    while (metrics.horizontalAdvance(rest) > width) {
        qsizetype best = -1;
        for (qsizetype at = 1; at < rest.size(); ++at) {
            if (!BreakAllowed(rest, at))
                continue;
            const bool tooWide = metrics.horizontalAdvance(rest.left(at)) > width;
            if (tooWide && best > 0)
                break;
            best = at;
            if (tooWide)
                break;
        }
        if (best <= 0)
            break;
        lines << rest.left(best).trimmed();
        rest = rest.mid(best).trimmed();
    }
    lines << rest;
    return lines;
}

// Sets the box's message in lines that fit the screen, and the box wide enough for them: Qt
// would wrap any message wider than 500 pixels, and anywhere between two kana.
void SetMessage(QMessageBox& box, const QString& message, QWidget* parent) {
    box.setText(message);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !screen)
        return;
    // The room beside the icon inside the box's margins, on the screen's available width.
    const int width = std::max(200, screen->availableGeometry().width() * 9 / 10 - 120);
    const QFontMetrics metrics(label->font());
    const QString lines = LinesForBox(message, metrics, width);
    box.setText(lines);
    box.setProperty(kMessageProperty, message);
    int widest = 0;
    for (const QString& line : lines.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // One pixel more than the text: the label then never finds a reason to wrap it again.
    label->setMinimumWidth(widest + 1);
}

// One OK button, taken by Enter and Esc alike, under the application title.
void ShowOkBox(QMessageBox::Icon icon, const Bytes& message, QWidget* parent) {
    TMessageBox box(icon, toQString(Application().Title), parent);
    SetMessage(box, toQString(message), parent);
    UseFixedDialogFrame(&box); // a caption and a close box, nothing to minimise or maximise
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

QString LinesForBox(const QString& message, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& line : message.split(QLatin1Char('\n')))
        lines << BreakLine(line, metrics, width);
    return lines.join(QLatin1Char('\n'));
}

bool ConfirmBox(const Bytes& message, QWidget* parent) {
    YesFirstButtonOrder order; // outlives the box
    TMessageBox box(QMessageBox::Question, toQString("確認"_sj), parent);
    SetMessage(box, toQString(message), parent);
    UseFixedDialogFrame(&box); // a caption and a close box, nothing to minimise or maximise
    QPushButton* yes = box.addButton(toQString("はい(&Y)"_sj), QMessageBox::YesRole);
    QPushButton* no = box.addButton(toQString("いいえ(&N)"_sj), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("Yes"));
    no->setObjectName(QStringLiteral("No"));
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    if (auto* buttons = box.findChild<QDialogButtonBox*>())
        buttons->setStyle(&order);
    box.exec();
    return box.clickedButton() == yes;
}

void InformationBox(const Bytes& message, QWidget* parent) {
    ShowOkBox(QMessageBox::NoIcon, message, parent);
}

void ErrorBox(const Bytes& message, QWidget* parent) {
    ShowOkBox(QMessageBox::Critical, WithFullStop(message), parent);
}
