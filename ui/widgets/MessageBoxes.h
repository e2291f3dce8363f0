// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three modal boxes the program asks and tells through, and the guard every event
// handler runs in: a failure raised by the platform shows the error box and skips the rest
// of the handler, and no exception ever reaches the event loop.

#include "core/files/IoError.h"
#include "core/files/PlatformError.h"
#include "core/text/Text.h"

#include <QFontMetrics>
#include <QObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <new>

// Caption "確認", a question mark, はい(&Y) (default, Enter) and いいえ(&N) (Esc). True only
// for はい; いいえ, Esc and the close box all mean no.
bool ConfirmBox(const Bytes& message, QWidget* parent);

// The application title as caption, no icon, one OK button taken by Enter and Esc.
void InformationBox(const Bytes& message, QWidget* parent);

// The application title as caption, the error icon, one OK button; the message gets the
// full-stop rule.
void ErrorBox(const Bytes& message, QWidget* parent);

// A box's message laid out in lines of at most `width` pixels in `metrics`' font: each of the
// message's own lines stays whole where it fits, and a longer one is broken only where
// Japanese allows a break: never before a closing bracket, a full stop or comma, a small
// kana, a prolonged sound mark or ん, never after an opening bracket, and inside Latin text
// only at a space. The boxes show their message so, wide enough for its longest line.
QString LinesForBox(const QString& message, const QFontMetrics& metrics, int width);
// The property of a box that holds its message as it was given, without the line breaks of
// LinesForBox that its text may have.
inline constexpr const char* kMessageProperty = "tangomasuMessage";

// Runs a handler's steps; a failure ends them and is shown in the error box.
template <class Steps> void Guarded(QWidget* owner, Steps&& steps) {
    try {
        steps();
    } catch (const PlatformError& error) {
        ErrorBox(error.message(), owner);
    } catch (const std::bad_alloc&) {
        // The library's own text is English and says nothing to the user.
        ErrorBox(OutOfMemoryText(), owner);
    } catch (const std::exception& error) {
        ErrorBox(Bytes(error.what()), owner);
    }
}

// Wires a control's event to a handler of its window, run inside the guard.
template <class Sender, class Signal, class Window>
void ConnectHandler(Sender* sender, Signal signal, Window* window, void (Window::*handler)()) {
    QObject::connect(sender, signal, window, [window, handler] {
        Guarded(window, [window, handler] { (window->*handler)(); });
    });
}
