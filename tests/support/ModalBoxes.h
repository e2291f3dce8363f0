// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the tests answer modal windows, as a person would: a run of answers given to
// the modal windows in the order they come up, each told what the window showed. A window is
// fresh when it is on top and is not the one answered last; when a window goes away, the one
// below it is fresh again (the data dialog under its message box). The waiting is done from
// the event loop, since the windows are shown by exec(); it leaves nothing behind once over.

#include "ui/widgets/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// What a modal window showed when it came up: its title, and a message box's text, icon and
// buttons.
struct SeenBox {
    bool appeared = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

inline SeenBox SeenOf(QWidget* modal) {
    SeenBox seen;
    seen.appeared = true;
    seen.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The message as the program gave it, not as it was set in lines for the screen.
        const QVariant message = box->property(kMessageProperty);
        seen.text = message.isValid() ? message.toString() : box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
    }
    return seen;
}

// Closes a modal window as its close box would: a dialog is rejected (its exec() returns),
// any other window closed.
inline void CloseModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// One run of answers and what came of it.
struct ModalRunState {
    std::vector<std::function<void(QWidget*)>> answers; // may grow while the run goes on
    int answered = 0;
    std::vector<SeenBox> seen; // what each answered window showed
    QStringList problems;
    // After the last answer the run watches on, closing and noting any further window, until
    // it is stopped; otherwise it ends with the last answer.
    bool watchToEnd = false;
    bool stopped = false;
    QWidget* notThis = nullptr; // a modal window that is never answered
    // No fresh window for so long while answers remain: the run ends. A window still on top
    // so long after its answer is closed.
    int giveUpMs = 10000;
    int pollMs = 10;

    QPointer<QWidget> last;
    QElapsedTimer quiet;
};

// True when the window an answer is given to is of the kind it expects (`isExpected`). Else
// notes in `run` what was expected (`what`) and what came instead, and closes that window, so
// that the test fails instead of hanging.
inline bool IsExpectedModal(QWidget* modal, bool isExpected, ModalRunState& run,
                            const QString& what) {
    if (isExpected)
        return true;
    const SeenBox seen = SeenOf(modal);
    run.problems << QStringLiteral("%1 was expected, got %2 \"%3\" %4")
                        .arg(what, modal->objectName(), seen.title, seen.text);
    CloseModal(modal);
    return false;
}

namespace modal_boxes_detail {
inline void Poll(const std::shared_ptr<ModalRunState>& run) {
    if (run->stopped)
        return;
    const auto again = [run] { QTimer::singleShot(run->pollMs, qApp, [run] { Poll(run); }); };
    const bool answersLeft = run->answered < int(run->answers.size());
    QWidget* modal = QApplication::activeModalWidget();
    // The window that shows a long read is busy goes by itself: nothing to answer.
    if (modal && modal->objectName() == QLatin1String("BusyIndication")) {
        again();
        return;
    }
    const bool fresh =
        modal && modal != run->notThis && modal->isVisible() && modal != run->last.data();
    if (!fresh) {
        // A window that went away makes the one below it fresh again.
        if (run->last.data() && run->last.data() != modal)
            run->last = nullptr;
        if (modal && modal == run->last.data() && run->quiet.elapsed() > run->giveUpMs) {
            run->problems << QStringLiteral("window \"%1\" stayed after it was answered")
                                 .arg(modal->windowTitle());
            run->quiet.restart();
            CloseModal(modal);
        }
        if (answersLeft && run->quiet.elapsed() > run->giveUpMs) {
            run->problems << QStringLiteral("window %1 never appeared").arg(run->answered + 1);
            return;
        }
        if (answersLeft || run->watchToEnd)
            again();
        return;
    }
    run->last = modal;
    run->quiet.restart();
    // The next poll is due before the answer, which may open a window of its own and wait in
    // it.
    if (run->watchToEnd || run->answered + 1 < int(run->answers.size()))
        again();
    if (!answersLeft) {
        run->problems << QStringLiteral("unexpected window %1 \"%2\"")
                             .arg(modal->objectName(), modal->windowTitle());
        CloseModal(modal);
        return;
    }
    run->seen.push_back(SeenOf(modal));
    const auto answer = run->answers[std::size_t(run->answered++)];
    answer(modal);
}
} // namespace modal_boxes_detail

// Starts answering the modal windows of `run` from the event loop.
inline void StartModalRun(const std::shared_ptr<ModalRunState>& run) {
    run->quiet.start();
    QTimer::singleShot(0, qApp, [run] { modal_boxes_detail::Poll(run); });
}

// Waits (while the caller's modal loops run) for a modal widget other than `notThis`, then
// calls `answer` on it. `seen`, when given, is filled in as the window comes up and must
// outlive the wait.
inline std::shared_ptr<ModalRunState> WhenModalAppears(std::function<void(QWidget*)> answer,
                                                       SeenBox* seen = nullptr,
                                                       QWidget* notThis = nullptr,
                                                       int timeoutMs = 5000) {
    auto run = std::make_shared<ModalRunState>();
    run->notThis = notThis;
    run->giveUpMs = timeoutMs;
    run->answers.push_back([answer = std::move(answer), seen](QWidget* modal) {
        if (seen)
            *seen = SeenOf(modal);
        answer(modal);
    });
    StartModalRun(run);
    return run;
}

inline void AnswerNextBoxWithKey(Qt::Key key, SeenBox* seen = nullptr, QWidget* notThis = nullptr) {
    WhenModalAppears([key](QWidget* box) { QTest::keyClick(box, key); }, seen, notThis);
}

inline void AnswerNextBoxWithButton(const QString& objectName, SeenBox* seen = nullptr,
                                    QWidget* notThis = nullptr) {
    WhenModalAppears(
        [objectName](QWidget* box) {
            if (auto* button = box->findChild<QAbstractButton*>(objectName))
                button->click();
        },
        seen, notThis);
}

inline void CloseNextBox(SeenBox* seen = nullptr, QWidget* notThis = nullptr) {
    WhenModalAppears([](QWidget* box) { box->close(); }, seen, notThis);
}
