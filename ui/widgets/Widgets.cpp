// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Widgets.h"

#include "ui/QtText.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QResource>
#include <QScreen>
#ifndef TANGOMASU_READY_ARTWORK
#include <QSvgRenderer>
#endif

namespace {
const char* const LayoutFontFamily = "ＭＳ Ｐゴシック";
}

QFont WindowFont(int pixelSize, bool bold) {
    QFont font(QString::fromUtf8(LayoutFontFamily));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void InstallFontSubstitutions() {
    // IPAPGothic has the same metrics as the layout's family, so every pixel size holds.
    // Where the real family is installed (Windows) a substitution is never consulted.
    QFont::insertSubstitutions(QString::fromUtf8(LayoutFontFamily),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                QStringLiteral("Noto Sans CJK JP")});
}

namespace {
// A picture drawn at build time (app/window_icon.cmake): raw premultiplied pixels of the given
// size, stored uncompressed in the program, shown where they lie without decoding or copying.
// A null image when there is none of that size.
QImage ReadyImage(const QString& path, QSize pixels) {
    const QResource resource(path);
    const qint64 rowBytes = qint64(pixels.width()) * 4;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != rowBytes * pixels.height())
        return {};
    return QImage(resource.data(), pixels.width(), pixels.height(), rowBytes,
                  QImage::Format_ARGB32_Premultiplied);
}

// Safe on any thread: a QImage, unlike a QPixmap, may be painted away from the GUI thread.
QImage ArtworkImage(const QString& name, QSize size, qreal devicePixelRatio) {
    // The pictures shown first come ready, drawn at build time as below, at 1x and 2x: drawing
    // the SVG takes tens of milliseconds, decoding a PNG of it a few.
    const QString ready = QStringLiteral(":/ready/%1@%2x.argb").arg(name).arg(devicePixelRatio);
    if (QImage image = ReadyImage(ready, (QSizeF(size) * devicePixelRatio).toSize());
        !image.isNull()) {
        image.setDevicePixelRatio(devicePixelRatio);
        return image;
    }
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
#ifdef TANGOMASU_READY_ARTWORK
    // No SVG renderer in this build: a scale between the two ready ones (125 %, 150 % on
    // Windows) gets the larger bitmap, smoothly scaled down.
    const QImage ready2x = ReadyImage(QStringLiteral(":/ready/%1@2x.argb").arg(name), size * 2);
    if (!ready2x.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), ready2x);
    } else {
#else
    QSvgRenderer renderer(QStringLiteral(":/art/%1.svg").arg(name));
    if (renderer.isValid()) {
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
#endif
        // Without its artwork the program still shows where a picture belongs.
        painter.fillRect(QRect(QPoint(0, 0), size), QColor(160, 160, 160));
        painter.setPen(Qt::darkGray);
        painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    }
    return image;
}
} // namespace

QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio) {
    return QPixmap::fromImage(ArtworkImage(name, size, devicePixelRatio));
}

QIcon GlyphIcon(const QString& normal, const QString& disabled) {
    QIcon icon;
#ifdef TANGOMASU_READY_ARTWORK
    // The bitmaps drawn at build time, 16 pixels square and twice that for scaled screens.
    for (const int scale : {1, 2}) {
        const QString path = QStringLiteral(":/ready/%1@") + QString::number(scale) + "x.argb";
        const QSize size(16 * scale, 16 * scale);
        for (const auto& [glyph, mode] :
             {std::pair{normal, QIcon::Normal}, {disabled, QIcon::Disabled}})
            if (const QImage image = ReadyImage(path.arg(glyph), size);
                !glyph.isEmpty() && !image.isNull())
                icon.addPixmap(QPixmap::fromImage(image), mode);
    }
#else
    const QString path = QStringLiteral(":/art/%1.svg");
    if (QFile::exists(path.arg(normal)))
        icon.addFile(path.arg(normal), QSize(), QIcon::Normal);
    if (!disabled.isEmpty() && QFile::exists(path.arg(disabled)))
        icon.addFile(path.arg(disabled), QSize(), QIcon::Disabled);
#endif
    return icon;
}

QIcon WindowIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        const QImage image =
            ReadyImage(QStringLiteral(":/window-icon/icon-%1.argb").arg(size), QSize(size, size));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// --- Cp932LineValidator ---

Cp932LineValidator::Cp932LineValidator(int maxBytes, QObject* parent, qsizetype maxChars)
    : QValidator(parent), maxBytes_(maxBytes), maxChars_(maxChars) {}

namespace {
int Cp932Length(QStringView text) {
    const std::optional<Bytes> bytes = fromQString(text);
    return bytes ? static_cast<int>(bytes->size()) : -1;
}
} // namespace

QValidator::State Cp932LineValidator::validate(QString& input, int& pos) const {
    // The change is what lies between the part that stayed at the front and the part that
    // stayed at the end.
    const QString& before = accepted_;
    qsizetype head = 0;
    while (head < before.size() && head < input.size() && before[head] == input[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < input.size() - head &&
           before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    const QString kept = input.left(head) + input.right(tail);
    QString inserted = input.mid(head, input.size() - head - tail);
    // A pasted text keeps its first line; only that counts against the limit.
    for (qsizetype i = 0; i < inserted.size(); ++i) {
        const QChar c = inserted[i];
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            inserted.truncate(i);
            break;
        }
    }
    if (maxChars_ > 0 && kept.size() + inserted.size() > maxChars_)
        return Invalid;

    int budget = maxBytes_ > 0 ? maxBytes_ - Cp932Length(kept) : INT_MAX;
    QString taken;
    for (qsizetype i = 0; i < inserted.size(); ++i) {
        const QChar c = inserted[i];
        const bool pair =
            c.isHighSurrogate() && i + 1 < inserted.size() && inserted[i + 1].isLowSurrogate();
        const QString character = inserted.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        if (character.size() == 1 && (c.category() == QChar::Other_Control))
            continue;
        const int length = Cp932Length(character);
        if (length < 0)
            continue;
        if (length > budget)
            break;
        budget -= length;
        taken += character;
    }
    // A change that brought only refused characters is refused whole, so that typing one over
    // a selection does not delete the selection.
    if (taken.isEmpty() && !inserted.isEmpty())
        return Invalid;
    if (taken != input.mid(head, input.size() - head - tail)) {
        input = input.left(head) + taken + input.right(tail);
        pos = static_cast<int>(head + taken.size());
    }
    accepted_ = input;
    return Acceptable;
}

void Cp932LineValidator::guardOutsideEdits(QLineEdit* edit) {
    connect(edit, &QLineEdit::textEdited, this,
            [this](const QString& text) { lastEdited_ = text; });
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
        // Typed and pasted texts come as edits first; the program's own are accepted.
        if (text == lastEdited_ || text == ownText_)
            return;
        // Qt has run validate() on the new text; a text it refused whole is not kept.
        if (text != accepted_) {
            edit->setText(accepted_);
            return;
        }
        lastEdited_ = text;
        emit edit->textEdited(text);
    });
}

// --- TEdit ---

TEdit::TEdit(const char* name, int maxLengthBytes, QWidget* parent)
    : QLineEdit(parent), validator_(new Cp932LineValidator(maxLengthBytes, this)) {
    setObjectName(QString::fromLatin1(name));
    setValidator(validator_);
    validator_->guardOutsideEdits(this);
}

Bytes TEdit::Text() const {
    return fromQString(text()).value_or(Bytes());
}

void TEdit::Clear() {
    // setText, not clear(): clear() keeps the removed text for undo, so a box cleared after
    // every answer would hold every answer of the run.
    validator_->accept(QString());
    setText(QString());
}

// --- TPanel ---

TPanel::TPanel(const char* name, QWidget* parent, Bevel bevel, CaptionText captionText)
    : QFrame(parent), bevel_(bevel), captionFont_(font()), captionColor_(clr::Black) {
    setObjectName(QString::fromLatin1(name));
    setAutoFillBackground(true);
    if (captionText == CaptionText::Label) {
        label_ = new QLabel(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(label_);
        label_->setAlignment(Qt::AlignCenter);
        label_->setTextFormat(Qt::PlainText);
    }
    SetColor(clr::Face);
}

void TPanel::SetCaption(const Bytes& caption) {
    caption_ = caption;
    if (label_)
        label_->setText(toQString(caption));
    else
        update();
}

void TPanel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor TPanel::Color() const {
    return palette().color(QPalette::Window);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    if (!label_ && !caption_.empty()) {
        // As the label inside would draw it: centred within the one-pixel margin.
        painter.setFont(captionFont_);
        painter.setPen(captionColor_);
        painter.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter, toQString(caption_));
    }
    if (bevel_ != Bevel::Raised)
        return;
    // The classic raised bevel: a highlight along the top and left, a shadow along the bottom
    // and right, one pixel each, whatever the panel's colour.
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void TPanel::SetCaptionFont(const QFont& font, const QColor& color) {
    captionFont_ = font;
    captionColor_ = color;
    if (!label_) {
        update();
        return;
    }
    label_->setFont(font);
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, color);
    label_->setPalette(p);
}

// --- TBitBtn ---

TBitBtn::TBitBtn(const char* name, const Bytes& caption, const QIcon& glyph, QWidget* parent)
    : QPushButton(glyph, toQString(caption), parent) {
    setObjectName(QString::fromLatin1(name));
    setIconSize(QSize(16, 16));
    setAutoDefault(true);
}

// --- TSpeedButton ---

TSpeedButton::TSpeedButton(const char* name, const Bytes& hint, const QIcon& glyph, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QString::fromLatin1(name));
    setToolTip(toQString(hint));
    setAccessibleName(toQString(hint)); // the button shows only a glyph: say what it does
    setIcon(glyph);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

// --- TStatusBar ---

TStatusBar::TStatusBar(const char* name, int firstPanelWidth, QWidget* parent)
    : QStatusBar(parent) {
    setObjectName(QString::fromLatin1(name));
    setSizeGripEnabled(true);
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("%1Panel%2").arg(objectName()).arg(i));
        panels_[i]->setTextFormat(Qt::PlainText);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    panels_[0]->setFixedWidth(firstPanelWidth);
    panels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The second panel takes what is left and asks for nothing: its text would otherwise set
    // the window's least width, too wide for a small screen at a large scale.
    panels_[1]->setMinimumWidth(1);
    panels_[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}

void TStatusBar::SetPanelText(int panel, const Bytes& text) {
    texts_[panel] = text;
    panels_[panel]->setText(toQString(text));
}

// --- TImage ---

TImage::TImage(const char* name, const QString& artwork, QSize pictureSize, bool centred,
               QWidget* parent)
    : QWidget(parent), artwork_(artwork), pictureSize_(pictureSize), centred_(centred) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImage::RenderAhead() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    renderingAhead_ = std::async(std::launch::async, ArtworkImage, artwork_, pictureSize_, ratio);
}

void TImage::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() && renderingAhead_.valid()) {
        QImage ahead = renderingAhead_.get();
        if (ahead.devicePixelRatio() == ratio)
            picture_ = QPixmap::fromImage(std::move(ahead));
    }
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio)
        picture_ = ArtworkPixmap(artwork_, pictureSize_, ratio);
    QPainter painter(this);
    QPoint at(0, 0);
    if (centred_)
        at = QPoint((width() - pictureSize_.width()) / 2, (height() - pictureSize_.height()) / 2);
    painter.drawPixmap(at, picture_);
}
