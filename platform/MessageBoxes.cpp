#include "platform/MessageBoxes.h"

#include "platform/Application.h"
#include "platform/QtText.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
QString ApplicationTitle() {
    return toQString(Application().Title);
}
} // namespace

bool ConfirmBox(const Bytes& message, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, toQString("確認"_sj), toQString(message),
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(toQString("はい(&Y)"_sj), QMessageBox::YesRole);
    QPushButton* no = box.addButton(toQString("いいえ(&N)"_sj), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("Yes"));
    no->setObjectName(QStringLiteral("No"));
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void InformationBox(const Bytes& message, QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), toQString(message),
                    QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void ErrorBox(const Bytes& message, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), toQString(WithFullStop(message)),
                    QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}
