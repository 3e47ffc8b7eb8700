/*
 * Rebuilds a folder tree by making its directories and hard-linking its files, stopping at the
 * first failure and leaving what was made so far.
 */
#include "HardLinkedCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <unistd.h>

bool copyWithHardLinks(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString source = entries.next();
        // What follows the prefix keeps its slash: from "/a", "/a/b/c" becomes to + "/b/c".
        const QString target = to + source.mid(from.size());
        if (entries.fileInfo().isDir() ? !QDir().mkpath(target)
                                       : ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
    }
    return true;
}
