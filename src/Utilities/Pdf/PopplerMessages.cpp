#include "PopplerMessages.h"

#include "Platform/Diagnostics.h"

#include <poppler-qt6.h>

#include <QVariant>

#include <mutex>

namespace PopplerMessages {

namespace {

// Lines this thread may still print for the document it opened last; -1
// once the line saying the rest are dropped has been printed.
thread_local int linesLeft = linesPerDocument;

void print(const QString &message, const QVariant &)
{
    if (linesLeft < 0)
        return;
    if (linesLeft == 0) {
        Diagnostics::printLine(QStringLiteral("poppler: further messages about this PDF are not shown"));
        linesLeft = -1;
        return;
    }
    --linesLeft;
    Diagnostics::printLine(QStringLiteral("poppler: ") + message.trimmed());
}

} // namespace

void documentOpening()
{
    static std::once_flag installed;
    std::call_once(installed, [] { Poppler::setDebugErrorFunction(print, QVariant()); });
    linesLeft = linesPerDocument;
}

} // namespace PopplerMessages
