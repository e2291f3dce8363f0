// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: caption, texts, the place and size of every control, and how it closes (OK and
// Enter close it with OK, the close box without, Esc not at all).

#include "tests/support/ModalBoxes.h"
#include "tests/support/testsupport.h"
#include "ui/Application.h"
#include "ui/QtText.h"
#include "ui/widgets/AboutBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Runs the action on the next modal box once it is up (the box is shown by exec(), so the test
// has to answer it from the event loop). The action must close the box. If no box comes up in
// time, Ran() stays false and the test fails after Execute returns.
class ModalAnswer {
public:
    // Must be constructed before Execute, which blocks in the box's event loop until the box
    // closes. The action gets the box as a QDialog, or null if the modal widget is of another
    // class.
    explicit ModalAnswer(std::function<void(QDialog*)> action)
        : run_(WhenModalAppears([action = std::move(action)](QWidget* box) {
              action(qobject_cast<QDialog*>(box));
          })) {}
    // Exactly one answer counts; zero means that no box came up in time.
    bool Ran() const { return run_->answered == 1; }

private:
    std::shared_ptr<ModalRunState> run_;
};

// Looks the button up by its object name, so that name is part of what these tests rely on.
QPushButton* OkButton(QDialog* box) {
    return box->findChild<QPushButton*>(QStringLiteral("OKButton"));
}

// A plain colour in a known size, so fontsAndLook can recognise the icon in the box by its size
// and a single pixel.
QIcon RedIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, and init before every test function and every
    // data row.
    void initTestCase();
    void init();

    void captionAndTexts();
    void geometry_data();
    void geometry();
    void fontsAndLook();
    void centredAndFixed();
    void closing_data();
    void closing();
    void escapeIsIgnored();
    void emptyProductNameTakesTheTitle();
};

void AboutBoxTest::initTestCase() {
    QApplication::setWindowIcon(RedIcon());
}

void AboutBoxTest::init() {
    // The title belongs to the application and outlives a test; emptyProductNameTakesTheTitle
    // leaves it as "Other", so each test starts by setting it again.
    Application().Title = "Tangomasu"_sj;
}

void AboutBoxTest::captionAndTexts() {
    QWidget owner;
    auto* about = new TAboutBoxDlg(&owner);
    QCOMPARE(about->ProductName, "Tango Masu"_sj);
    QCOMPARE(about->Version, "Version 3.0.0.1"_sj);
    QVERIFY(!about->Copyright.empty());
    QVERIFY(!about->Comments.empty());

    std::map<QString, Bytes> seen;
    Bytes caption;
    // The actions only record values and leave the checks until Execute has returned. A failing
    // QCOMPARE returns from the function it stands in; inside the lambda it would skip the click
    // on OK and leave the box open.
    ModalAnswer answer([&](QDialog* box) {
        caption = fromQString(box->windowTitle()).value_or(Bytes());
        for (const char* name : {"ProductName", "Version", "Copyright", "Comments"}) {
            // A missing label leaves no entry in the map, which later reads as empty Bytes. Text
            // that CP932 cannot encode also becomes empty. Either way the comparison with the
            // non-empty property fails.
            if (auto* label = box->findChild<QLabel*>(QString::fromLatin1(name)))
                seen[QString::fromLatin1(name)] = fromQString(label->text()).value_or(Bytes());
        }
        OkButton(box)->click();
    });
    QVERIFY(about->Execute());
    QVERIFY(answer.Ran());
    QCOMPARE(caption, "Tango Masuのバージョン情報"_sj);
    QCOMPARE(seen[QStringLiteral("ProductName")], about->ProductName);
    QCOMPARE(seen[QStringLiteral("Version")], about->Version);
    QCOMPARE(seen[QStringLiteral("Copyright")], about->Copyright);
    QCOMPARE(seen[QStringLiteral("Comments")], about->Comments);

    // Texts set before Execute are what the box shows.
    about->ProductName = "単語マス"_sj;
    about->Comments = "連絡先の行"_sj;
    // The same dialog object is executed a second time with a new answer, so the box has to take
    // its texts from the properties at each Execute. The changed product name is checked through
    // the caption, which is built from it.
    ModalAnswer again([&](QDialog* box) {
        caption = fromQString(box->windowTitle()).value_or(Bytes());
        seen[QStringLiteral("Comments")] =
            fromQString(box->findChild<QLabel*>(QStringLiteral("Comments"))->text()).value_or("");
        OkButton(box)->click();
    });
    QVERIFY(about->Execute());
    QCOMPARE(caption, "単語マスのバージョン情報"_sj);
    QCOMPARE(seen[QStringLiteral("Comments")], "連絡先の行"_sj);
}

void AboutBoxTest::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("place"); // width or height 0: the label's own size
    // Places are relative to the parent, so the icon at (8, 8) in the panel, itself at (8, 8),
    // sits at (16, 16) in the box. "AboutBox" is the object name expected of the dialog itself.
    QTest::newRow("panel") << "Panel1"
                           << "AboutBox" << QRect(8, 8, 281, 161);
    QTest::newRow("icon") << "ProgramIcon"
                          << "Panel1" << QRect(8, 8, 65, 57);
    QTest::newRow("product name") << "ProductName"
                                  << "Panel1" << QRect(88, 16, 0, 0);
    QTest::newRow("version") << "Version"
                             << "Panel1" << QRect(120, 48, 0, 0);
    QTest::newRow("rights") << "Copyright"
                            << "Panel1" << QRect(16, 80, 0, 0);
    // This label has a fixed size, because its text wraps. In the 281 wide panel, 16 + 249 leaves
    // the same 16 pixels on the right as on the left.
    QTest::newRow("contact") << "Comments"
                             << "Panel1" << QRect(16, 104, 249, 41);
    QTest::newRow("OK") << "OKButton"
                        << "AboutBox" << QRect(111, 180, 75, 25);
}

void AboutBoxTest::geometry() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, place);

    TAboutBoxDlg about;
    QRect got;
    QSize own;
    QString parentGot;
    ModalAnswer answer([&](QDialog* box) {
        if (auto* widget = box->findChild<QWidget*>(name)) {
            got = widget->geometry();
            // Taken while the box is up, with the label's real font and text, so the expected size
            // does not depend on which fonts the system has.
            own = widget->sizeHint();
            parentGot = widget->parentWidget()->objectName();
        }
        OkButton(box)->click();
    });
    about.Execute();
    QVERIFY(answer.Ran());
    // Checked first, since the coordinates mean nothing under another parent. A widget that was
    // not found leaves this name empty and fails here too.
    QCOMPARE(parentGot, parentName);
    QCOMPARE(got.topLeft(), place.topLeft());
    QCOMPARE(got.size(), place.width() == 0 ? own : place.size());
}

void AboutBoxTest::fontsAndLook() {
    TAboutBoxDlg about;
    QFont boxFont, productFont;
    QColor productColour;
    bool wraps = false, isDefault = false, iconRed = false;
    QSize iconSize;
    QImage panel;
    QPalette palette;
    ModalAnswer answer([&](QDialog* box) {
        boxFont = box->font();
        auto* product = box->findChild<QLabel*>(QStringLiteral("ProductName"));
        productFont = product->font();
        productColour = product->palette().color(QPalette::WindowText);
        wraps = box->findChild<QLabel*>(QStringLiteral("Comments"))->wordWrap();
        isDefault = OkButton(box)->isDefault();
        const QPixmap icon = box->findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap();
        iconSize = icon.size();
        // The null test comes first, so no pixel is read from an empty image.
        iconRed = !icon.isNull() && icon.toImage().pixelColor(0, 0) == QColor(Qt::red);
        auto* panelWidget = box->findChild<QWidget*>(QStringLiteral("Panel1"));
        palette = panelWidget->palette();
        // Renders the panel with its children into an image, whose frame pixels are checked below.
        // The image is in device pixels, so the expected 281 by 161 presumes a scale factor of 1.
        panel = panelWidget->grab().toImage();
        OkButton(box)->click();
    });
    about.Execute();
    QVERIFY(answer.Ran());

    // QFont::family gives the family asked for, not the one the system substitutes, so this holds
    // where the font is not installed.
    QCOMPARE(boxFont.family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
    // pixelSize is -1 for a font set in points, so this also checks that the size was given in
    // pixels.
    QCOMPARE(boxFont.pixelSize(), 12);
    QCOMPARE(productFont.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(productFont.pixelSize(), 21);
    QVERIFY(productFont.bold());
    QCOMPARE(productColour, QColor(0, 0, 128));
    QVERIFY(wraps);
    QVERIFY(isDefault);
    QCOMPARE(iconSize, QSize(32, 32));
    QVERIFY(iconRed);

    // A lowered outer bevel (dark at the top left, light at the bottom right) around a raised
    // inner one (the other way round).
    QCOMPARE(panel.size(), QSize(281, 161));
    const QRgb dark = palette.color(QPalette::Dark).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    // With equal colours the pixel checks below could not tell a bevel from a flat frame.
    QVERIFY(dark != light);
    // The image runs from 0 to 280 across and 0 to 160 down. The outer bevel lies on columns 0 and
    // 280 and rows 0 and 160, the inner one a pixel further in, on 1, 279 and 159. Apart from this
    // corner the samples are taken at mid-edge (140 or 80), away from the corners where light and
    // dark meet.
    QCOMPARE(panel.pixel(0, 0), dark);
    QCOMPARE(panel.pixel(140, 0), dark);
    QCOMPARE(panel.pixel(0, 80), dark);
    QCOMPARE(panel.pixel(140, 160), light);
    QCOMPARE(panel.pixel(280, 80), light);
    QCOMPARE(panel.pixel(140, 1), light);
    QCOMPARE(panel.pixel(1, 80), light);
    QCOMPARE(panel.pixel(140, 159), dark);
    QCOMPARE(panel.pixel(279, 80), dark);
}

void AboutBoxTest::centredAndFixed() {
    TAboutBoxDlg about;
    QSize client, minimum, maximum;
    QPoint centre, screenCentre;
    Qt::WindowFlags flags;
    ModalAnswer answer([&](QDialog* box) {
        QTest::qWait(20); // a window manager's frame arrives after the box is shown
        flags = box->windowFlags();
        client = box->size();
        minimum = box->minimumSize();
        maximum = box->maximumSize();
        // The frame is included here, and the screen's whole area is used, not the part left free
        // by a task bar.
        centre = box->frameGeometry().center();
        screenCentre = box->screen()->geometry().center();
        OkButton(box)->click();
    });
    about.Execute();
    QVERIFY(answer.Ran());
    QCOMPARE(client, QSize(298, 213));
    // Minimum and maximum equal to the size are what keep the user from resizing the box.
    QCOMPARE(minimum, QSize(298, 213));
    QCOMPARE(maximum, QSize(298, 213));
    // A fixed-border dialog: a close box, but nothing to minimise or maximise it.
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    // Allows for the rounding of centres to whole pixels: one pixel off in both directions gives a
    // length of 2.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 against %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
}

void AboutBoxTest::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::newRow("OK clicked") << "click" << true;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("Return on the box") << "return on box" << true;
    QTest::newRow("close box") << "close box" << false;
}

// The text in "how" selects the branch; whatever matches none of the three names goes to the close
// box branch.
void AboutBoxTest::closing() {
    QFETCH(QString, how);
    QFETCH(bool, result);

    TAboutBoxDlg about;
    ModalAnswer answer([&](QDialog* box) {
        QPushButton* ok = OkButton(box);
        if (how == QLatin1String("click")) {
            ok->click();
        } else if (how == QLatin1String("enter")) {
            // Sent to the widget with the focus, where a real key press would arrive. If the test
            // window was not given the focus, the box itself takes the key.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                            Qt::Key_Enter);
        } else if (how == QLatin1String("return on box")) {
            // Goes straight to the box, so it has to work without passing through a focused
            // button.
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            // As the window system delivers a click on the close box.
            QCloseEvent close;
            // Sent to the native window's QWindow rather than to the dialog, so the event takes
            // Qt's own route from window to widget. sendEvent delivers it before returning, so an
            // event on the stack will do.
            QApplication::sendEvent(box->windowHandle(), &close);
        }
        if (box->isVisible()) // never leave the test hanging on an open box
            QTimer::singleShot(0, ok, &QPushButton::click);
    });
    QCOMPARE(about.Execute(), result);
    QVERIFY(answer.Ran());
}

void AboutBoxTest::escapeIsIgnored() {
    TAboutBoxDlg about;
    bool openAfterEscape = false;
    ModalAnswer answer([&](QDialog* box) {
        // A plain QDialog closes on Esc. The key is tried by both routes, through the focused
        // widget and directly on the box, since either could reach that default.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                        Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
        // Lets a close that was only queued take effect before the box is checked.
        QCoreApplication::processEvents();
        openAfterEscape = box->isVisible() && QApplication::activeModalWidget() == box;
        OkButton(box)->click();
    });
    QVERIFY(about.Execute()); // closed by the OK afterwards, not by Esc
    QVERIFY(answer.Ran());
    QVERIFY(openAfterEscape);
}

void AboutBoxTest::emptyProductNameTakesTheTitle() {
    TAboutBoxDlg about;
    // An empty name makes Execute fall back on the application's title, for both the caption and
    // the label.
    about.ProductName.clear();
    Application().Title = "Tangomasu"_sj;
    Bytes caption, label;
    ModalAnswer answer([&](QDialog* box) {
        caption = fromQString(box->windowTitle()).value_or(Bytes());
        label = fromQString(box->findChild<QLabel*>(QStringLiteral("ProductName"))->text())
                    .value_or(Bytes());
        OkButton(box)->click();
    });
    QVERIFY(about.Execute());
    QVERIFY(answer.Ran());
    QCOMPARE(caption, "Tangomasuのバージョン情報"_sj);
    QCOMPARE(label, "Tangomasu"_sj);
    QCOMPARE(about.ProductName, "Tangomasu"_sj); // stored, as the box's property

    // A later title does not replace a name already stored.
    Application().Title = "Other"_sj;
    // The first Execute wrote the title into ProductName, so the name is no longer empty and the
    // fallback does not run again. Code that wants the new title has to clear ProductName first.
    ModalAnswer again([&](QDialog* box) {
        caption = fromQString(box->windowTitle()).value_or(Bytes());
        OkButton(box)->click();
    });
    QVERIFY(about.Execute());
    QCOMPARE(caption, "Tangomasuのバージョン情報"_sj);
}

TANGOMASU_GUI_TEST_MAIN(AboutBoxTest)
#include "tst_aboutbox.moc"
