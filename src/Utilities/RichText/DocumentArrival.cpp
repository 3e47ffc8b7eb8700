#include "DocumentArrival.h"

#include "Platform/MainThread.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTextDocument>

namespace {

// A turn builds parts for about this long, laying them out included, so
// keys and paints between turns wait no longer than a frame.
constexpr qint64 turnMilliseconds = 8;
// The first turn waits a frame after the event loop is back, so the part shown
// first is drawn before more is built: a showing that itself takes longer than
// a frame would otherwise find the first turn due in the same pass as its paint.
constexpr int firstTurnDelayMilliseconds = 16;

} // namespace

DocumentArrival *DocumentArrival::start(QTextDocument *document, BuildPart buildPart)
{
    assertMainThread();
    delete of(document);
    return new DocumentArrival(document, std::move(buildPart));
}

DocumentArrival::DocumentArrival(QTextDocument *document, BuildPart buildPart)
    : QObject(document)
    , m_buildPart(std::move(buildPart))
{
    connect(&m_turns, &QTimer::timeout, this, &DocumentArrival::buildTurn);
    QTimer::singleShot(0, this, [this] {
        if (!m_finished)
            m_turns.start(firstTurnDelayMilliseconds);
    });
}

DocumentArrival *DocumentArrival::of(const QTextDocument *document)
{
    return document ? document->findChild<DocumentArrival *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void DocumentArrival::complete(const QTextDocument *document)
{
    if (DocumentArrival *arrival = of(document))
        arrival->complete();
}

void DocumentArrival::complete()
{
    // Asked from inside a part (a listener of its change) it cannot help.
    if (m_building)
        return;
    while (buildOne()) {
    }
    finish();
}

void DocumentArrival::buildTurn()
{
    m_turns.setInterval(0);
    QElapsedTimer turn;
    turn.start();
    while (turn.elapsed() < turnMilliseconds) {
        if (!buildOne()) {
            finish();
            return;
        }
    }
}

bool DocumentArrival::buildOne()
{
    const QScopedValueRollback<bool> building(m_building, true);
    return m_buildPart();
}

void DocumentArrival::finish()
{
    m_finished = true;
    m_turns.stop();
    // No longer found as building, from inside the handlers too.
    setParent(nullptr);
    emit arrived();
    deleteLater();
}
