/*
 * Lets assistive technology read, navigate and edit the note text view through Qt's accessibility
 * interfaces. install() registers a factory, from which Qt obtains a NoteTextAccessible for a
 * view; that object answers from the view's document and cursor at each call, and sends its text
 * edits through replaceText(). Places still waiting for a paste or picture are exposed as extra
 * children after the view's own widgets, each a PendingMarkAccessible that knows only its index in
 * the view's list of marks. Offsets are document positions, and rectangles are in screen
 * coordinates.
 */
#include "NoteTextAccessibility.h"

#include "Platform/Widgets/PopupAccessibility.h"
#include "Utilities/RichText/DocumentArrival.h"

#include "Views/Editor/TextView/TextServices/ContinuousSpellChecking.h"
#include "QuillsteadTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace {

// The mark where something being read goes once it is, to a screen reader:
// named for what it waits for, busy, where the mark is drawn.
class PendingMarkAccessible final : public QAccessibleInterface {
public:
    // Holds a position in the list of marks and not a mark: when the first of two goes, interface
    // 0 describes the one that was second and interface 1 turns invalid.
    PendingMarkAccessible(QuillsteadTextView *view, int index)
        : m_view(view)
        , m_index(index)
    {
    }

    bool isValid() const override { return mark().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::Role role() const override
    {
        const std::optional<QuillsteadTextView::PendingMark> shown = mark();
        return shown && shown->awaited == PendingInsertions::Awaited::picture ? QAccessible::Graphic
                                                                               : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override
    {
        const std::optional<QuillsteadTextView::PendingMark> shown = mark();
        if (!shown)
            return QString();
        if (kind == QAccessible::Description)
            return QuillsteadTextView::tr("It goes in here once it is read.");
        if (kind != QAccessible::Name)
            return QString();
        switch (shown->awaited) {
        case PendingInsertions::Awaited::picture:
            return QuillsteadTextView::tr("Picture being read");
        case PendingInsertions::Awaited::text:
            return QuillsteadTextView::tr("Pasted text being read");
        case PendingInsertions::Awaited::handOver:
            break;
        }
        return QuillsteadTextView::tr("Paste being handed over");
    }

    QRect rect() const override
    {
        const std::optional<QuillsteadTextView::PendingMark> shown = mark();
        return shown ? shown->onScreen : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<QuillsteadTextView::PendingMark> shown = mark();
        // The interface outlives its mark, so a client that still holds it must be told that
        // nothing is there.
        if (!shown) {
            state.invalid = true;
            return state;
        }
        state.busy = true;
        state.readOnly = true;
        state.invisible = shown->onScreen.isNull();
        return state;
    }

private:
    std::optional<QuillsteadTextView::PendingMark> mark() const
    {
        if (!m_view)
            return std::nullopt;
        const QList<QuillsteadTextView::PendingMark> marks = m_view->pendingMarksOnScreen();
        return m_index < marks.size() ? std::optional(marks.at(m_index)) : std::nullopt;
    }

    QPointer<QuillsteadTextView> m_view;
    int m_index;
};

class NoteTextAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit NoteTextAccessible(QuillsteadTextView *view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }
    ~NoteTextAccessible() override
    {
        // Registered without a QObject, the mark interfaces do not go with the widget; they are
        // released here by id.
        for (QAccessible::Id id : std::as_const(m_marks))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Its widgets, then the marks of what is being read.
    int childCount() const override { return QAccessibleWidget::childCount() + markCount(); }
    QAccessibleInterface *child(int index) const override
    {
        // With two child widgets and one mark, 0 and 1 are the widgets, 2 is the mark and 3 gives
        // none.
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const int mark = index - widgets;
        // markCount() also creates the interfaces not made yet, so it has to run before m_marks is
        // read at this index.
        if (mark >= markCount())
            return nullptr;
        return QAccessible::accessibleInterface(m_marks.at(mark));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (qsizetype mark = 0; mark < m_marks.size(); ++mark) {
            // An interface left from a time with more marks is recognised here but has no index
            // now, so it gives -1.
            if (QAccessible::accessibleInterface(m_marks.at(mark)) == child)
                return mark < markCount() ? QAccessibleWidget::childCount() + int(mark) : -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QuillsteadTextView *view() const { return static_cast<QuillsteadTextView *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // Withheld while the view is read-only, and decided anew at each request since that can
        // change.
        if (type == QAccessible::EditableTextInterface && !view()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = PopupAccessibility::holdsKeyboard(view());
        state.multiLine = true;
        state.selectableText = true;
        state.editable = !view()->isReadOnly();
        state.readOnly = view()->isReadOnly();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return view()->toPlainText();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind != QAccessible::Value || view()->isReadOnly())
            return;
        replaceText(0, characterCount(), text);
    }

    // --- Text ---

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A text cursor holds at most one selection, index 0; any other index, or no selection,
        // leaves both offsets at 0.
        const QTextCursor cursor = view()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = view()->textCursor();
        // The anchor goes to the start offset and the caret to the end offset, so offsets given in
        // reverse select backwards. Both are clamped because QTextCursor ignores a position
        // outside the document.
        cursor.setPosition(clamp(startOffset));
        cursor.setPosition(clamp(endOffset), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamp(position));
        view()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(clamp(startOffset));
        cursor.setPosition(clamp(endOffset), QTextCursor::KeepAnchor);
        QString text = cursor.selectedText();
        // As Qt's own text edits read: paragraph breaks as line feeds, table
        // cells still marked by their frame characters.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return text;
    }
    // Leaves out the final paragraph separator, which Qt counts even in an empty document: that
    // has a count of 1 and gives 0 here.
    int characterCount() const override { return view()->document()->characterCount() - 1; }

    // The box of the character's glyphs in the view's own coordinates, on screen.
    QRect characterRect(int offset) const override
    {
        // An offset outside the document finds no block, and a block not laid out has no lines;
        // both give a null rectangle, which scrollToSubstring() checks for.
        const QTextBlock block = view()->document()->findBlock(offset);
        const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
        if (!layout || layout->lineCount() == 0)
            return QRect();
        const int inBlock = offset - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid())
            return QRect();
        const QRectF frame = view()->document()->documentLayout()->blockBoundingRect(block);
        // The block's rectangle starts at its layout's position; its lines' x already holds the indents.
        const QPointF origin = frame.topLeft();
        const qreal x1 = line.cursorToX(inBlock);
        // At the end of a line there is no further character, so the box has no width: for a line
        // starting at 10 with 5 characters, 14 spans to 15 and 15 gives x1 twice. In right-to-left
        // text x2 is left of x1, hence the minimum and the absolute value below.
        const qreal x2 = inBlock < line.textStart() + line.textLength() ? line.cursorToX(inBlock + 1) : x1;
        const QRectF box = view()->viewportRect(
            QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height()));
        return QRect(view()->viewport()->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        // A point outside the viewport has no offset; inside it, the fuzzy hit takes the nearest
        // position when the point is beside the text.
        if (!view()->viewport()->rect().contains(local))
            return -1;
        return view()->document()->documentLayout()->hitTest(view()->documentPoint(local), Qt::FuzzyHit);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        const QRect first = characterRect(startIndex);
        const QRect last = characterRect(endIndex);
        if (first.isNull())
            return;
        // When the start is above the view only the start is aimed for, as it is when the end has
        // no box; otherwise the area spans both.
        const QRect wanted = view()->viewport()->mapFromGlobal(first.topLeft()).y() < 0 || last.isNull()
            ? first
            : first.united(last);
        const QPoint top = view()->viewport()->mapFromGlobal(wanted.topLeft());
        const QPoint bottom = view()->viewport()->mapFromGlobal(wanted.bottomLeft());
        // The bar counts in the text's units, the viewport in magnified ones.
        QScrollBar *bar = view()->verticalScrollBar();
        // Rounded away from zero, so that the edge comes fully into view: at zoom 2, a top at -45
        // moves the bar by -23, and a bottom 31 below the view moves it by 16.
        const double zoom = view()->visualZoom();
        if (top.y() < 0)
            bar->setValue(bar->value() + int(std::floor(top.y() / zoom)));
        else if (bottom.y() > view()->viewport()->height())
            bar->setValue(bar->value() + int(std::ceil((bottom.y() - view()->viewport()->height()) / zoom)));
    }

    // Runs of misspelt words carry "invalid:spelling"; the text between them nothing.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // Begins with the whole block as the run and narrows it to the gap or word around the
        // offset. In a block from 100 to 140 with misspelt words at 110 to 115 and 120 to 126,
        // offset 112 gives 110 to 115 with the attribute, and 117 gives 115 to 120 without.
        const QTextBlock block = view()->document()->findBlock(clamp(offset));
        *startOffset = block.position();
        *endOffset = block.position() + block.length();
        const ContinuousSpellChecking *spelling = view()->spellChecking();
        if (!spelling)
            return QString();
        for (const ContinuousSpellChecking::Misspelling &mark : spelling->misspellings(block)) {
            if (offset >= mark.start + mark.length) {
                *startOffset = mark.start + mark.length;
                continue;
            }
            if (offset >= mark.start) {
                *startOffset = mark.start;
                *endOffset = mark.start + mark.length;
                return QStringLiteral("invalid:spelling;");
            }
            *endOffset = mark.start;
            // The first word past the offset ends the run, which relies on the misspelt words
            // coming in ascending order.
            break;
        }
        return QString();
    }

    // --- Editable text ---

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Checked here too, as a client may have obtained the editing interface before the view
        // became read-only.
        if (view()->isReadOnly())
            return;
        // The offsets count in the whole note, as an edit's undo does.
        DocumentArrival::complete(view()->document());
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamp(startOffset));
        cursor.setPosition(clamp(endOffset), QTextCursor::KeepAnchor);
        cursor.insertText(text);
        view()->setTextCursor(cursor);
    }

private:
    int clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // As many mark interfaces as marks held, each made once.
    int markCount() const
    {
        const int marks = int(view()->pendingMarksOnScreen().size());
        // Interfaces are added here and released only by the destructor: three marks falling to
        // one leave three interfaces, two of them invalid, which serve again when more marks
        // appear. Qt's cache owns them; only their ids are held here.
        while (m_marks.size() < marks)
            m_marks.append(QAccessible::registerAccessibleInterface(new PendingMarkAccessible(view(), int(m_marks.size()))));
        return marks;
    }

    mutable QList<QAccessible::Id> m_marks;
};

QAccessibleInterface *noteTextFactory(const QString &className, QObject *object)
{
    // Returning null for anything else lets Qt go on looking for an interface. The class check is
    // what makes the casts to the view here and in view() hold.
    if (className == QLatin1String("QuillsteadTextView") && object && object->isWidgetType())
        return new NoteTextAccessible(static_cast<QuillsteadTextView *>(object));
    return nullptr;
}

} // namespace

namespace NoteTextAccessibility {

void install()
{
    // A local static is initialised on the first call only, so later calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(noteTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace NoteTextAccessibility
