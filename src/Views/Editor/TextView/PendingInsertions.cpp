/*
 * Keeps places in a note open while what goes there is read, and gives each one back when its
 * content arrives. hold() stores text cursors that follow edits, release() turns them back into
 * positions or refuses when the view shows something else, and follow() then pushes later places
 * behind what went in. The map is sorted by id, which keeps the order of asking.
 */
#include "PendingInsertions.h"

#include "Platform/MainThread.h"

#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

PendingInsertions::PendingInsertions(QTextEdit *view, std::function<quint64()> shownContent)
    : QObject(view)
    , m_view(view)
    , m_shownContent(std::move(shownContent))
{
    assertMainThread();
}

QList<PendingInsertions::Mark> PendingInsertions::marks() const
{
    QList<Mark> starts;
    for (const Held &held : m_places) {
        if (held.document == m_view->document() && held.shownContent == m_shownContent())
            starts.append({held.start, held.awaited});
    }
    return starts;
}

quint64 PendingInsertions::hold(const Place &at)
{
    const int from = at.start;
    const int to = at.end;
    QTextDocument *document = m_view->document();
    const int last = document->characterCount() - 1;
    // Both ends stay put as text goes in at them: what is typed at the place
    // goes after what arrives there, and never into the selection it replaces.
    Held held{QTextCursor(document), QTextCursor(document), QTextCursor(document), document, m_shownContent()};
    // A cursor of its own, which text typed at it does not move, as it moves
    // the view's own.
    const QTextCursor selection = m_view->textCursor();
    held.selection.setPosition(selection.anchor());
    held.selection.setPosition(selection.position(), QTextCursor::KeepAnchor);
    held.selection.setKeepPositionOnInsert(true);
    held.start.setPosition(std::clamp(from, 0, last));
    held.end.setPosition(std::clamp(to, from, last));
    held.start.setKeepPositionOnInsert(true);
    held.end.setKeepPositionOnInsert(true);
    held.touched = !at.untouched;
    held.awaited = at.awaited;
    // A place that arrived and reads on gets its old id back. With places 1 and 2 at one spot, 1
    // is held again as 1 and still goes in before 2, where a new id 3 would put it behind.
    const quint64 id = at.held != 0 && !m_places.contains(at.held) ? at.held : ++m_lastID;
    m_places.insert(id, held);
    emit placesChanged();
    return id;
}

std::optional<PendingInsertions::Place> PendingInsertions::release(quint64 id)
{
    const Held held = m_places.take(id);
    emit placesChanged();
    if (held.document != m_view->document() || held.shownContent != m_shownContent())
        return std::nullopt;
    const QTextCursor selection = m_view->textCursor();
    const int start = held.start.position();
    // The selection is compared with a cursor that moved with the edits: 5 characters arriving
    // earlier in the text take both from 40 to 45, and the place still counts as untouched.
    return Place{start, std::max(start, held.end.position()),
                 !held.touched && selection.anchor() == held.selection.anchor()
                     && selection.position() == held.selection.position(),
                 id, held.awaited};
}

void PendingInsertions::userActed()
{
    for (Held &held : m_places)
        held.touched = true;
}

void PendingInsertions::follow(quint64 id, int start, int end)
{
    // Later ids only: with 1 and 2 held at 10, the text of 1 going in up to 16 moves 2 to 16.
    for (auto it = m_places.upperBound(id); it != m_places.end(); ++it) {
        if (it->start.document() != m_view->document() || it->start.position() != start)
            continue;
        it->start.setPosition(end);
        it->end.setPosition(std::max(it->end.position(), end));
    }
}

void PendingInsertions::followPart(int start, int end)
{
    // Ids start at 1, so 0 takes in every place held at that spot.
    follow(0, start, end);
}
