/*
 * Builds the alert text from up to three paragraphs: the parts removed, the indexes rebuilt, and
 * where the copy lies. The first two appear only when their list holds something; the last is
 * added every time, so copyDirectory has to be filled in whichever repair was made.
 */
#include "ProjectDataRepairedAlert.h"

namespace {

// How many parts the message names before it counts the rest.
constexpr qsizetype namedParts = 10;

QString named(const QStringList &parts)
{
    QString text = parts.mid(0, namedParts).join(QStringLiteral("\n"));
    // With 12 parts the text has ten lines and then "…and 2 more"; with exactly 10 no count
    // follows.
    if (parts.size() > namedParts)
        text += QStringLiteral("\n…and %1 more").arg(parts.size() - namedParts);
    return text;
}

} // namespace

QString ProjectDataRepairedAlert::message() const
{
    QStringList paragraphs;
    if (!removed.isEmpty())
        paragraphs << QStringLiteral("\"") + projectName
                + QStringLiteral("\" held parts in its data that Quillstead did not make. Such parts can change, copy "
                                 "or delete notes as they are saved, so Quillstead removed them before opening the "
                                 "project; its notes are as they were.\n\nRemoved:\n")
                + named(removed);
    if (!rebuilt.isEmpty()) {
        QString indexes = QStringLiteral("The indexes of \"") + projectName
            + QStringLiteral("\"'s notebook store didn't match its notes, which would show notes wrongly and keep "
                             "changes from being saved. Quillstead rebuilt them from the notes; the notes are as they "
                             "were.");
        // The flag matters only inside this branch: with no rebuilt indexes it adds nothing to the
        // message.
        if (reopened)
            indexes += QStringLiteral(" The project was opened again: an edit made before this message was made on "
                                      "what the wrong indexes showed, and isn't kept.");
        paragraphs << indexes + QStringLiteral("\n\nRebuilt:\n") + named(rebuilt);
    }
    paragraphs << QStringLiteral("A copy of the project's notebook store as it was is kept in:\n") + copyDirectory;
    return paragraphs.join(QStringLiteral("\n\n"));
}
