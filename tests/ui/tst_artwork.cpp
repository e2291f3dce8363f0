// SPDX-License-Identifier: GPL-3.0-or-later
// The artwork compiled into the program: every picture, glyph and the icon loads from the
// resources at its own size, the glyphs stay sharp at their 16 px size, the disabled glyphs
// are greyed copies, and the larger pictures gain detail on a 200 % screen instead of being
// blown up.

#include "ui/widgets/Widgets.h"

#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>
#include <cstdlib>

namespace {

const QString kArtDir = QStringLiteral(":/art/");

struct ArtFile {
    const char* name;
    int width;
    int height;
};

// The names the windows load, with the size each control expects.
const ArtFile kArtwork[] = {
    {"background.svg", 640, 430}, {"banner.svg", 357, 50},
    {"title.svg", 480, 360},      {"icon.svg", 32, 32},
    {"glyph-ok.svg", 16, 16},     {"glyph-cancel.svg", 16, 16},
    {"glyph-hint.svg", 16, 16},   {"glyph-hint-disabled.svg", 16, 16},
    {"glyph-start.svg", 16, 16},  {"glyph-start-disabled.svg", 16, 16},
    {"glyph-quit.svg", 16, 16},   {"glyph-quit-disabled.svg", 16, 16},
    {"glyph-open.svg", 16, 16},   {"glyph-save.svg", 16, 16},
    {"glyph-import.svg", 16, 16}, {"glyph-clear.svg", 16, 16},
    {"glyph-check.svg", 16, 16},
};

// Renders a picture the way a widget does on a screen with the given scale: the painter
// works in the picture's own pixels, the image holds scale times as many.
QImage Render(const QString& path, QSize size, qreal scale = 1.0) {
    QSvgRenderer renderer(path);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The picture laid on the grey of a button face, so that transparent parts count as grey.
QImage OnButtonFace(const QImage& image) {
    QImage out(image.size(), QImage::Format_ARGB32);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter painter(&out);
    painter.drawImage(QPointF(0, 0), image);
    return out;
}

int Saturation(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return std::max({r, g, b}) - std::min({r, g, b});
}

// Sum over all pixels of the colour step to the right-hand and lower neighbours: a sharp
// picture has large steps at its edges, a blurred one spreads them into many small ones
// whose squares add up to less.
double EdgeEnergy(const QImage& image) {
    double sum = 0;
    for (int y = 0; y + 1 < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x) {
            const QRgb here = image.pixel(x, y);
            for (const QRgb next : {image.pixel(x + 1, y), image.pixel(x, y + 1)}) {
                const double d = std::abs(qRed(here) - qRed(next)) +
                                 std::abs(qGreen(here) - qGreen(next)) +
                                 std::abs(qBlue(here) - qBlue(next));
                sum += d * d;
            }
        }
    }
    return sum;
}

double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void loadsAtItsSize_data();
    void loadsAtItsSize();
    void resourcesAreExactlyTheNamedOnes();
    void glyphsAreSharpAtTheirSize_data();
    void glyphsAreSharpAtTheirSize();
    void disabledGlyphIsGreyedAndEmbossed_data();
    void disabledGlyphIsGreyedAndEmbossed();
    void picturesGainDetailAtDoubleScale_data();
    void picturesGainDetailAtDoubleScale();
    void titleIsReadyAsDrawn_data();
    void titleIsReadyAsDrawn();
    void windowIconIsReadyBitmaps_data();
    void windowIconIsReadyBitmaps();
};

void TestArtwork::loadsAtItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const ArtFile& art : kArtwork)
        QTest::newRow(art.name) << kArtDir + art.name << QSize(art.width, art.height);
}

// Each picture parses, reports its own size with a matching view box, draws something
// that is neither empty nor one flat colour, and loads as an icon for the buttons.
void TestArtwork::loadsAtItsSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), size);
    QCOMPARE(renderer.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(size)));

    const QImage image = Render(path, size);
    int opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                ++opaque;
            colours.insert(pixel);
        }
    QVERIFY2(opaque >= image.width() * image.height() / 8, "mostly transparent");
    QVERIFY2(colours.size() >= 3, "hardly any colours");

    const QIcon icon(path);
    const QImage fromIcon = icon.pixmap(size).toImage();
    QVERIFY(!fromIcon.isNull());
    QCOMPARE(fromIcon.size(), size);
}

// The windows load the pictures by these names; a stray or renamed file would go unused.
void TestArtwork::resourcesAreExactlyTheNamedOnes() {
    QStringList expected;
    for (const ArtFile& art : kArtwork)
        expected << QString::fromLatin1(art.name);
    expected.sort();
    QStringList present = QDir(kArtDir).entryList(QDir::Files);
    present.sort();
    QCOMPARE(present, expected);
}

void TestArtwork::glyphsAreSharpAtTheirSize_data() {
    QTest::addColumn<QString>("path");
    for (const ArtFile& art : kArtwork)
        if (QByteArray(art.name).startsWith("glyph-"))
            QTest::newRow(art.name) << kArtDir + art.name;
}

// At 16 px the outlines have to sit on whole pixels: most drawn pixels are fully covered,
// only slanted and curved edges are blended.
void TestArtwork::glyphsAreSharpAtTheirSize() {
    QFETCH(QString, path);
    const QImage image = Render(path, QSize(16, 16));
    int drawn = 0;
    int blended = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha > 0)
                ++drawn;
            if (alpha > 20 && alpha < 235)
                ++blended;
        }
    QVERIFY2(drawn >= 40, "glyph nearly empty");
    QVERIFY2(blended * 100 <= drawn * 30,
             qPrintable(QStringLiteral("%1 of %2 pixels half covered").arg(blended).arg(drawn)));
}

void TestArtwork::disabledGlyphIsGreyedAndEmbossed_data() {
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("disabled");
    for (const char* name : {"glyph-hint", "glyph-start", "glyph-quit"})
        QTest::newRow(name) << kArtDir + name + ".svg" << kArtDir + name + "-disabled.svg";
}

// The disabled image is not the normal one: it has no colour, only the grey of an etched
// line and the white of its light edge, and the normal one is in colour.
void TestArtwork::disabledGlyphIsGreyedAndEmbossed() {
    QFETCH(QString, normal);
    QFETCH(QString, disabled);
    const QImage normalImage = OnButtonFace(Render(normal, QSize(16, 16)));
    const QImage disabledImage = OnButtonFace(Render(disabled, QSize(16, 16)));
    QVERIFY(normalImage != disabledImage);

    int colouredInNormal = 0;
    int light = 0;
    int dark = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (Saturation(normalImage.pixel(x, y)) > 80)
                ++colouredInNormal;
            const QRgb pixel = disabledImage.pixel(x, y);
            QVERIFY2(Saturation(pixel) <= 8,
                     qPrintable(QStringLiteral("coloured pixel at %1,%2").arg(x).arg(y)));
            if (qGray(pixel) >= 0xf0)
                ++light;
            if (qGray(pixel) <= 0x90)
                ++dark;
        }
    QVERIFY(colouredInNormal >= 8);
    QVERIFY2(light >= 10, "no light edge");
    QVERIFY2(dark >= 15, "no etched line");
}

void TestArtwork::picturesGainDetailAtDoubleScale_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const ArtFile& art : kArtwork)
        if (!QByteArray(art.name).startsWith("glyph-"))
            QTest::newRow(art.name) << kArtDir + art.name << QSize(art.width, art.height);
}

// On a 200 % screen the picture is drawn anew at twice the pixels: it is the same picture
// (shrunk back it matches the 1x one) but sharper than the 1x one enlarged.
void TestArtwork::picturesGainDetailAtDoubleScale() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage single = OnButtonFace(Render(path, size));
    const QImage twice = OnButtonFace(Render(path, size, 2.0));
    QCOMPARE(twice.size(), size * 2);
    QCOMPARE(twice.devicePixelRatio(), 2.0);

    QImage twiceUnscaled = twice;
    twiceUnscaled.setDevicePixelRatio(1.0);
    const QImage shrunk =
        twiceUnscaled.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sameness = MeanDifference(shrunk, single);
    QVERIFY2(sameness < 6.0, qPrintable(QStringLiteral("differs by %1").arg(sameness)));

    QImage singleUnscaled = single;
    singleUnscaled.setDevicePixelRatio(1.0);
    const QImage enlarged =
        singleUnscaled.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharp = EdgeEnergy(twiceUnscaled);
    const double blurred = EdgeEnergy(enlarged);
    QVERIFY2(sharp > 2.0 * blurred,
             qPrintable(QStringLiteral("edge energy %1 vs %2").arg(sharp).arg(blurred)));

    // Nor is it the 1x picture with every pixel doubled: the edges fall between those blocks.
    const QImage blocky =
        singleUnscaled.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double finer = MeanDifference(twiceUnscaled, blocky);
    QVERIFY2(finer > 1.0,
             qPrintable(QStringLiteral("differs from doubled pixels by %1").arg(finer)));
}

// The title picture, the first thing on screen, comes drawn at build time at 1x and 2x: the
// very pixels the window would draw from the SVG, and what ArtworkPixmap hands out.
void TestArtwork::titleIsReadyAsDrawn_data() {
    QTest::addColumn<int>("scale");
    QTest::newRow("1x") << 1;
    QTest::newRow("2x") << 2;
}

void TestArtwork::titleIsReadyAsDrawn() {
    QFETCH(int, scale);
    // Raw pixels, stored uncompressed, so that showing them decodes nothing.
    const QResource resource(QStringLiteral(":/ready/title@%1x.argb").arg(scale));
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    QCOMPARE(resource.size(), qint64(480 * scale) * 4 * 360 * scale);
    const QImage ready(resource.data(), 480 * scale, 360 * scale, 480 * scale * 4,
                       QImage::Format_ARGB32_Premultiplied);

    QSvgRenderer renderer(kArtDir + QStringLiteral("title.svg"));
    QImage drawn(QSize(480, 360) * scale, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(scale);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn); // as the windows draw pictures: no smoothing asked for
        renderer.render(&painter, QRectF(0, 0, 480, 360));
    }
    const QImage expected = drawn.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(MeanDifference(ready.convertToFormat(QImage::Format_ARGB32), expected), 0.0);

    const QImage shown = ArtworkPixmap(QStringLiteral("title"), QSize(480, 360), scale)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.devicePixelRatio(), qreal(scale));
    QCOMPARE(MeanDifference(shown, expected), 0.0);
}

// The window icon comes as bitmaps in the sizes window managers ask for, drawn from the same
// artwork, so that showing the first window has no SVG to render.
void TestArtwork::windowIconIsReadyBitmaps_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48, 64})
        QTest::addRow("%d px", size) << size;
}

void TestArtwork::windowIconIsReadyBitmaps() {
    QFETCH(int, size);
    const QIcon icon = WindowIcon();
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
             qPrintable(QStringLiteral("%1 sizes ready").arg(icon.availableSizes().size())));
    const QImage ready =
        icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(ready.size(), QSize(size, size));
    const QImage drawn = Render(kArtDir + QStringLiteral("icon.svg"), QSize(size, size));
    const double difference = MeanDifference(ready, drawn);
    QVERIFY2(difference < 1.0, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

TANGOMASU_GUI_TEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
