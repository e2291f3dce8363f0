// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Accessibility.h"

#include "ui/QtText.h"

#include <QAccessibleWidget>
#include <QTimer>

namespace {

// The announcer's name is the message it says.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(TAnnouncer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const TAnnouncer*>(widget())->LastAnnouncement();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ProgramControls(const QString& className, QObject* object) {
    if (className == QLatin1String("TAnnouncer"))
        return new AnnouncerAccessible(static_cast<TAnnouncer*>(object));
    // A panel groups what it holds (the board's cells, the toolbar, the banners); Qt would
    // call it a frame, which a screen reader says of windows.
    if (className == QLatin1String("TPanel"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (className == QLatin1String("TControlGroup"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (className == QLatin1String("TImage"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(ProgramControls);
        return true;
    }();
    (void)installed;
}

TControlGroup::TControlGroup(const char* name, const Bytes& accessibleName, QWidget* parent)
    : QWidget(parent) {
    InstallAccessibleRoles();
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(toQString(accessibleName));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    InstallAccessibleRoles();
    setObjectName(QStringLiteral("Announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TAnnouncer::Announce(const Bytes& message) {
    if (message.empty())
        return;
    if (pending_.isEmpty())
        QTimer::singleShot(0, this, &TAnnouncer::SayPending);
    pending_ << toQString(message);
}

void TAnnouncer::SayPending() {
    if (pending_.isEmpty())
        return;
    said_ = pending_.join(QLatin1Char(' '));
    pending_.clear();
    // Hidden and shown again: the screen reader hears each appearance, even of the same text.
    hide();
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    show();
}
