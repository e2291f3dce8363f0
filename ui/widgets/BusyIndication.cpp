// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/BusyIndication.h"

#include "ui/QtText.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>

#include <atomic>

namespace {

std::atomic<long long> showAfterMs{500};

// The window is redrawn and the window system answered this often while the read goes on.
constexpr qint64 UpdateMs = 50;

// "1,234 MB": the size a person reads at a glance.
QString Megabytes(std::uint64_t bytes) {
    return QLocale(QLocale::Japanese).toString(static_cast<qulonglong>(bytes / 1000000)) +
           QStringLiteral(" MB");
}

} // namespace

BusyIndication::BusyIndication(QWidget* owner, Bytes fileName)
    : owner_(owner), fileName_(std::move(fileName)) {
    started_.start();
}

BusyIndication::~BusyIndication() {
    delete window_.data();
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

ReadProgress BusyIndication::Progress() {
    return [this](std::uint64_t done, std::uint64_t size) { Update(done, size); };
}

void BusyIndication::Update(std::uint64_t done, std::uint64_t size) {
    if (!waitCursor_) {
        if (started_.elapsed() < showAfterMs.load())
            return;
        waitCursor_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto* window = new QProgressDialog(owner_);
        window->setObjectName(QStringLiteral("BusyIndication"));
        window->setWindowTitle(owner_ ? owner_->windowTitle() : QString());
        window->setCancelButton(nullptr);
        window->setWindowModality(Qt::WindowModal);
        window->setMinimumDuration(0);
        window->setAutoClose(false);
        window->setAutoReset(false);
        // Thousandths of the file, so that any size fits the bar's range.
        window->setRange(0, 1000);
        window->setLabelText(toQString(fileName_ + " ("_sj) + Megabytes(size) +
                             toQString(")を読み込んでいます"_sj));
        window_ = window;
        window->show();
        lastUpdate_.invalidate();
    }
    if (lastUpdate_.isValid() && lastUpdate_.elapsed() < UpdateMs)
        return;
    lastUpdate_.start();
    if (window_ && size > 0)
        window_->setValue(static_cast<int>(std::min<std::uint64_t>(done, size) * 1000 / size));
    // Paints the window and answers the window system. Input to the owner's window is refused
    // meanwhile by the progress window's modality, so no command starts inside this one.
    QCoreApplication::processEvents();
}

namespace busy_testing {
void ShowAfter(std::chrono::milliseconds delay) {
    showAfterMs.store(delay.count());
}
} // namespace busy_testing
