#include "TrashHandOver.h"

#include "Utilities/Process/BackgroundPriority.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/stat.h>

#include <utility>

namespace {

// 255 bytes less what the user's Trash adds to a name it files: the
// ".trashinfo" of its record and a "-NNNN" counter when the name is taken.
// A longer name would never get into the Trash.
constexpr qsizetype maxFileNameBytes = 255 - 10 - 5;

bool sameDevice(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev;
}

// The ".trashinfo" record beside a file in a freedesktop Trash: without it
// the file is not listed there.
bool trashRecordReadsBack(const QString &pathInTrash)
{
    const QFileInfo file(pathInTrash);
    const QString record = QDir(file.absolutePath() + QStringLiteral("/../info")).filePath(file.fileName() + QStringLiteral(".trashinfo"));
    const std::optional<QByteArray> bytes = BoundedFileRead::read(record, 64 * 1024).toOptional();
    return bytes && bytes->startsWith("[Trash Info]") && bytes->contains("\nPath=") && bytes->contains("\nDeletionDate=");
}

} // namespace

TrashHandOver::TrashHandOver(QString directory, QFont plainFont, QColor plainColor)
    : m_directory(std::move(directory))
    , m_plainFont(std::move(plainFont))
    , m_plainColor(plainColor)
{
    m_worker.setMaxThreadCount(1);
}

TrashHandOver::~TrashHandOver()
{
    stop();
}

QString TrashHandOver::fileName(const NoteRecord &note)
{
    const QString suffix = QLatin1Char('-') + JsonCodec::uuidString(note.id).left(8) + QStringLiteral(".rtf");
    QString title = note.titleForList();
    title.replace(QLatin1Char('/'), QLatin1Char('-'));
    title.replace(QChar(u'\0'), QLatin1Char('-'));
    if (title == QLatin1String(".") || title == QLatin1String(".."))
        title = QStringLiteral("Untitled");
    const qsizetype budget = maxFileNameBytes - suffix.toUtf8().size();
    if (title.toUtf8().size() > budget) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
        qsizetype cut = 0;
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            if (QStringView(title).left(next).toUtf8().size() > budget)
                break;
            cut = next;
        }
        title.truncate(cut);
    }
    return title + suffix;
}

// The private temporary folder, when it shares a file system with the
// user's home Trash. Otherwise the Trash of the temporary file system would
// take the files (and a memory-backed one loses them at reboot), so a private
// folder in the user's cache stands in.
std::optional<QString> TrashHandOver::makeDirectory()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(dataHome);
    const std::optional<QString> temporary = FileLocations::privateTemporaryDirectory();
    if (temporary && sameDevice(*temporary, dataHome))
        return temporary;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quillstead-trash");
    if (!QDir().mkpath(cache))
        return std::nullopt;
    if (!QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::nullopt;
    return cache;
}

bool TrashHandOver::add(Copy copy)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopping || m_ended)
        return false;
    m_queue.push_back(std::move(copy));
    ++m_unfinished;
    if (!m_running) {
        m_running = true;
        m_worker.start([this] { handOverQueued(); });
    }
    return true;
}

int TrashHandOver::unfinished() const
{
    QMutexLocker lock(&m_mutex);
    return m_unfinished;
}

TrashHandOver::Results TrashHandOver::takeResults()
{
    QMutexLocker lock(&m_mutex);
    m_unfinished -= int(m_results.handedOver.size()) + (m_results.failure ? 1 : 0);
    return std::exchange(m_results, {});
}

void TrashHandOver::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_unfinished -= int(m_queue.size());
        m_queue.clear();
    }
    m_worker.waitForDone();
}

void TrashHandOver::handOverQueued()
{
    BackgroundPriority::applyToCurrentThread();
    QMutexLocker lock(&m_mutex);
    while (!m_queue.empty()) {
        const Copy copy = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        const std::optional<QString> failure = handOver(copy);
        lock.relock();
        const bool announce = m_results.handedOver.isEmpty() && !m_results.failure;
        if (failure) {
            m_results.failure = *failure;
            m_ended = true;
            m_unfinished -= int(m_queue.size());
            m_queue.clear();
        } else {
            m_results.handedOver.append(copy.id);
        }
        if (announce)
            emit resultsReady();
    }
    m_running = false;
}

// The text is built, written and read again here: a QTextDocument of its own
// that lays nothing out, so no font is measured and nothing is drawn.
std::optional<QString> TrashHandOver::handOver(const Copy &copy) const
{
    std::unique_ptr<QTextDocument> text;
    if (copy.bodyRTF) {
        text = RtfDocumentReader::read(*copy.bodyRTF);
        if (text && text->isEmpty())
            text.reset();
    }
    if (!text) {
        text = std::make_unique<QTextDocument>();
        QTextCharFormat format;
        QFont font = m_plainFont;
        font.setPointSizeF(12);
        format.setFont(font);
        format.setForeground(m_plainColor);
        QTextCursor(text.get()).insertText(copy.body, format);
    }
    const QByteArray bytes = RtfWriter::write(*text);
    const QString path = QDir(m_directory).filePath(copy.fileName);
    if (Status written = AtomicFile::write(path, bytes, m_directory); !written)
        return QStringLiteral("“%1” could not be written for the Trash: %2").arg(copy.fileName, written.errorMessage());
    const std::optional<QString> inTrash = FileLocations::moveToTrash(path);
    if (!inTrash)
        return QStringLiteral("“%1” could not be moved to the Trash.").arg(copy.fileName);
    if (BoundedFileRead::read(*inTrash, bytes.size()).toOptional() != bytes || !trashRecordReadsBack(*inTrash))
        return QStringLiteral("“%1” could not be written to the Trash whole.").arg(copy.fileName);
    return std::nullopt;
}
