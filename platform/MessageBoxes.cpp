/*
 * Modal message boxes: each call blocks in exec() until the user answers, and CP932 text passes
 * through toQString on its way to Qt. The information and error boxes share one OK-only builder,
 * while the question box adds its own two buttons and returns the choice as a bool.
 */
#include "platform/MessageBoxes.h"

#include "platform/Application.h"
#include "platform/QtText.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// A message box has a caption and a close box, nothing to minimise or maximise.
void UseFixedDialogFrame(QMessageBox& box) {
    // setWindowFlags replaces the whole set, so the title and close button hints must be listed
    // again beside CustomizeWindowHint.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

// One OK button, taken by Enter and Esc alike, under the application title.
void ShowOkBox(QMessageBox::Icon icon, const Bytes& message, QWidget* parent) {
    QMessageBox box(icon, toQString(Application().Title), toQString(message), QMessageBox::NoButton,
                    parent);
    UseFixedDialogFrame(box);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

bool ConfirmBox(const Bytes& message, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, toQString("確認"_sj), toQString(message),
                    QMessageBox::NoButton, parent);
    UseFixedDialogFrame(box);
    QPushButton* yes = box.addButton(toQString("はい(&Y)"_sj), QMessageBox::YesRole);
    QPushButton* no = box.addButton(toQString("いいえ(&N)"_sj), QMessageBox::NoRole);
    // Object names stay the same whatever the Japanese captions say.
    yes->setObjectName(QStringLiteral("Yes"));
    no->setObjectName(QStringLiteral("No"));
    box.setDefaultButton(yes);
    // Esc and the close box count as No, so dismissing the question returns false.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void InformationBox(const Bytes& message, QWidget* parent) {
    ShowOkBox(QMessageBox::NoIcon, message, parent);
}

void ErrorBox(const Bytes& message, QWidget* parent) {
    ShowOkBox(QMessageBox::Critical, WithFullStop(message), parent);
}
