#include "ProjectDataRepairedAlert.h"

namespace {

// How many parts the message names before it counts the rest.
constexpr qsizetype namedParts = 10;

} // namespace

QString ProjectDataRepairedAlert::message() const
{
    QString parts = removed.mid(0, namedParts).join(QStringLiteral("\n"));
    if (removed.size() > namedParts)
        parts += QStringLiteral("\n…and %1 more").arg(removed.size() - namedParts);
    return QStringLiteral("\"") + projectName
        + QStringLiteral("\" held parts in its data that Quillstead did not make. Such parts can change, copy or "
                         "delete notes as they are saved, so Quillstead removed them before opening the project; its "
                         "notes are as they were.\n\nRemoved:\n")
        + parts + QStringLiteral("\n\nA copy of the project's notebook store as it was is kept in:\n") + copyDirectory;
}
