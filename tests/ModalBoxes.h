#pragma once
// Answers the next modal box the way a person would: waits for it to appear, then presses a
// key or a named button, and remembers what it showed.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

struct SeenBox {
    bool appeared = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Waits (while the caller's modal loop runs) for a modal widget other than `notThis`, then
// calls `answer` on it. `seen` is filled in when the box is a message box.
inline void WhenModalAppears(std::function<void(QWidget*)> answer, SeenBox* seen = nullptr,
                             QWidget* notThis = nullptr, int timeoutMs = 5000) {
    // One polling timer that deletes itself once it has answered or given up, so nothing
    // outlives the wait.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != notThis && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            if (seen) {
                seen->appeared = true;
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    seen->title = box->windowTitle();
                    seen->text = box->text();
                    seen->icon = box->icon();
                    for (QAbstractButton* b : box->buttons())
                        seen->buttons << b->text();
                    if (box->defaultButton())
                        seen->defaultButton = box->defaultButton()->text();
                }
            }
            answer(modal);
        } else if (waited->elapsed() >= timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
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
