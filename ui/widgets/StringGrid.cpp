// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/StringGrid.h"

#include "core/text/Cp932.h"
#include "ui/QtText.h"
#include "ui/widgets/Widgets.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cassert>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A cell may hold a whole file's worth of text. Only its start can ever be seen in a cell
// 128 pixels wide, so only that much is decoded (once, then kept) and drawn.
constexpr std::size_t ShownBytes = 1024;
constexpr qsizetype PaintedChars = 256;

// The editor has no limit of its own below what it can work with: the line edit lays out its
// whole text at every keystroke, about half a second and 70 MB for a million characters.
constexpr qsizetype EditableChars = TStringGrid::EditableChars;

// The number of characters `bytes` shows as (one per character, one per byte that is not
// text), without decoding them.
qsizetype CharCount(const Bytes& bytes, qsizetype stopAbove) {
    qsizetype count = 0;
    for (std::size_t i = 0; i < bytes.size() && count <= stopAbove; ++count)
        i += cp932::charLength(bytes, i);
    return count;
}

const QColor CellLineColor{192, 192, 192};
const QColor FixedLineColor{0, 0, 0};
const QColor FixedShadowColor{128, 128, 128};

// The text shown for a cell: its first ShownBytes bytes cut at a character boundary, with
// "…" when there is more. Undecodable bytes show as U+FFFD.
QString ShownText(const Bytes& bytes) {
    if (bytes.size() <= ShownBytes)
        return toQString(bytes);
    std::size_t end = 0;
    while (end < ShownBytes)
        end += cp932::charLength(bytes, end);
    return toQString(bytes.substr(0, end)) + QChar(0x2026);
}

void PaintFixedCell(QPainter& painter, const QRect& cell, const QString& text, const QFont& font,
                    bool vertLine, bool horzLine) {
    painter.save();
    const QRect face = cell.adjusted(0, 0, vertLine ? -1 : 0, horzLine ? -1 : 0);
    painter.fillRect(cell, clr::Face);
    painter.setPen(Qt::white);
    painter.drawLine(face.topLeft(), face.topRight());
    painter.drawLine(face.topLeft(), face.bottomLeft());
    painter.setPen(FixedShadowColor);
    painter.drawLine(face.bottomLeft(), face.bottomRight());
    painter.drawLine(face.topRight(), face.bottomRight());
    painter.setPen(FixedLineColor);
    if (vertLine)
        painter.drawLine(cell.topRight(), cell.bottomRight());
    if (horzLine)
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    painter.setClipRect(face.adjusted(1, 1, -1, -1));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(face.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text.left(PaintedChars));
    painter.restore();
}

// The editor's text: one line of encodable text of at most EditableChars characters, the
// first line of a paste counted, not the whole of it.
class CellValidator : public Cp932LineValidator {
public:
    explicit CellValidator(QObject* parent) : Cp932LineValidator(0, parent, EditableChars) {}
};

// The in-place editor. It remembers whether the user changed it, so that opening and closing
// an editor never rewrites a cell's bytes.
class CellEditor : public QLineEdit {
public:
    explicit CellEditor(QWidget* parent) : QLineEdit(parent), validator_(new CellValidator(this)) {
        // The line edit's own limit (32767 by default) would cut a longer cell, or a paste, in
        // silence; the validator above is the only limit.
        setMaxLength(std::numeric_limits<int>::max());
        setValidator(validator_);
        setFrame(false);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextMargins(0, 1, 0, 0);
        connect(this, &QLineEdit::textEdited, this, &CellEditor::UserEdited);
        validator_->guardOutsideEdits(this);
    }

    void SetCellText(const QString& text) {
        validator_->accept(text);
        setText(text);
        edited_ = false;
    }
    bool Edited() const { return edited_; }

private:
    void UserEdited(const QString& text) {
        edited_ = true;
        // A replacement mark stands for bytes that were not text. Once the user edits the
        // cell they cannot be kept, and the editor shows at once what the cell will hold.
        if (!text.contains(QChar::ReplacementCharacter))
            return;
        const int cursor = cursorPosition();
        const int marksBefore =
            static_cast<int>(text.left(cursor).count(QChar::ReplacementCharacter));
        QString clean = text;
        clean.remove(QChar::ReplacementCharacter);
        validator_->accept(clean);
        setText(clean);
        setCursorPosition(cursor - marksBefore);
    }

    CellValidator* validator_;
    bool edited_ = false;
};

} // namespace

// --- the cells ---

class TStringGrid::Model : public QAbstractTableModel {
public:
    Model(int colCount, int rowCount, QObject* parent)
        : QAbstractTableModel(parent), colCount_(colCount), rowCount_(rowCount),
          cells_(static_cast<std::size_t>(colCount * rowCount)),
          shown_(static_cast<std::size_t>(colCount * rowCount)),
          shownValid_(static_cast<std::size_t>(colCount * rowCount), false) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rowCount_ - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : colCount_ - 1;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        if (role == Qt::DisplayRole)
            return Shown(col, row);
        if (role == Qt::EditRole)
            return toQString(Cell(col, row));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The corner cell heads the row numbers; the corner itself is never read out, so
        // a screen reader finds its heading with each row number instead.
        if (role == Qt::AccessibleDescriptionRole && orientation == Qt::Vertical)
            return Shown(0, 0);
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? Shown(section + 1, 0) : Shown(0, section + 1);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editing_)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        std::optional<Bytes> bytes = fromQString(value.toString());
        if (!bytes)
            return false; // the editor lets no such character in
        Set(index.column() + 1, index.row() + 1, std::move(*bytes));
        return true;
    }

    const Bytes& Cell(int col, int row) const { return cells_[Slot(col, row)]; }

    void Set(int col, int row, Bytes text) {
        const std::size_t slot = Slot(col, row);
        cells_[slot] = std::move(text);
        shownValid_[slot] = false;
        shown_[slot].clear();
        if (row == 0 && col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else if (col == 0 && row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        else if (row > 0 && col > 0)
            emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1),
                             {Qt::DisplayRole, Qt::EditRole});
        else
            CornerChanged();
    }

    QString Shown(int col, int row) const {
        const std::size_t slot = Slot(col, row);
        if (!shownValid_[slot]) {
            shown_[slot] = ShownText(cells_[slot]);
            shownValid_[slot] = true;
        }
        return shown_[slot];
    }

    void SetEditing(bool on) { editing_ = on; }

    // The corner cell belongs to neither header.
    std::function<void()> CornerChanged = [] {};

private:
    std::size_t Slot(int col, int row) const {
        assert(col >= 0 && col < colCount_ && row >= 0 && row < rowCount_);
        return static_cast<std::size_t>(row * colCount_ + col);
    }

    int colCount_;
    int rowCount_;
    std::vector<Bytes> cells_;
    mutable std::vector<QString> shown_;
    mutable std::vector<bool> shownValid_;
    bool editing_ = false;
};

// --- drawing and editing the cells ---

class TStringGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const GridOptions options = grid_->options_;
        const QRect cell = option.rect;
        const bool vertLine = options & goVertLine;
        const bool horzLine = options & goHorzLine;
        const QRect face = cell.adjusted(0, 0, vertLine ? -1 : 0, horzLine ? -1 : 0);
        // As the classic grid draws it: the focused cell in the window colours with a focus
        // rectangle, the rest of the selection highlighted.
        const bool focused = index == grid_->currentIndex() && grid_->hasFocus();
        const bool selected = (option.state & QStyle::State_Selected) && !focused;
        const QPalette& palette = option.palette;

        painter->save();
        painter->fillRect(face, selected ? palette.color(QPalette::Active, QPalette::Highlight)
                                         : palette.color(QPalette::Base));
        painter->setPen(CellLineColor);
        if (vertLine)
            painter->drawLine(cell.topRight(), cell.bottomRight());
        if (horzLine)
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());

        painter->setClipRect(face);
        painter->setFont(option.font);
        painter->setPen(selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : palette.color(QPalette::Text));
        const QString text = grid_->model_->Shown(index.column() + 1, index.row() + 1);
        painter->drawText(face.adjusted(2, 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          text.left(PaintedChars));
        if (focused) {
            QPen dotted(palette.color(QPalette::Text), 1, Qt::DotLine);
            painter->setPen(dotted);
            painter->drawRect(face.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex&) const override {
        auto* editor = new CellEditor(parent);
        editor->setFont(option.font);
        // During an input method composition that began on the grid, the focus stays there.
        if (grid_->composing_)
            editor->setFocusProxy(grid_);
        // The cell follows every keystroke, so nothing typed is lost if the dialog is closed
        // with the editor still open.
        connect(editor, &QLineEdit::textEdited, this,
                [this, editor] { const_cast<Delegate*>(this)->commitData(editor); });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (writing_)
            return; // the cell changed because the editor wrote it
        static_cast<CellEditor*>(editor)->SetCellText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* cellEditor = static_cast<CellEditor*>(editor);
        if (!cellEditor->Edited())
            return;
        writing_ = true;
        model->setData(index, cellEditor->text(), Qt::EditRole);
        writing_ = false;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        const GridOptions options = grid_->options_;
        editor->setGeometry(option.rect.adjusted(0, 0, (options & goVertLine) ? -1 : 0,
                                                 (options & goHorzLine) ? -1 : 0));
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (auto* editor = qobject_cast<QLineEdit*>(object))
            if (grid_->EditorEvent(editor, event))
                return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TStringGrid* grid_;
    mutable bool writing_ = false;
};

// --- the fixed row and column ---

class TStringGrid::FixedHeader : public QHeaderView {
public:
    FixedHeader(Qt::Orientation orientation, TStringGrid* grid)
        : QHeaderView(orientation, grid), grid_(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(1);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        const QString text = model()->headerData(logicalIndex, orientation()).toString();
        PaintFixedCell(*painter, rect, text, font(), grid_->options_ & goFixedVertLine,
                       grid_->options_ & goFixedHorzLine);
    }

private:
    TStringGrid* grid_;
};

// --- the grid ---

TStringGrid::TStringGrid(const char* name, int colCount, int rowCount, QWidget* parent)
    : QTableView(parent), colCount_(colCount), rowCount_(rowCount),
      model_(new Model(colCount, rowCount, this)), delegate_(new Delegate(this)) {
    setObjectName(QString::fromLatin1(name));
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedHeader(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(delegate_);

    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setShowGrid(false); // the delegate draws the lines, in the classic colours
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // opened by the keys described above
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCornerButtonEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled);

    // The corner cell (0, 0) is the table's corner button; it is drawn as a fixed cell.
    for (auto* button : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        corner_ = button;
        button->installEventFilter(this);
    }
    model_->CornerChanged = [this] {
        if (corner_)
            corner_->update();
    };

    SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    SetDefaultColWidth(64);
    SetDefaultRowHeight(24);
    SetCurrentCell(1, 1);
}

TStringGrid::~TStringGrid() = default;

const Bytes& TStringGrid::Cells(int col, int row) const {
    return model_->Cell(col, row);
}

void TStringGrid::SetCells(int col, int row, Bytes text) {
    model_->Set(col, row, std::move(text));
}

void TStringGrid::SetOptions(GridOptions options) {
    options_ = options;
    model_->SetEditing(options & goEditing);
    setSelectionMode((options & goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                               : QAbstractItemView::SingleSelection);
    if (!(options & goEditing) && editor_)
        FinishEditing();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int width) {
    const int pitch = width + 1; // each cell is followed by its grid line
    horizontalHeader()->setDefaultSectionSize(pitch);
    verticalHeader()->setFixedWidth(pitch);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    const int pitch = height + 1;
    verticalHeader()->setDefaultSectionSize(pitch);
    horizontalHeader()->setFixedHeight(pitch);
}

int TStringGrid::Col() const {
    return currentIndex().isValid() ? currentIndex().column() + 1 : 1;
}

int TStringGrid::Row() const {
    return currentIndex().isValid() ? currentIndex().row() + 1 : 1;
}

void TStringGrid::SetCurrentCell(int col, int row) {
    setCurrentIndex(model_->index(row - 1, col - 1));
}

QRect TStringGrid::CellRect(int col, int row) const {
    return visualRect(model_->index(row - 1, col - 1));
}

// --- editing ---

bool TStringGrid::OpenEditor(Caret caret) {
    if (editor_)
        return true;
    if (!(options_ & goEditing))
        return false;
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return false;
    // A cell the editor cannot hold whole is left as it is.
    if (CharCount(Cells(index.column() + 1, index.row() + 1), EditableChars) > EditableChars) {
        QApplication::beep();
        return false;
    }
    scrollTo(index);
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr))
        return false;
    editor_ = qobject_cast<QLineEdit*>(indexWidget(index));
    if (!editor_)
        return false;
    if (caret == Caret::SelectAll) {
        editor_->selectAll();
    } else {
        editor_->deselect();
        editor_->end(false);
    }
    return true;
}

void TStringGrid::FinishEditing() {
    QWidget* editor = editor_.data();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == editor_.data()) {
        editor_ = nullptr;
        composing_ = false;
    }
    QTableView::closeEditor(editor, hint);
}

bool TStringGrid::EditorEvent(QLineEdit* editor, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                             Qt::AltModifier | Qt::MetaModifier));
    switch (key->key()) {
    case Qt::Key_Escape:
        return true; // the editor stays open and keeps its text
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FinishEditing();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        FinishEditing();
        focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        FinishEditing();
        QTableView::keyPressEvent(key);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool atEdge = key->key() == Qt::Key_Left
                                ? editor->cursorPosition() == 0
                                : editor->cursorPosition() == editor->text().size();
        if (plain && atEdge && !editor->hasSelectedText()) {
            FinishEditing();
            QTableView::keyPressEvent(key);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    if (editor_ && composing_) {
        QCoreApplication::sendEvent(editor_, event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        event->ignore(); // for the window: a dialog's Cancel
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here whether or not an editor opens: Enter in the grid never reaches a
        // default button.
        OpenEditor(Caret::SelectAll);
        event->accept();
        return;
    case Qt::Key_F2:
        if (modifiers == Qt::NoModifier) {
            OpenEditor(Caret::AtEnd);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && !text.front().isNull() &&
                       text.front().category() != QChar::Other_Control &&
                       !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed) {
        if (OpenEditor(Caret::SelectAll)) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), text,
                           event->isAutoRepeat(), static_cast<ushort>(event->count()));
            QCoreApplication::sendEvent(editor_, &copy);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringGrid::inputMethodEvent(QInputMethodEvent* event) {
    if (editor_) {
        QCoreApplication::sendEvent(editor_, event);
        EndComposition(event);
        return;
    }
    if (event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        event->ignore();
        return;
    }
    composing_ = !event->preeditString().isEmpty();
    if (!OpenEditor(Caret::SelectAll)) {
        composing_ = false;
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(editor_, event);
    EndComposition(event);
}

void TStringGrid::EndComposition(const QInputMethodEvent* event) {
    if (!composing_ || !editor_)
        return;
    handOverPending_ = event->preeditString().isEmpty();
    if (!handOverPending_)
        return; // composing on (a new composition may begin before the hand-over)
    // The composition is over (committed or given up): editing goes on in the editor. Not
    // while this event is being delivered: an input method forgets its composition only once
    // its commit has been delivered, and a focus change makes Qt ask it to commit what it
    // still holds (IBus and fcitx then send the same text again), so the editor would get
    // the text twice. The grid keeps passing everything to the editor until then.
    QMetaObject::invokeMethod(this, &TStringGrid::HandOverToEditor, Qt::QueuedConnection);
}

void TStringGrid::HandOverToEditor() {
    if (!handOverPending_ || !composing_ || !editor_)
        return;
    handOverPending_ = false;
    composing_ = false;
    editor_->setFocusProxy(nullptr);
    if (hasFocus())
        editor_->setFocus(Qt::OtherFocusReason);
}

QVariant TStringGrid::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (composing_ && editor_) {
        QVariant value = editor_->inputMethodQuery(query);
        if (value.typeId() == QMetaType::QRectF || value.typeId() == QMetaType::QRect) {
            const QPointF offset = editor_->mapTo(this, QPoint(0, 0));
            return value.toRectF().translated(offset);
        }
        return value;
    }
    return QTableView::inputMethodQuery(query);
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    if (composing_ && editor_) {
        composing_ = false;
        editor_->setFocusProxy(nullptr);
        FinishEditing();
    }
    QTableView::focusOutEvent(event);
}

void TStringGrid::hideEvent(QHideEvent* event) {
    // A window closed with the editor open shows its cells, not a stale editor, next time.
    composing_ = false;
    if (editor_)
        editor_->setFocusProxy(nullptr);
    FinishEditing();
    QTableView::hideEvent(event);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    pressOnCurrent_ = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                      index.isValid() && index == currentIndex() && !editor_;
    pressed_ = index;
    QTableView::mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (pressOnCurrent_ && event->button() == Qt::LeftButton && index == pressed_ &&
        index == currentIndex())
        OpenEditor(Caret::AtEnd);
    pressOnCurrent_ = false;
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex())
        OpenEditor(Caret::AtEnd);
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QPainter painter(corner_);
        PaintFixedCell(painter, corner_->rect(), model_->Shown(0, 0), font(),
                       options_ & goFixedVertLine, options_ & goFixedHorzLine);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
