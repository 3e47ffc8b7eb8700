#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

// What another program offers on the clipboard or in a drop, handed over on
// the calling thread through an X connection of its own, as the selection
// protocol lets any client ask (the data converted into a property of a
// window of that connection, in increments when it is large). Qt's own
// clipboard and drop data are read on the main thread, which a large
// picture holds for seconds. Where this cannot be done (another platform,
// the app's own clipboard or drag) the caller takes Qt's path.
namespace SelectionHandOver {

// Installs the watch over the app's X events that tells who offers the
// clipboard and which drop is being delivered. Main thread; once is enough,
// before the first paste or drop.
void watch();

// Where the data is and who offered it; made on the main thread, read on any.
struct Source {
    QByteArray display;
    // The selection's name: "CLIPBOARD", "PRIMARY" or "XdndSelection".
    QByteArray selection;
    // The window that offered it: the data is taken only while it owns the selection.
    std::uint32_t owner = 0;
    // When it was asked for: a drop's own time, else none (0).
    std::uint32_t time = 0;
    // What a drop offers, as its source listed it; a clipboard's is asked for.
    QList<std::uint32_t> offered;
    // The drop's list is on the source's window, too long for its message.
    bool offeredOnOwner = false;
};

// The clipboard (or the selection) as another X client offers it; none on
// another platform, for the app's own, and when nothing is offered.
std::optional<Source> clipboard(QClipboard::Mode mode);
// The drop Qt is delivering now, when another X client's drag made it; none
// for any other drop (the app's own drags, drops made up by a test). Each
// drop is taken once.
std::optional<Source> takeDrop();

enum class Failure {
    // Something else was copied, or the drag ended, before all was handed over.
    OwnerChanged,
    // The owner handed nothing over for `patience`.
    TimedOut,
    // The owner said it cannot hand over what it offered.
    Refused,
    // No connection to the display, or it was lost.
    NoConnection,
};

// A type to take, by its MIME name, and the most bytes taken of it.
struct Wanted {
    QString format;
    qint64 maxBytes = 0;
};

// What was handed over: every type offered, by MIME name, the bytes of
// those taken, and those that were larger than their bound (not taken).
struct Contents {
    QStringList offered;
    QList<std::pair<QString, QByteArray>> data;
    QStringList overBound;
};

// How long an owner may hand nothing over before the hand-over is given up.
inline constexpr std::chrono::seconds patience{5};

// Any thread. Asks what is offered, lets `choose` say what to take of it,
// and takes each in turn, while the owner stays the one that offered it.
Result<Contents, Failure> read(const Source &source,
                               const std::function<QList<Wanted>(const QStringList &offered)> &choose,
                               std::chrono::milliseconds wait = patience);

} // namespace SelectionHandOver
