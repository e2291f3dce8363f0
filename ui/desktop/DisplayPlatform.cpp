// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/DisplayPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <csignal>
#include <sys/types.h>
#endif

QByteArray DisplayPlatformFor(const QByteArray& chosen, const QByteArray& x11Display,
                              const QByteArray& waylandDisplay, const QByteArray& sessionType) {
    // Qt takes an empty QT_QPA_PLATFORM for an unset one, and so do we.
    if (!chosen.isEmpty())
        return {};
    // The same signs of a Wayland session that Qt itself goes by.
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (x11Display.isEmpty() || !wayland)
        return {};
    // An ordered list: Qt tries xcb first and, when it cannot connect to the X server (XWayland
    // not started, not installed, or a stale DISPLAY), goes on to Wayland instead of giving up.
    return QByteArrayLiteral("xcb;wayland");
}

void ChooseDisplayPlatform() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QByteArray platform =
        DisplayPlatformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                           qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
#endif
}

namespace {

// The module a session's own name for its input method stands for: fcitx 5 answers to both of
// its names, and its Qt module is "fcitx5".
QByteArray ModuleNamed(QByteArray name) {
    name = name.trimmed().toLower();
    if (name.startsWith("@im="))
        name = name.mid(4);
    if (name == "ibus")
        return name;
    if (name == "fcitx" || name == "fcitx5")
        return QByteArrayLiteral("fcitx5");
    return {};
}

} // namespace

QByteArray InputMethodModuleFor(const InputMethodSession& session) {
    if (session.moduleChosen)
        return {};
    QByteArray module = ModuleNamed(session.gtkModule);
    if (module.isEmpty())
        module = ModuleNamed(session.xModifiers);
    if (module.isEmpty() && session.ibusRunning)
        module = QByteArrayLiteral("ibus");
    return session.installed.contains(module) ? module : QByteArray();
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

// Where the IBus daemon of this display writes its address, as IBus and Qt's module find it:
// IBUS_ADDRESS_FILE, else a file named after the machine and the display (the Wayland one
// first) in the user's configuration folder.
QString IbusAddressFile() {
    if (qEnvironmentVariableIsSet("IBUS_ADDRESS_FILE"))
        return qEnvironmentVariable("IBUS_ADDRESS_FILE");
    QByteArray host = "unix";
    QByteArray number = "0";
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        number = qgetenv("WAYLAND_DISPLAY");
    } else {
        const QByteArray display = qgetenv("DISPLAY");
        const qsizetype colon = display.indexOf(':');
        if (colon < 0)
            return {};
        if (colon > 0)
            host = display.left(colon);
        number = display.mid(colon + 1);
        if (const qsizetype dot = number.indexOf('.'); dot >= 0)
            number.truncate(dot);
    }
    QByteArray machine;
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            machine = file.readLine().trimmed();
            if (!machine.isEmpty())
                break;
        }
    }
    if (machine.isEmpty())
        return {};
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/ibus/bus/") +
           QString::fromLocal8Bit(machine + '-' + host + '-' + number);
}

bool IbusRunning() {
    if (qEnvironmentVariableIsSet("IBUS_ADDRESS"))
        return true;
    QFile file(IbusAddressFile());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    bool address = false;
    long pid = -1;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("IBUS_ADDRESS=") && line.size() > 13)
            address = true;
        else if (line.startsWith("IBUS_DAEMON_PID="))
            pid = line.mid(16).toLong();
    }
    return address && pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0;
}

// The input method modules Qt would find: in its own plugin folder and in QT_PLUGIN_PATH.
QByteArrayList InstalledInputMethods() {
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    QByteArrayList modules;
    const struct {
        const char* module;
        const char* file;
    } known[] = {{"ibus", "libibusplatforminputcontextplugin.so"},
                 {"fcitx5", "libfcitx5platforminputcontextplugin.so"}};
    for (const auto& candidate : known)
        for (const QString& folder : folders)
            if (QFile::exists(folder + QStringLiteral("/platforminputcontexts/") +
                              QLatin1String(candidate.file))) {
                modules << candidate.module;
                break;
            }
    return modules;
}

} // namespace
#endif

void ChooseInputMethod() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    InputMethodSession session;
    session.moduleChosen = qEnvironmentVariableIsSet("QT_IM_MODULE");
    if (session.moduleChosen)
        return;
    session.gtkModule = qgetenv("GTK_IM_MODULE");
    session.xModifiers = qgetenv("XMODIFIERS");
    session.ibusRunning = IbusRunning();
    session.installed = InstalledInputMethods();
    const QByteArray module = InputMethodModuleFor(session);
    if (!module.isEmpty())
        qputenv("QT_IM_MODULE", module);
#endif
}

GtkAccessibilityOff::GtkAccessibilityOff() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsSet("NO_AT_BRIDGE")) {
        qputenv("NO_AT_BRIDGE", "1");
        set_ = true;
    }
#endif
}

GtkAccessibilityOff::~GtkAccessibilityOff() {
    if (set_)
        qunsetenv("NO_AT_BRIDGE");
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

// Fusion's light palette, spelt out: Qt 6.4 derives the style's standard palette from the
// desktop's colour scheme (GTK_THEME=...:dark makes it dark, whatever the theme module).
QPalette LightPalette() {
    const QColor face(0xef, 0xef, 0xef);
    QPalette palette(face, face); // the shades of a light button face and window
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0xbe, 0xbe, 0xbe));
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return palette;
}

} // namespace
#endif

void UseOwnLook() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(LightPalette());
#endif
}
