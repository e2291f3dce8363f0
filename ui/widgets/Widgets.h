// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our stand-ins for the classic desktop controls the two windows are built from: a bevelled
// coloured panel with a caption, a button with a glyph, a toolbar speed button, a status bar
// with panels, a picture box and a single-line edit that counts its limit in CP932 bytes.
// Captions and texts are CP932 bytes; they become QString only here.

#include "core/text/Text.h"

#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QToolButton>
#include <QValidator>
#include <QWidget>
#include <future>
#include <initializer_list>

class QLabel;

// The classic palette's named colours.
namespace clr {
inline const QColor Blue{0, 0, 255};
inline const QColor Red{255, 0, 0};
inline const QColor Yellow{255, 255, 0};
inline const QColor Navy{0, 0, 128};
inline const QColor Black{0, 0, 0};
inline const QColor Face{192, 192, 192}; // button face
} // namespace clr

// Tab takes the keyboard through `controls` in this order; the rest of a window's controls that
// take no focus by Tab say so themselves.
void SetTabOrder(std::initializer_list<QWidget*> controls);

// The family the layout names and its pixel sizes.
QFont WindowFont(int pixelSize, bool bold = false);
// Maps the layout's font family to an installed metric-compatible one where it is missing.
// Call before the first widget is made.
void InstallFontSubstitutions();

// A glyph or picture from the program's artwork (":/art/<name>.svg"), rendered at the
// widget's device pixel ratio so it stays sharp on scaled displays.
QPixmap ArtworkPixmap(const QString& name, QSize size, qreal devicePixelRatio);
QIcon GlyphIcon(const QString& normal, const QString& disabled = {});
// The program's icon for its windows: bitmaps rendered from the artwork at build time in the
// sizes window managers ask for, so that showing the first window draws no SVG.
QIcon WindowIcon();

// Refuses, as they are typed or pasted, characters CP932 cannot encode, control characters
// and everything from a line break on; with a byte limit, refuses each character that would
// pass it; with a limit of characters, refuses whole a change whose first line would make the
// text longer. What was typed before stays as it was.
class Cp932LineValidator : public QValidator {
    Q_OBJECT
public:
    explicit Cp932LineValidator(int maxBytes, QObject* parent, qsizetype maxChars = 0);
    State validate(QString& input, int& pos) const override;
    // Call when the edit's text is set from outside, so that the next change is compared
    // against it.
    void accept(const QString& text) { accepted_ = ownText_ = text; }
    // Makes the edit check text set from outside the keys as well: a screen reader or other
    // assistive tool sets the whole text at once, and Qt passes it by the validator. Such a
    // text is refused or cut as typing would be, then taken as the user's edit (textEdited).
    void guardOutsideEdits(QLineEdit* edit);

private:
    int maxBytes_;       // 0: no limit
    qsizetype maxChars_; // in UTF-16 units; 0: no limit
    mutable QString accepted_;
    QString ownText_;    // the text the program set last
    QString lastEdited_; // the text of the last edit the user made
};

// A single-line edit whose text is CP932 bytes, limited to MaxLength bytes.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    TEdit(const char* name, int maxLengthBytes, QWidget* parent);
    Bytes Text() const;
    void Clear();

private:
    Cp932LineValidator* validator_;
};

// A bevelled panel with a centred caption and a background colour. Its caption is a label a
// screen reader finds inside the panel, or, for a panel whose accessible name already says
// all (a board cell: its place, then what it shows), drawn by the panel itself: a screen
// reader's flat review reads a label's text in place of the panel's name.
class TPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Raised, None };
    enum class CaptionText { Label, Drawn };
    TPanel(const char* name, QWidget* parent, Bevel bevel = Bevel::Raised,
           CaptionText captionText = CaptionText::Label);
    void SetCaption(const Bytes& caption);
    const Bytes& Caption() const { return caption_; }
    void SetColor(const QColor& color);
    QColor Color() const;
    void SetCaptionFont(const QFont& font, const QColor& color);
    const QFont& CaptionFont() const { return captionFont_; }
    const QColor& CaptionColor() const { return captionColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_ = nullptr; // none when the panel draws its caption
    Bevel bevel_;
    Bytes caption_;
    QFont captionFont_;
    QColor captionColor_;
};

// A push button with a glyph. In the main window it also answers Enter when it has the focus.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    TBitBtn(const char* name, const Bytes& caption, const QIcon& glyph, QWidget* parent);
};

// A raised toolbar button that takes no keyboard focus and shows its tooltip.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(const char* name, const Bytes& hint, const QIcon& glyph, QWidget* parent);
};

// A status bar with a fixed first panel and a second panel that takes the rest.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TStatusBar(const char* name, int firstPanelWidth, QWidget* parent);
    void SetPanelText(int panel, const Bytes& text);
    const Bytes& PanelText(int panel) const { return texts_[panel]; }

private:
    QLabel* panels_[2];
    Bytes texts_[2];
};

// A picture box: the picture is drawn unscaled from the top-left corner (cut off outside
// the box) or centred, and rendered at the first paint.
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(const char* name, const QString& artwork, QSize pictureSize, bool centred,
           QWidget* parent);
    // Starts rendering the picture on a worker thread, for a picture that is on screen from
    // the start: its first paint then finds it ready instead of rendering it.
    void RenderAhead();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString artwork_;
    QSize pictureSize_;
    bool centred_;
    QPixmap picture_;
    std::future<QImage> renderingAhead_;
};
