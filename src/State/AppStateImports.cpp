/*
 * Turns a PDF file, or text that comes with it, into a new note in the current project's root
 * container. Both entry points finish the checks that can fail before they build a note, so
 * nullopt means that no note was filed.
 */
#include "AppState.h"

#include "Utilities/PDFAssetStore.h"

#include "Platform/MainThread.h"

#include <QFileInfo>

std::optional<NoteRecord> AppState::importPDFFileIntoCurrentProject(const QString &filePath,
                                                                    const std::optional<QString> &titleOverride)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    if (!m_currentProject || !root)
        return std::nullopt;
    const Result<QString> assetID = PDFAssetStore::importPDF(filePath, m_currentProject->rootURL);
    if (!assetID)
        return std::nullopt;
    // A blank override counts as none. completeBaseName drops only the last suffix: "plan.v2.pdf"
    // gives "plan.v2", while ".pdf" gives an empty name and so ends up with the fixed title below.
    QString title = titleOverride && !titleOverride->trimmed().isEmpty() ? *titleOverride
                                                                         : QFileInfo(filePath).completeBaseName();
    if (title.trimmed().isEmpty())
        title = QStringLiteral("Imported Note");

    NoteRecord note = makeNewNote(*root);
    note.title = title;
    note.body = QStringLiteral("PDF import");
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFileAssetID = assetID.value();
    fileNewNote(note);
    return note;
}

std::optional<NoteRecord> AppState::importPDFAnnotationNote(const QString &body, const QString &titleOverride,
                                                            const std::optional<QString> &sourceURLString)
{
    assertMainThread();
    const QString text = body.trimmed();
    const std::optional<QUuid> root = projectRootContainerID();
    if (text.isEmpty() || !root)
        return std::nullopt;
    NoteRecord note = makeNewNote(*root);
    // Trimming only tests the title for blankness, so an override keeps its outer spaces, while
    // the body is stored trimmed.
    note.title = titleOverride.trimmed().isEmpty() ? QStringLiteral("Imported Note") : titleOverride;
    note.body = text;
    note.pdfSourceURLString = sourceURLString;
    fileNewNote(note);
    return note;
}
