// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one SVG picture to a PNG of the given pixel size, so the icon can be installed in
// the fixed sizes that desktops without SVG icon support still look for.
//
//   render_icon <input.svg> <output.png> <width> [height]
//   render_icon --picture <scale> <input.svg> <output.png> <width> <height>
//
// With --picture it draws as the windows draw their pictures (Widgets.cpp, ArtworkImage): no
// smoothing asked for, `scale` pixels per picture pixel, so the program can show the PNG instead
// of rendering the SVG on its way to the first paint. An output named *.argb gets the raw pixels
// instead of a PNG.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtGlobal>

#include <cstdio>

int main(int argc, char** argv) {
    // Only painting happens here; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    bool asPicture = false;
    double scale = 1.0;
    if (args.size() > 2 && args[1] == QStringLiteral("--picture")) {
        bool scaleOk = false;
        scale = args[2].toDouble(&scaleOk);
        if (!scaleOk || scale <= 0 || scale > 8) {
            std::fprintf(stderr, "render_icon: bad scale\n");
            return 2;
        }
        asPicture = true;
        args.remove(1, 2);
    }
    if (args.size() < 4 || args.size() > 5) {
        std::fprintf(stderr, "usage: render_icon <input.svg> <output.png> <width> [height]\n");
        return 2;
    }
    bool widthOk = false;
    bool heightOk = true;
    const int width = args[3].toInt(&widthOk);
    const int height = args.size() == 5 ? args[4].toInt(&heightOk) : width;
    if (!widthOk || !heightOk || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "render_icon: bad size\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(QSize(width, height) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (!asPicture) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    // A ".argb" file holds the pixels as the program paints them (premultiplied 32-bit ARGB in
    // the machine's order, row after row), so that showing it needs no decoding at all.
    if (args[2].endsWith(QStringLiteral(".argb"))) {
        QFile raw(args[2]);
        if (!raw.open(QIODevice::WriteOnly) ||
            raw.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) !=
                image.sizeInBytes()) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
