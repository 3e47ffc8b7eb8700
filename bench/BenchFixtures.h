#pragma once

// The data every benchmark measures on, made with the application's own
// classes so stores, payloads and documents look like a real user's:
//   largeProject()    10,000 notes (a rich body, its RTF and payload each,
//                     one title in ten rich, tags) in 200 folders and a Trash;
//                     asked for more, the bodies repeat every 10,000 notes
//   hundredPageNote() about 100 pages: 600 styled paragraphs with headings,
//                     one table and ten pictures (some 272,000 characters)
//   writeGeneratedNotebook()  many short notes in ten folders and a Trash
// and the private HOME each benchmark process runs in.

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "support/GeneratedNotes.h"

namespace BenchFixtures {

inline constexpr int largeProjectNoteCount = 10000;
inline constexpr int largeProjectFolderCount = 200;
// Every tenth note's body holds this word once.
inline constexpr auto markedWord = "quillmark";

// HOME, the XDG folders and TMPDIR inside `root`, and the offscreen platform
// unless another is asked for. Call before the application object exists.
inline void usePrivateHome(const QString &root)
{
    const QByteArray home = QFile::encodeName(root + QStringLiteral("/home"));
    for (const char *folder : {"/Documents", "/.config", "/.local/share", "/.cache", "/tmp"})
        QDir().mkpath(QString::fromUtf8(home + folder));
    ::setenv("HOME", home.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").constData(), 1);
    ::setenv("TMPDIR", (home + "/tmp").constData(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

inline QString words(QRandomGenerator &random, int count)
{
    static const QStringList vocabulary = QStringLiteral(
        "the draft chapter river lantern quiet harbour notes outline scene winter letter garden "
        "morning argument evidence margin revision sketch voice thread archive signal")
        .split(QLatin1Char(' '));
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(vocabulary.at(random.bounded(int(vocabulary.size()))));
    return picked.join(QLatin1Char(' '));
}

// A body as the editor stores it: each paragraph (one a line) with a bold
// lead-in and an italic phrase in its second half; the plain body, its RTF
// and its rich payload.
inline void fillBody(NoteRecord &note, const QString &text)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            cursor.insertBlock();
        const QString &paragraph = paragraphs.at(p);
        const qsizetype lead = paragraph.indexOf(QLatin1Char(' '), 20);
        const qsizetype phrase = lead < 0 ? -1 : paragraph.indexOf(QLatin1Char(' '), qMax(lead, paragraph.size() / 2));
        const qsizetype phraseEnd = phrase < 0 ? -1 : paragraph.indexOf(QLatin1Char(' '), phrase + 20);
        if (phraseEnd < 0) {
            cursor.insertText(paragraph.left(lead), bold);
            if (lead >= 0)
                cursor.insertText(paragraph.mid(lead), plain);
            continue;
        }
        cursor.insertText(paragraph.left(lead), bold);
        cursor.insertText(paragraph.mid(lead, phrase - lead), plain);
        cursor.insertText(paragraph.mid(phrase, phraseEnd - phrase), italic);
        cursor.insertText(paragraph.mid(phraseEnd), plain);
    }
    note.body = document.toPlainText();
    note.bodyRTF = QuillsteadRTF::data(document);
    note.richContentPayload = AttachmentManager::archivePayload(document);
}

// The same project on every call (fixed seed; fresh ids). The first 10,000
// notes are the same whatever the count; each note after them has its own
// id, title, folder, dates and tags and the body of the note 10,000 before it.
inline NotebookSnapshot largeProject(int noteCount = largeProjectNoteCount)
{
    QRandomGenerator random(42);
    NotebookSnapshot snapshot;
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    FolderRecord trash;
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.iconName = QStringLiteral("trash");
    trash.createdAt = base;
    snapshot.folders.append(trash);
    for (int i = 0; i < largeProjectFolderCount; ++i) {
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Folder %1 ").arg(i) + words(random, 2);
        folder.createdAt = base.addSecs(i);
        if (i >= 20)
            folder.parentFolderID = snapshot.folders.at(1 + random.bounded(20)).id;
        snapshot.folders.append(folder);
    }
    for (int i = 0; i < noteCount; ++i) {
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = snapshot.folders.at(1 + random.bounded(largeProjectFolderCount)).id;
        note.title = words(random, 4);
        if (i % 10 == 3)
            note.titleRTF = QuillsteadRTF::data(QTextDocument(words(random, 3)));
        if (i >= largeProjectNoteCount) {
            const NoteRecord &same = snapshot.notes.at(i - largeProjectNoteCount);
            note.body = same.body;
            note.bodyRTF = same.bodyRTF;
            note.richContentPayload = same.richContentPayload;
        } else {
            // About 2 KB of text in four paragraphs.
            QStringList paragraphs;
            for (int p = 0; p < 4; ++p)
                paragraphs.append(words(random, 75));
            QString body = paragraphs.join(QLatin1Char('\n'));
            if (i % 10 == 0)
                body.insert(body.indexOf(QLatin1Char(' '), 200) + 1, QLatin1String(markedWord) + QLatin1Char(' '));
            fillBody(note, body);
        }
        note.createdAt = base.addSecs(1000 + i);
        note.updatedAt = base.addMSecs(qint64(1000 + i) * 1500);
        note.tags = {QStringLiteral("tag%1").arg(i % 13)};
        snapshot.notes.append(note);
    }
    return snapshot;
}

inline QByteArray pictureBytes(int seed)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 800, 600);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 71) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint((i * 97 + seed * 13) % 800, (i * 53 + seed * 29) % 600), 30, 20);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Needs a QGuiApplication (the pictures are painted). Six paragraphs make
// about a page; the table sits in the middle.
inline std::unique_ptr<QTextDocument> hundredPageNote(int pages = 100)
{
    const int paragraphs = pages * 6;
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the writer keeps drafting another chapter of "
        "the long story about rivers, mountains and the quiet towns between them ");
    QTextCharFormat body;
    body.setFontPointSize(13);
    body.setFontFamilies({QStringLiteral("DejaVu Serif")});
    QTextCharFormat bold = body;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = body;
    italic.setFontItalic(true);
    italic.setForeground(QColor(40, 90, 160));
    QTextCharFormat heading = body;
    heading.setFontPointSize(22);
    heading.setFontWeight(QFont::DemiBold);
    QTextBlockFormat paragraph;
    paragraph.setBottomMargin(6);
    paragraph.setLineHeight(120, QTextBlockFormat::ProportionalHeight);

    int images = 0;
    for (int i = 0; i < paragraphs; ++i) {
        if (i > 0)
            cursor.insertBlock(paragraph, body);
        if (i % 20 == 0) {
            cursor.insertText(QStringLiteral("Chapter %1").arg(i / 20 + 1), heading);
            continue;
        }
        cursor.insertText(words.left(60), body);
        cursor.insertText(QStringLiteral("emphasised words "), bold);
        cursor.insertText(words, body);
        cursor.insertText(QStringLiteral("a coloured aside "), italic);
        cursor.insertText(words.mid(30), body);
        if (i % 60 == 30 && images < 10) {
            auto image = std::make_shared<QuillNoteImageAttachment>(pictureBytes(images++));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        }
        if (i == paragraphs / 2) {
            QTextTable *table = cursor.insertTable(20, 5);
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 5; ++c)
                    table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("Cell %1.%2").arg(r).arg(c), body);
            cursor.movePosition(QTextCursor::End);
        }
    }
    return document;
}

// The 100-page note (or one of `pages`) as the editor stores it.
inline NoteRecord hundredPageNoteRecord(const QUuid &folderID, int pages = 100)
{
    const std::unique_ptr<QTextDocument> document = hundredPageNote(pages);
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.folderID = folderID;
    note.title = QStringLiteral("Long Note");
    note.body = document->toPlainText();
    note.bodyRTF = QuillsteadRTF::data(*document);
    note.richContentPayload = AttachmentManager::archivePayload(*document);
    note.createdAt = note.updatedAt = QDateTime::currentDateTimeUtc();
    return note;
}

// Every column of a note row, in the store's order.
inline constexpr auto allNoteColumns =
    "id, folderID, title, body, createdAt, updatedAt, tagsJSON, bodyRTF, richContentPayload, "
    "editorTypingAttributesPayload, titleRTF, iconName, embeddedFileType, embeddedFileAssetID, "
    "embeddedFilePayload, isPinned, shapesPayload, pdfSourceURLString";
// What the binder, tags and search need of a note.
inline constexpr auto outlineNoteColumns =
    "id, folderID, title, createdAt, updatedAt, tagsJSON, titleRTF, iconName, embeddedFileType, "
    "embeddedFileAssetID, isPinned, pdfSourceURLString";

// Every folder row and the given columns of every note row read with the
// sqlite3 C API, each value's bytes touched and nothing kept: the floor
// under any loader. Gives the number of rows.
inline int rawSelect(sqlite3 *db, const char *noteColumns, size_t *touched)
{
    const std::string notes = std::string("SELECT rowid, ") + noteColumns + " FROM QuillNote";
    const char *const folders =
        "SELECT rowid, id, name, createdAt, parentFolderID, iconName, titleRTF, tagsJSON, isPinned FROM QuillFolder";
    int rows = 0;
    size_t bytes = 0;
    for (const std::string &sql : {std::string(folders), notes}) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const auto *data = static_cast<const unsigned char *>(sqlite3_column_blob(statement, c));
                const int size = sqlite3_column_bytes(statement, c);
                bytes += size_t(size) + (data && size > 0 ? data[size - 1] : 0);
            }
        }
        sqlite3_finalize(statement);
    }
    *touched = bytes;
    return rows;
}

// A store at `storage` of `notes` short notes in ten folders, written straight in.
// With `tagEvery`, every so many notes carry a tag (GeneratedNotes::addPlainNotes).
inline void writeGeneratedNotebook(const QString &storage, int notes, int tagEvery = 0)
{
    NotebookSnapshot snapshot;
    FolderRecord trash;
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.createdAt = QDateTime::currentDateTimeUtc();
    snapshot.folders.append(trash);
    for (int i = 0; i < 10; ++i) {
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Folder %1").arg(i);
        folder.createdAt = trash.createdAt.addSecs(i + 1);
        snapshot.folders.append(folder);
    }
    {
        PersistenceController writer(storage);
        if (!writer.save(snapshot))
            qFatal("could not write the generated project");
    }
    if (const QString error = GeneratedNotes::addPlainNotes(storage + QStringLiteral("/Quillstead.store"), notes, 1, tagEvery); !error.isEmpty())
        qFatal("could not add the generated notes: %s", qPrintable(error));
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace BenchFixtures
