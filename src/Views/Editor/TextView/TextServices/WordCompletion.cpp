#include "WordCompletion.h"

#include "NearbyWordCounts.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "State/Spelling/SpellChecker.h"

#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

WordCompletion::WordCompletion(QuillsteadTextView *view)
    : QObject(view)
    , m_view(view)
    , m_nearby(new NearbyWordCounts(view->document(), this))
    , m_list(new QListWidget(view->viewport()))
{
    m_list->setObjectName(QStringLiteral("wordCompletionList"));
    m_list->setAccessibleName(tr("Completions"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::Box);
    // Opaque, so the text under it is not drawn again each time its words change.
    m_list->setAutoFillBackground(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->hide();
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_list->setCurrentItem(item);
        accept();
    });
}

WordCompletion::~WordCompletion()
{
    delete m_list;
}

QStringList WordCompletion::candidates(int position, const QString &prefix) const
{
    const QHash<QString, int> counts = m_nearby->completionsOf(prefix, position, nearbyCharacters);
    QList<std::pair<QString, int>> own;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        own.append({it.key(), it.value()});
    std::sort(own.begin(), own.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QStringList found;
    const auto add = [&](QString word) {
        // The letters typed keep their case.
        word.replace(0, prefix.size(), prefix);
        if (found.size() < maximumOffered && !found.contains(word))
            found.append(word);
    };
    for (const auto &[word, count] : own)
        add(word);
    for (const QString &word : SpellChecker::shared().completions(prefix, maximumOffered))
        add(word);
    return found;
}

QString WordCompletion::prefixAtCaret(int *start) const
{
    const QTextCursor caret = m_view->textCursor();
    if (caret.hasSelection())
        return QString();
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const int at = caret.position() - block.position();
    if (at < text.size() && NearbyWordCounts::isWordCharacter(text.at(at)))
        return QString();
    int from = at;
    while (from > 0 && NearbyWordCounts::isWordCharacter(text.at(from - 1)))
        --from;
    if (from < at && !text.at(from).isLetter())
        ++from;
    *start = block.position() + from;
    return text.mid(from, at - from);
}

void WordCompletion::textTyped()
{
    int start = -1;
    const QString prefix = prefixAtCaret(&start);
    if (prefix.size() < minimumPrefixLength) {
        dismiss();
        return;
    }
    const QStringList words = candidates(m_view->textCursor().position(), prefix);
    if (words.isEmpty()) {
        dismiss();
        return;
    }
    const bool sameWords = words == offered();
    m_prefixStart = start;
    if (!sameWords) {
        // Filled and measured again only when the words change: laying out
        // their text costs as much as a key.
        m_list->clear();
        m_list->addItems(words);
        const int rowHeight = m_list->sizeHintForRow(0);
        const int width = m_list->sizeHintForColumn(0);
        m_list->resize(width + 16 + 2 * m_list->frameWidth(), rowHeight * m_list->count() + 2 * m_list->frameWidth());
    }
    // Nothing is chosen until Up or Down: Return after a whole word still starts a line.
    m_list->setCurrentRow(-1);
    place();
    m_list->show();
    m_list->raise();
}

void WordCompletion::place()
{
    const QSize size = m_list->size();
    const QRect caret = m_view->viewportCursorRect();
    const QRect area = m_view->viewport()->rect();
    // Under the word's first letter, so the list holds still while the word is
    // typed: moved at every key, it had the text under it drawn again each time.
    QTextCursor wordStart = m_view->textCursor();
    wordStart.setPosition(m_prefixStart);
    // Measured from the word's start itself: the caret's distance from it,
    // rounded anew at each key, moved the list by a pixel now and then.
    const QRect start = m_view->cursorRect(wordStart);
    const double zoom = m_view->visualZoom();
    const int left = start.top() == m_view->cursorRect().top() ? int(std::floor(start.left() * zoom)) : caret.left();
    QPoint at(left, caret.bottom() + 2);
    // Above the line when there is no room below, and never past the right edge.
    if (at.y() + size.height() > area.bottom() && caret.top() - size.height() - 2 >= 0)
        at.setY(caret.top() - size.height() - 2);
    at.setX(std::clamp(at.x(), 0, std::max(0, area.right() - size.width())));
    m_list->move(at);
}

bool WordCompletion::handleKey(QKeyEvent *event)
{
    if (!isOffering())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
        accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_list->currentRow() < 0) {
            dismiss();
            return false;
        }
        accept();
        return true;
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const int from = m_list->currentRow() < 0 ? (step > 0 ? -1 : 0) : m_list->currentRow();
        m_list->setCurrentRow((from + step + m_list->count()) % m_list->count());
        return true;
    }
    default:
        return false;
    }
}

void WordCompletion::dismiss()
{
    m_prefixStart = -1;
    if (m_list->isVisible())
        m_list->hide();
}

bool WordCompletion::isOffering() const
{
    return m_list->isVisible();
}

QStringList WordCompletion::offered() const
{
    QStringList words;
    if (!isOffering())
        return words;
    for (int row = 0; row < m_list->count(); ++row)
        words.append(m_list->item(row)->text());
    return words;
}

void WordCompletion::accept()
{
    // Tab with nothing chosen takes the first.
    const QListWidgetItem *chosen = m_list->currentItem() ? m_list->currentItem() : m_list->item(0);
    const int start = m_prefixStart;
    const QString word = chosen ? chosen->text() : QString();
    dismiss();
    if (word.isEmpty() || start < 0 || !QuillsteadTextView::shouldChangeText(m_view))
        return;
    const int end = m_view->textCursor().position();
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Word Completion"), m_view, [&] {
        QTextCursor cursor = m_view->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.insertText(word);
        m_view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(m_view);
    });
}
