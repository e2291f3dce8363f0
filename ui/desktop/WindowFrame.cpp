// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/WindowFrame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <QWindow>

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

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The four values of _NET_FRAME_EXTENTS (left, right, top, bottom) on `window`, if it has them.
bool ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents,
                      QMargins& frame) {
    bool found = false;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
            found = true;
        }
        std::free(reply);
    }
    return found;
}

// Whether the window manager lists `atom` among what it supports.
bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
    bool supported = false;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, InternAtom(connection, "_NET_SUPPORTED"),
                             XCB_ATOM_ATOM, 0, 1024),
            nullptr)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
        for (int i = 0; i < count && !supported; ++i)
            supported = atoms[i] == atom;
        std::free(reply);
    }
    return supported;
}

// Asks the window manager which frame it would draw around the unmapped `window`; it answers
// by setting _NET_FRAME_EXTENTS on the window.
bool RequestFrameExtents(QWidget* window, QMargins& frame) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
    if (ReadFrameExtents(connection, id, extents, frame))
        return true;
    const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_window_t root = 0;
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr)) {
        root = tree->root;
        std::free(tree);
    }
    // KWin 5.27 neither lists nor answers the request: there the frame is known once the
    // window is mapped.
    if (!root || !Supported(connection, root, request))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200) {
        if (ReadFrameExtents(connection, id, extents, frame))
            return true;
        QThread::msleep(5);
    }
    return false;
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

QMargins KnownFrame(QWidget* window) {
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
#ifdef TANGOMASU_MOTIF_HINTS
        // The window manager's own word, which Qt may not have read again yet.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            QMargins frame;
            if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
                connection &&
                ReadFrameExtents(connection, static_cast<xcb_window_t>(window->winId()),
                                 InternAtom(connection, "_NET_FRAME_EXTENTS"), frame))
                return frame;
        }
#endif
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    // Asked once per window: the answer does not change while the window waits to be shown.
    const QVariant asked = window->property("tangomasuFrameBeforeMap");
    if (asked.isValid())
        return asked.value<QMargins>();
    QMargins frame;
#ifdef TANGOMASU_MOTIF_HINTS
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        RequestFrameExtents(window, frame);
#endif
    if (frame.isNull() && window->windowHandle() && window->windowHandle()->handle())
        frame = window->windowHandle()->frameMargins(); // a title bar Qt draws itself
    window->setProperty("tangomasuFrameBeforeMap", QVariant::fromValue(frame));
    return frame;
}

void ReturnKeyboardToModalBox() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focus) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (!focus || !modal || focus == modal)
            return;
        // A window the box itself has opened (its own box or popup) keeps the keyboard.
        for (QWindow* w = focus; w; w = w->transientParent())
            if (w == modal)
                return;
        // After the activation has been handled: the box asks for the keyboard back.
        QMetaObject::invokeMethod(
            modal,
            [box = QPointer<QWindow>(modal)] {
                if (box && box == QGuiApplication::modalWindow() &&
                    QGuiApplication::focusWindow() != box) {
                    box->raise();
                    box->requestActivate();
                }
            },
            Qt::QueuedConnection);
    });
}

int TitleFitWidth(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!handle || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
        handle->frameMargins() != QMargins(3, 30, 3, 3))
        return 0;
    // The bar is the client and the two sides wide; the title, drawn in the application's
    // font at 14 pixels, must end 5 pixels before the minimise button: 8 + 3 × 18 + 2 × 5
    // pixels from the bar's right end.
    constexpr int sides = 6, buttons = 8 + 3 * 18 + 2 * 5 + 5;
    QFont font;
    font.setPixelSize(14);
    const int title = QFontMetrics(font).horizontalAdvance(handle->title()) + 4;
    return title + 2 * buttons - sides;
}

bool FrameMayFollow() {
#ifdef TANGOMASU_MOTIF_HINTS
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    bool running = false;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root,
                             InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0,
                             1),
            nullptr)) {
        running = xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    return running;
#else
    return false;
#endif
}

QRect OuterOnScreen(QWidget* window) {
#ifdef TANGOMASU_MOTIF_HINTS
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection && QGuiApplication::platformName() == QLatin1String("xcb") &&
        window->windowHandle() && window->windowHandle()->isExposed()) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr)) {
            const QRect client(at->dst_x, at->dst_y, window->width(), window->height());
            std::free(at);
            return client.marginsAdded(KnownFrame(window));
        }
    }
#endif
    return window->frameGeometry();
}
