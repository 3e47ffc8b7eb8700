#pragma once

#include "Utilities/Process/DetachedWork.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <optional>

class QTextDocument;
class QTextEdit;

// What a paste, drop or chosen file puts into a note once it is read beside
// the main thread (a picture is checked by decoding it, long rich text takes
// seconds to read). Its place is held meanwhile, and the view marks it: what
// is typed there goes after it, and what arrives goes in there, places at one
// spot in the order they were asked for. Should the view show another note,
// or load its note again, by then, nothing goes in. Main thread only.
class PendingInsertions final : public QObject {
    Q_OBJECT
public:
    // What a place waits for, as its mark tells a screen reader.
    enum class Awaited { picture, text, handOver };

    // Where an arrival goes: `start` to `end`, the selection it was asked over.
    struct Place {
        int start = 0;
        int end = 0;
        // Nothing was typed, clicked or chosen in the view since this was
        // asked for, and its selection is the one it had then.
        bool untouched = false;
        // The place held for it, when it arrived from one: what it reads
        // next keeps the place's turn among those asked for.
        quint64 held = 0;
        Awaited awaited = Awaited::text;
    };
    // Where a held place starts, for its mark, and what it waits for.
    struct Mark {
        QTextCursor at;
        Awaited awaited;
    };

    // `shownContent` tells what the view shows: it changes with each note or
    // loading of a note.
    PendingInsertions(QTextEdit *view, std::function<quint64()> shownContent);

    // Runs `read` beside the main thread, holding `at` meanwhile; then
    // `land` with what it gave and where it goes, which answers where what it
    // put in ends (none when it put in nothing), or `lost` when the view
    // shows another note by then. A place that arrived and reads on is held again.
    template <typename Outcome>
    void insertWhenRead(const Place &at, std::function<Outcome()> read,
                        std::function<std::optional<int>(Outcome &&, Place)> land, std::function<void()> lost)
    {
        const quint64 id = hold(at);
        DetachedWork::run(
            this, std::move(read),
            [this, id, land = std::move(land), lost = std::move(lost)](Outcome &&outcome) {
                const std::optional<Place> place = release(id);
                if (!place) {
                    lost();
                    return;
                }
                if (const std::optional<int> end = land(std::move(outcome), *place))
                    follow(id, place->start, *end);
            },
            BackgroundPriority::Wait::user);
    }

    // A paste going in a part at a time put a part in at `start`, up to
    // `end`: the places held there go after it, as they would had it gone in whole.
    void followPart(int start, int end);

    // The user typed, clicked or chose something in the view: no place held
    // now takes the selection when it arrives.
    void userActed();

    bool isEmpty() const { return m_places.isEmpty(); }
    // Each held place of the text shown, in the order they were asked for.
    QList<Mark> marks() const;

signals:
    // A place was held or let go.
    void placesChanged();

private:
    struct Held {
        QTextCursor start;
        QTextCursor end;
        // The view's selection when it was asked for, as edits move it.
        QTextCursor selection;
        QPointer<QTextDocument> document;
        quint64 shownContent = 0;
        bool touched = false;
        Awaited awaited = Awaited::text;
    };

    quint64 hold(const Place &at);
    // Where the arrival goes, or nothing when the view shows another note now.
    std::optional<Place> release(quint64 id);
    // The places asked for after `id` at `start` go to `end`, after what went in there.
    void follow(quint64 id, int start, int end);

    QTextEdit *m_view;
    std::function<quint64()> m_shownContent;
    QMap<quint64, Held> m_places;
    quint64 m_lastID = 0;
};
