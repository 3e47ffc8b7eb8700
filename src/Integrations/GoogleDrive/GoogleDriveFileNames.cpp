/*
 * Turns Drive names into local file names and forms the name of a copy. An import name is first
 * sanitised, then given an extension if it has no full stop, and last cut to the byte limit; the
 * order matters because the added extension counts towards the limit. This is string work that
 * touches no disk, so a name already taken goes unnoticed here.
 */
#include "GoogleDriveFileNames.h"

#include <QRegularExpression>

namespace GoogleDriveFileNames {

namespace {

bool isControl(QChar character)
{
    // Both ranges lie outside the surrogates, so removing single UTF-16 units never splits a pair.
    const char16_t code = character.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The longest prefix of whole characters that fits in `bytes` UTF-8 bytes.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    QString cut;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one step of two units, so an emoji of 4 bytes is kept or
        // dropped whole.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(i, width).toUtf8().size();
        if (used + size > bytes)
            break;
        cut += text.mid(i, width);
        used += size;
        i += width - 1;
    }
    return cut;
}

} // namespace

QString sanitizedFileName(const QString &name, const QString &fallback)
{
    QString text = name.trimmed();
    text.removeIf(isControl);
    static const QRegularExpression separators(QStringLiteral("[/:\\\\]"));
    // "../a:b" gives "..", "a" and "b", joined as "..-a-b"; the dots are stripped only after this,
    // leaving "-a-b".
    text = text.split(separators, Qt::SkipEmptyParts).join(QLatin1Char('-'));
    // No ".", ".." or hidden file.
    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    if (text.trimmed().isEmpty())
        return fallback;
    return text;
}

QString preferredPathExtension(const QString &mimeType)
{
    if (mimeType == QLatin1String("application/pdf"))
        return QStringLiteral("pdf");
    if (mimeType == QLatin1String("text/markdown"))
        return QStringLiteral("md");
    if (mimeType == QLatin1String("text/plain"))
        return QStringLiteral("txt");
    if (mimeType == QLatin1String("text/html"))
        return QStringLiteral("html");
    if (mimeType == QLatin1String("text/rtf") || mimeType == QLatin1String("application/rtf"))
        return QStringLiteral("rtf");
    return QStringLiteral("bin");
}

QString importFileName(const QString &driveName, const QString &mimeType)
{
    QString name = sanitizedFileName(driveName, QStringLiteral("Drive Import"));
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1Char('.') + preferredPathExtension(mimeType);
    if (name.toUtf8().size() <= maximumNameBytes)
        return name;
    // Keep a short extension, so the project's import still knows the type.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // An ending of more than 16 bytes, dot included, is taken for part of the name and may be cut.
    if (extension.toUtf8().size() > 16)
        return cutToBytes(name, maximumNameBytes);
    // With 300 letters and ".pdf", 255 - 4 leaves 251 bytes for the stem, so the result is 255
    // bytes.
    return cutToBytes(name.left(dot), maximumNameBytes - extension.toUtf8().size()) + extension;
}

QString copyFileName(const QString &fileName)
{
    const QString last = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot at the start or the end marks no extension: ".env" becomes ".env Copy", while
    // "a.tar.gz" becomes "a.tar Copy.gz".
    if (dot <= 0 || dot == last.size() - 1)
        return last + QStringLiteral(" Copy");
    return last.left(dot) + QStringLiteral(" Copy.") + last.mid(dot + 1);
}

} // namespace GoogleDriveFileNames
