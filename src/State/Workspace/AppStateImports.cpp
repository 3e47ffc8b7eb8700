/*
 * Turns outside content into new notes in the root container of the current project: notes of
 * another project, files, PDFs, the clipboard, plain text and PDF annotations. Each import finds
 * that container, starts from a record made by makeNewNote, fills it and hands it to fileNewNote
 * last, so an import that ends in an error files no note. File and PDF imports exist in a direct
 * form and in a start form that does the slow part as detached work. The start forms compare
 * project ids before filing, because m_currentProject can change while the work runs.
 */
#include "AppState.h"

#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"

#include "Utilities/Process/DetachedWork.h"

#include "Platform/MainThread.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace {

const QString pdfImportBody = QStringLiteral("PDF import");

// Any thread. Checked before anything is copied, so a failure leaves no asset behind.
Result<QString> copyPDFIntoProject(const PdfEngine &pdf, const QString &filePath, const QString &projectRoot)
{
    if (const Status opens = pdf.checkOpensAsPDF(filePath); !opens)
        return opens.error();
    return PDFAssetStore::importPDF(filePath, projectRoot);
}

} // namespace

// Only a blank title is replaced: "   " becomes "Imported Note", while " Plan " keeps its spaces.
// Callers that want them gone trim first.
QString AppState::importedTitle(const QString &candidate)
{
    return candidate.trimmed().isEmpty() ? QStringLiteral("Imported Note") : candidate;
}

// Also the answer when the project was closed or replaced during a background import, not only
// when none was open at the start.
Error AppState::noOpenProjectError()
{
    return Error{QStringLiteral("No project is open.")};
}

// The copy keeps the id and folder that makeNewNote gave it. Only the fields assigned below come
// from the source, so a field added to NoteRecord reaches the copy only if it is assigned here
// too.
Result<NoteRecord> AppState::copyNoteIntoCurrentProject(const NoteRecord &source,
                                                        const std::optional<QString> &sourceProjectRootURL)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    // The project is tested beside the container because its rootURL is dereferenced further down.
    if (!m_currentProject || !root)
        return noOpenProjectError();
    // A record read without its content would copy an empty note.
    if (!source.contentLoaded)
        return Error{QStringLiteral("The note's content couldn't be read.")};

    NoteRecord note = makeNewNote(*root);
    note.title = importedTitle(source.title);
    note.body = source.body;
    note.bodyRTF = source.bodyRTF;
    note.richContentPayload = source.richContentPayload;
    note.editorTypingAttributesPayload = source.editorTypingAttributesPayload;
    note.titleRTF = source.titleRTF;
    note.iconName = source.iconName;
    note.tags = normalizeTags(source.tags);
    note.embeddedFileType = source.embeddedFileType;
    note.embeddedFilePayload = source.embeddedFilePayload;
    note.pdfSourceURLString = source.pdfSourceURLString;
    // The asset id names a file of the other project: the copy gets its own
    // file here, or keeps only the PDF bytes it carries itself.
    if (source.embeddedFileAssetID && !source.embeddedFileAssetID->trimmed().isEmpty()) {
        // A missing source root becomes an ordinary error here, so it takes the same fallback as a
        // failed copy.
        const Result<QString> asset =
            sourceProjectRootURL ? PDFAssetStore::copyPDFAsset(*source.embeddedFileAssetID, *sourceProjectRootURL,
                                                               m_currentProject->rootURL, note.id)
                                 : Result<QString>(Error{QStringLiteral("The PDF of this note could not be found.")});
        // If the copy failed but the record carries PDF bytes, the note is still filed and the
        // other project's asset id is not taken over. With neither file nor bytes the import stops
        // before filing, so no note appears without its PDF.
        if (asset)
            note.embeddedFileAssetID = asset.value();
        else if (!source.embeddedFilePayload || source.embeddedFilePayload->isEmpty())
            return asset.error();
    } else {
        note.embeddedFileAssetID = source.embeddedFileAssetID;
    }
    fileNewNote(note);
    return note;
}

// Reads and converts before it returns, so the main thread waits for the whole file;
// startFinderFileImport moves that part off it.
Result<NoteRecord> AppState::importFinderFileIntoCurrentProject(const QString &filePath)
{
    assertMainThread();
    const Result<ImportedNotePayload> payload = importPayload(filePath);
    if (!payload)
        return payload.error();
    return fileImportedPayload(payload.value());
}

// Last step of both file imports. The container is looked up at filing time, and the left-out
// pictures are reported only once the note is filed.
Result<NoteRecord> AppState::fileImportedPayload(const ImportedNotePayload &payload)
{
    const std::optional<QUuid> root = projectRootContainerID();
    if (!root)
        return noOpenProjectError();
    NoteRecord note = makeNewNote(*root);
    note.title = importedTitle(payload.title);
    note.body = payload.body;
    note.bodyRTF = payload.bodyRTF;
    note.richContentPayload = payload.richContentPayload;
    fileNewNote(note);
    PictureIntake::tell(payload.picturesLeftOut);
    return note;
}

void AppState::startFinderFileImport(const QString &filePath, QObject *context,
                                     std::function<void(const Result<NoteRecord> &)> done)
{
    assertMainThread();
    // Having no project does not stop the import here: the file is still read, and the error is
    // delivered through done afterwards.
    const std::optional<QUuid> project = m_currentProject ? std::optional(m_currentProject->id) : std::nullopt;
    const QPointer<QObject> asker(context);
    DetachedWork::run(
        this,
        [filePath] {
            // This part works from its own copy of the path and touches no member of AppState.
            Result<ImportFileRead> read = readImportFile(filePath);
            convertImportFile(read);
            return read;
        },
        [this, project, asker, done](const Result<ImportFileRead> &read) {
            // Called on the spot, so each early return still reaches the single done call below.
            const auto outcome = [&]() -> Result<NoteRecord> {
                if (!read)
                    return read.error();
                // If the import began in project A and B is open now, the ids differ and nothing
                // is filed in B. If A was closed and opened again, the ids match and the import
                // goes on.
                if (!project || !m_currentProject || m_currentProject->id != *project)
                    return noOpenProjectError();
                const Result<ImportedNotePayload> payload = importPayload(read.value());
                if (!payload)
                    return payload.error();
                return fileImportedPayload(payload.value());
            }();
            // The note is already filed by now; a destroyed context only means that nobody is
            // told.
            if (asker)
                done(outcome);
        },
        BackgroundPriority::Wait::user);
}

Result<NoteRecord> AppState::importPDFFileIntoCurrentProject(const QString &filePath,
                                                             const std::optional<QString> &titleOverride)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    if (!m_currentProject || !root)
        return noOpenProjectError();
    const PdfEngine *pdf = PdfModule::engine();
    if (!pdf)
        return Error{PdfModule::unavailableMessage()};
    const Result<QString> assetID = copyPDFIntoProject(*pdf, filePath, m_currentProject->rootURL);
    if (!assetID)
        return assetID.error();
    return fileImportedPDF(assetID.value(), filePath, titleOverride, *root);
}

// Without a project or an engine, done runs before this method returns; otherwise it runs after
// the detached work, and only if context still exists. Callers must cope with both.
void AppState::startPDFImport(const QString &filePath, const std::optional<QString> &titleOverride,
                              QObject *context, std::function<void(const Result<NoteRecord> &)> done)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    if (!m_currentProject || !root) {
        done(noOpenProjectError());
        return;
    }
    // Loaded here: the module is loaded on the main thread only.
    const PdfEngine *pdf = PdfModule::engine();
    if (!pdf) {
        done(Error{PdfModule::unavailableMessage()});
        return;
    }
    // A copy, since m_currentProject may be another project or none when the work ends, and the
    // old root is still needed to remove the asset.
    const QuillProjectRecord project = *m_currentProject;
    const QPointer<QObject> asker(context);
    DetachedWork::run(
        this, [pdf, filePath, projectRoot = project.rootURL] { return copyPDFIntoProject(*pdf, filePath, projectRoot); },
        [this, project, filePath, titleOverride, folderID = *root, asker, done](const Result<QString> &assetID) {
            const auto outcome = [&]() -> Result<NoteRecord> {
                if (!assetID)
                    return assetID.error();
                // The PDF already lies in the first project's store and no note will refer to it,
                // so it is removed there, not from the project open now.
                if (!m_currentProject || m_currentProject->id != project.id) {
                    PDFAssetStore::removePDFAsset(assetID.value(), project.rootURL);
                    return noOpenProjectError();
                }
                return fileImportedPDF(assetID.value(), filePath, titleOverride, folderID);
            }();
            if (asker)
                done(outcome);
        },
        BackgroundPriority::Wait::user);
}

// Expects the asset to be in the project's store already. Nothing here can fail, hence the plain
// NoteRecord.
NoteRecord AppState::fileImportedPDF(const QString &assetID, const QString &filePath,
                                     const std::optional<QString> &titleOverride, const QUuid &folderID)
{
    // A blank override counts as none. The file name loses only its last suffix: "report.v2.pdf"
    // gives "report.v2", and ".pdf" gives an empty name that importedTitle replaces.
    const QString candidate = titleOverride && !titleOverride->trimmed().isEmpty()
                                  ? *titleOverride
                                  : QFileInfo(filePath).completeBaseName();
    NoteRecord note = makeNewNote(folderID);
    note.title = importedTitle(candidate);
    note.body = pdfImportBody;
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFileAssetID = assetID;
    fileNewNote(note);
    return note;
}

Result<NoteRecord> AppState::importClipboardIntoCurrentProject(const std::optional<QString> &titleOverride)
{
    return importClipboardIntoCurrentProject(QGuiApplication::clipboard()->mimeData(), titleOverride);
}

Result<NoteRecord> AppState::importClipboardIntoCurrentProject(const QMimeData *mime,
                                                               const std::optional<QString> &titleOverride)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    // Tested before the clipboard data is converted, so no conversion is done without a project.
    if (!root)
        return noOpenProjectError();
    return importClipboardPayloadIntoCurrentProject(clipboardImportPayload(mime), titleOverride);
}

Result<NoteRecord> AppState::importClipboardPayloadIntoCurrentProject(const Result<ImportedNotePayload> &payload,
                                                                      const std::optional<QString> &titleOverride)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    if (!root)
        return noOpenProjectError();
    if (!payload)
        return payload.error();
    NoteRecord note = makeNewNote(*root);
    // The first non-blank candidate wins: override, payload title, first line of the body, fixed
    // text. An override of "  " with the payload title " Plan " gives "Plan".
    QString title = titleOverride.value_or(QString()).trimmed();
    if (title.isEmpty())
        title = payload->title.trimmed();
    if (title.isEmpty())
        title = firstLine(payload->body).trimmed();
    if (title.isEmpty())
        title = QStringLiteral("Clipboard Import");
    note.title = importedTitle(title);
    note.body = payload->body;
    note.bodyRTF = payload->bodyRTF;
    note.richContentPayload = payload->richContentPayload;
    fileNewNote(note);
    PictureIntake::tell(payload->picturesLeftOut);
    return note;
}

Result<NoteRecord> AppState::importPlainTextIntoCurrentProject(const QString &text,
                                                               const std::optional<QString> &titleOverride)
{
    assertMainThread();
    // The trimmed text is what gets stored, unlike a clipboard payload, whose body is kept as it
    // came. Blank text is refused before the project is looked at.
    const QString body = text.trimmed();
    if (body.isEmpty())
        return Error{QStringLiteral("There is no text to import.")};
    const std::optional<QUuid> root = projectRootContainerID();
    if (!root)
        return noOpenProjectError();
    QString title = titleOverride.value_or(QString()).trimmed();
    if (title.isEmpty())
        title = firstLine(body).trimmed();
    if (title.isEmpty())
        title = QStringLiteral("Clipboard Note");
    NoteRecord note = makeNewNote(*root);
    note.title = importedTitle(title);
    note.body = body;
    fileNewNote(note);
    return note;
}

Result<NoteRecord> AppState::importPDFAnnotationNote(const QString &body, const QString &titleOverride,
                                                     const std::optional<QString> &sourceURLString)
{
    assertMainThread();
    const QString text = body.trimmed();
    if (text.isEmpty())
        return Error{QStringLiteral("The annotations hold no text to import.")};
    const std::optional<QUuid> root = projectRootContainerID();
    if (!root)
        return noOpenProjectError();
    NoteRecord note = makeNewNote(*root);
    // A blank title becomes "Imported Note"; the first line of the text is not tried, as it is for
    // plain text.
    note.title = importedTitle(titleOverride);
    note.body = text;
    note.pdfSourceURLString = sourceURLString;
    fileNewNote(note);
    return note;
}
