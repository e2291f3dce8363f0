// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

// Only where the build found libxcb (Linux and the like) and Qt has its X11 plugin; nested, so
// that a Qt without the xcb feature (Windows) never evaluates its test.
#ifdef TANGOMASU_HAVE_XCB
#if QT_CONFIG(xcb)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#define TANGOMASU_MOTIF_HINTS 1
#endif
#endif

namespace {

#ifdef TANGOMASU_MOTIF_HINTS
// The Motif window manager hints, which X11 window managers read for what a window's frame
// offers: five 32-bit values (flags, functions, decorations, input mode, status).
enum : std::uint32_t {
    MwmHintsFunctions = 1u << 0,
    MwmHintsDecorations = 1u << 1,
    MwmFuncAll = 1u << 0,
    MwmFuncResize = 1u << 1,
    MwmFuncMove = 1u << 2,
    MwmFuncMinimize = 1u << 3,
    MwmFuncMaximize = 1u << 4,
    MwmFuncClose = 1u << 5,
    MwmDecorAll = 1u << 0,
    MwmDecorBorder = 1u << 1,
    MwmDecorResizeHandle = 1u << 2,
    MwmDecorTitle = 1u << 3,
    MwmDecorMenu = 1u << 4,
    MwmDecorMinimize = 1u << 5,
    MwmDecorMaximize = 1u << 6,
};

// Takes resizing, minimising and maximising out of the hints Qt wrote for the window, keeping
// the rest of its choices (title, close box, menu, modality).
void WriteFixedFrameHints(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::uint32_t hints[5] = {0, 0, 0, 0, 0};
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, atom->atom, atom->atom, 0, 5),
            nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= int(sizeof hints))
            std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
        std::free(reply);
    }
    std::uint32_t& flags = hints[0];
    std::uint32_t& functions = hints[1];
    std::uint32_t& decorations = hints[2];
    if (!(flags & MwmHintsFunctions) || (functions & MwmFuncAll))
        functions = MwmFuncMove | MwmFuncClose;
    if (!(flags & MwmHintsDecorations) || (decorations & MwmDecorAll))
        decorations = MwmDecorBorder | MwmDecorTitle | MwmDecorMenu;
    flags |= MwmHintsFunctions | MwmHintsDecorations;
    functions &= ~(MwmFuncResize | MwmFuncMinimize | MwmFuncMaximize);
    decorations &= ~(MwmDecorResizeHandle | MwmDecorMinimize | MwmDecorMaximize);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32, 5,
                        hints);
    xcb_flush(connection);
    std::free(atom);
}

// Writes the hints when the window is shown: by then Qt has made the native window and
// written its own, and it maps the window only afterwards, so the window manager reads ours.
class FixedFrameHints : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent() &&
            QGuiApplication::platformName() == QLatin1String("xcb"))
            WriteFixedFrameHints(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};
#endif

} // namespace

void UseFixedDialogFrame(QWidget* window, Qt::WindowFlags extra) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | extra);
#ifdef TANGOMASU_MOTIF_HINTS
    window->installEventFilter(new FixedFrameHints(window));
#endif
}
