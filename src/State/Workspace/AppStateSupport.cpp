/*
 * Supplies the workspace state with small helpers for log redaction, text comparison and length,
 * preference reading and read-ahead requests. The preference readers keep a missing value apart
 * from one they cannot interpret, so a caller can leave its current setting alone when nothing is
 * stored. The helpers take what they need as arguments and change nothing of the caller's.
 */
#include "AppStateSupport.h"


#include "Platform/JsonCodec.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QCollator>
#include <QTextBoundaryFinder>

#include <limits>

QUILLSTEAD_LOGGING_CATEGORY(lcSelectionSync, "SelectionSync", QtInfoMsg)
QUILLSTEAD_LOGGING_CATEGORY(lcProjectBootstrap, "ProjectBootstrap", QtInfoMsg)

namespace AppStateSupport {

QString sensitiveField(const QLoggingCategory &category, const QString &value)
{
    return category.isDebugEnabled() ? value : QStringLiteral("<private>");
}

QString uuidOrNil(const std::optional<QUuid> &id)
{
    return id ? JsonCodec::uuidString(*id) : QStringLiteral("nil");
}

FolderRecord makeTrashFolder()
{
    FolderRecord trash;
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.createdAt = QDateTime::currentDateTimeUtc();
    trash.iconName = QStringLiteral("trash");
    return trash;
}

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool localizedCaseInsensitiveLess(const QString &a, const QString &b)
{
    // QCollator is not thread-safe: one per thread, as the merge of a big
    // project's notes normalises tags beside the main thread.
    static thread_local const QCollator collator = [] {
        // Built on a thread's first call with the default locale in force then, and kept for that
        // thread; a later change of the default locale does not reach it.
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) < 0;
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at 0, so its first step already lands on the end of the first character:
    // "e" plus a combining accent is two code units but one step. Empty text has no step to take
    // and gives 0.
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<bool> preferenceAsBool(const UserDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        // Text that is no whole number parses to 0, so "no" and "1.5" both read as false, though a
        // stored number 1.5 reads as true.
        return text.toLongLong() != 0;
    }
    default:
        return false;
    }
}

std::optional<double> preferenceAsDouble(const UserDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().trimmed().toDouble();
    default:
        return 0.0;
    }
}

NotesAhead everyNoteOf(const QSet<UuidKey> &containers)
{
    NotesAhead ahead;
    for (const QUuid &container : containers)
        ahead.containers.append({container, std::numeric_limits<int>::max()});
    return ahead;
}

} // namespace AppStateSupport
