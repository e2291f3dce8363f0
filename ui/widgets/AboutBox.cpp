// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/AboutBox.h"

#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/desktop/WindowFrame.h"
#include "ui/desktop/WindowPlace.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace {

// A panel with a lowered outer and a raised inner bevel, one pixel each.
class TBevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect outer = rect(); // right() and bottom() are the last pixels
        // One pixel in on each side, so the bevels lie next to each other: a panel of 281 by 161
        // has its outer lines at 0 to 280 and 0 to 160, its inner ones at 1 to 279 and 1 to 159.
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        Frame(painter, outer, shadow, light); // lowered
        Frame(painter, inner, light, shadow); // raised
    }

private:
    static void Frame(QPainter& painter, const QRect& r, const QColor& topLeft,
                      const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn second, so the bottom-left and top-right corner pixels, which both pairs of lines
        // share, take this colour.
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
};

// The box itself: Esc is not a way out (only OK and the close box are), and it stands in the
// middle of the screen, frame included.
class TAboutBoxForm : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // QDialog would reject the box on Esc, so a plain Esc is used up here; other keys go on to
    // QDialog, which lets Enter press the default button.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        Centre();
        // A window manager adds its frame only when the box is mapped: centre once more
        // when it is first on screen, by then the frame is known.
        if (QWindow* window = windowHandle())
            window->installEventFilter(this);
    }

    // The event is only watched, not consumed: the base class's answer is returned, so the window
    // still handles its own expose.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == windowHandle() &&
            windowHandle()->isExposed() && !frameCentred_) {
            // Expose comes again whenever the window is uncovered; without this flag a later one
            // could shift the children a second time.
            frameCentred_ = true;
            // Where Qt draws the title bar (Wayland), the box is made as wide as its caption
            // needs, its contents in the middle.
            if (const int wide = TitleFitWidth(this); wide > width()) {
                // With a needed width of 358 against 298 the shift is 30: the panel goes from x 8
                // to 38 and the OK button from 111 to 141.
                const int shift = (wide - width()) / 2;
                // Direct children only: the labels lie inside the panel and move with it, so
                // shifting them too would count twice.
                for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    child->move(child->pos() + QPoint(shift, 0));
                setFixedWidth(wide);
            }
            // The two differ once Qt knows the frame's margins, and the size that Centre passes on
            // then includes them.
            if (frameGeometry() != geometry())
                Centre();
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    // Belongs to one showing of the box, since Execute builds a new form each time.
    bool frameCentred_ = false;

    void Centre() { CentreOnScreen(this, frameGeometry().size()); }
};

// Plain text keeps markup characters in the fields visible as typed. The parent owns the label,
// which is sized to its text in the parent's font.
QLabel* MakeLabel(QWidget* parent, const char* name, const Bytes& text, int x, int y) {
    auto* label = new QLabel(toQString(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBoxDlg::TAboutBoxDlg(QObject* owner)
    : QObject(owner), ProductName("Tango Masu"_sj), Version("Version 3.0.0.1"_sj),
      Copyright("Copyright (C) Tangomasu Project"_sj),
      Comments("ご意見・ご感想は Tangomasu 開発チームまでお寄せください。"_sj) {}

bool TAboutBoxDlg::Execute() {
    // The title is stored in the field itself, so later calls keep it even if the application's
    // title changes.
    if (ProductName.empty())
        ProductName = Application().Title;

    // An owner that is null or no widget leaves the box without a parent window.
    QWidget* ownerWidget = qobject_cast<QWidget*>(parent());
    TAboutBoxForm box(ownerWidget ? ownerWidget->window() : nullptr);
    UseFixedDialogFrame(&box, Qt::WindowSystemMenuHint);
    box.setObjectName(QStringLiteral("AboutBox"));
    // Set before the children are made, which inherit it. The size is in pixels because the layout
    // below is too.
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    box.setFont(font);
    box.setWindowTitle(toQString(ProductName + "のバージョン情報"_sj));
    box.setFixedSize(298, 213);

    auto* panel = new TBevelPanel(&box);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 281, 161);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(8, 8, 65, 57);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(32, 32)));

    QLabel* product = new QLabel(panel);
    product->setObjectName(QStringLiteral("ProductName"));
    product->setTextFormat(Qt::PlainText);
    QFont productFont(QStringLiteral("Times New Roman"));
    productFont.setPixelSize(21);
    productFont.setBold(true);
    product->setFont(productFont);
    QPalette navy = product->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    product->setPalette(navy);
    product->setText(toQString(ProductName));
    product->move(88, 16);
    // Comes after the font and the text, since the label's size follows from both.
    product->adjustSize();

    MakeLabel(panel, "Version", Version, 120, 48);
    MakeLabel(panel, "Copyright", Copyright, 16, 80);
    QLabel* comments = MakeLabel(panel, "Comments", Comments, 16, 104);
    // MakeLabel sized this label to one unwrapped line; the fixed rectangle set below gives it
    // room to wrap and ends at x 265, inside the panel's 281.
    comments->setWordWrap(true);
    comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    comments->setGeometry(16, 104, 249, 41);

    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(111, 180, 75, 25);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    ok->setFocus();

    // Blocks in its own event loop until the box closes; the box then leaves scope and deletes the
    // child widgets made with new above.
    return box.exec() == QDialog::Accepted;
}
