// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our stand-in for the classic string grid: a table of CP932 byte cells whose row 0 and
// column 0 are fixed (grey, never edited, never scrolled) and whose other cells are edited in
// place when editing is on. The cells keep their bytes as they are; a cell whose bytes do not
// decode shows replacement marks but keeps its bytes until the user edits it.
//
// The fixed row and column are the table's headers, so they stay in place while the cells
// scroll and a screen reader hears them as the column and row headings; Cells() still
// reaches them as row 0 and column 0.
//
// Keys, with editing on: typing a character opens the cell editor with the whole text
// selected, so the character replaces it (an input method's text too); F2 opens it with the
// caret at the end; Enter opens or closes it; a click on the current cell opens it. The arrow
// keys, Page Up and Page Down move between cells (from an open editor as well; Left and Right
// leave it only at its ends). The edited text is stored at every keystroke. Enter is never
// passed on to the window, so it never presses a default button; Esc without an open editor
// is passed on (a dialog's Cancel takes it); Esc in an open editor does nothing. Tab leaves
// the grid.

#include "core/text/Text.h"

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableView>

class QLineEdit;

// The grid's options, named as the classic grid names them.
enum GridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goEditing = 1u << 5,
};
using GridOptions = unsigned;

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    // A grid of colCount × rowCount cells (row 0 and column 0 fixed), with all grid lines and
    // range selection, editing off.
    TStringGrid(const char* name, int colCount, int rowCount, QWidget* parent);
    ~TStringGrid() override;

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }

    // The bytes of cell (col, row), fixed cells included.
    const Bytes& Cells(int col, int row) const;
    void SetCells(int col, int row, Bytes text);

    GridOptions Options() const { return options_; }
    void SetOptions(GridOptions options);

    // Cell sizes without the grid line that follows each cell.
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    // The current cell (never a fixed one).
    int Col() const;
    int Row() const;
    void SetCurrentCell(int col, int row);
    // Where cell (col, row) is drawn, in viewport coordinates (fixed cells excluded).
    QRect CellRect(int col, int row) const;

    // The longest text the in-place editor holds, in characters. A word or hint may be of any
    // length; a longer cell is not opened for editing and keeps its bytes, and a change that
    // would make a text longer is refused whole, so no text is ever cut.
    static constexpr qsizetype EditableChars = qsizetype{1} << 20;

    // True while a cell editor is open; the editor itself, or nullptr.
    bool EditorMode() const { return !editor_.isNull(); }
    QLineEdit* InplaceEditor() const { return editor_.data(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Model;
    class Delegate;
    class FixedHeader;
    friend class Delegate;

    enum class Caret { SelectAll, AtEnd };
    bool OpenEditor(Caret caret);
    void FinishEditing();
    // Keys and input method events meant for the open editor; true when taken here.
    bool EditorEvent(QLineEdit* editor, QEvent* event);
    void EndComposition(const QInputMethodEvent* event);
    void HandOverToEditor();

    int colCount_;
    int rowCount_;
    GridOptions options_ = 0;
    Model* model_;
    Delegate* delegate_;
    QWidget* corner_ = nullptr;
    QPointer<QLineEdit> editor_;
    // An input method composition that began on the grid: the editor shows it while the
    // focus stays on the grid, so the input method is not interrupted by a focus change.
    bool composing_ = false;
    // The composition has ended and the editor takes the focus once the input method's last
    // event has been delivered.
    bool handOverPending_ = false;
    bool pressOnCurrent_ = false;
    QPersistentModelIndex pressed_;
};
