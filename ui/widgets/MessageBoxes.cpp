// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MessageBoxes.h"

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/desktop/WindowFrame.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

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

// One OK button, taken by Enter and Esc alike, under the application title.
void ShowOkBox(QMessageBox::Icon icon, const Bytes& message, QWidget* parent) {
    QMessageBox box(icon, toQString(Application().Title), toQString(message), QMessageBox::NoButton,
                    parent);
    UseFixedDialogFrame(&box); // a caption and a close box, nothing to minimise or maximise
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

bool ConfirmBox(const Bytes& message, QWidget* parent) {
    YesFirstButtonOrder order; // outlives the box
    QMessageBox box(QMessageBox::Question, toQString("確認"_sj), toQString(message),
                    QMessageBox::NoButton, parent);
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
