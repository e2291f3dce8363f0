// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows that the program is busy while a long file read runs on the one UI thread. Nothing is
// shown for a read that ends within half a second; after that the mouse pointer becomes the
// wait cursor and a small window over `owner` tells which file is read, its size and how far
// the read has come. The owner's window takes no input meanwhile (the progress window is
// modal to it), while the progress window is painted and the window system sees a program
// that answers.

#include "core/text/Text.h"
#include "core/files/TextFile.h"

#include <QElapsedTimer>
#include <QPointer>

#include <chrono>
#include <cstdint>

class QProgressDialog;
class QWidget;

class BusyIndication {
public:
    BusyIndication(QWidget* owner, Bytes fileName);
    ~BusyIndication();
    BusyIndication(const BusyIndication&) = delete;
    BusyIndication& operator=(const BusyIndication&) = delete;

    // What the reader is given: told how many bytes of the file are done.
    ReadProgress Progress();

    // True once the indication has been shown.
    bool Shown() const { return waitCursor_; }

private:
    void Update(std::uint64_t done, std::uint64_t size);

    QWidget* owner_;
    Bytes fileName_;
    QElapsedTimer started_;
    QElapsedTimer lastUpdate_;
    bool waitCursor_ = false;
    QPointer<QProgressDialog> window_;
};

namespace busy_testing {
// From now on the indication shows after `delay` instead of half a second.
void ShowAfter(std::chrono::milliseconds delay);
} // namespace busy_testing
