/*
 * Words the title and message of the alert about rows the store could not read. message counts the
 * rows by kind, then writes a line for each of the first ten, joining named, which tells the user
 * which row it is, with lack, which tells what is wrong with it. Both texts are worked out from
 * rows on each call.
 */
#include "UnreadableRowsAlert.h"

#include <algorithm>

namespace {

// How many rows the message names before it counts the rest.
constexpr qsizetype namedRows = 10;

// Gives "1 note" for 1 and "3 notes" for 3; the caller leaves out a count of zero.
QString counted(qsizetype count, const char *one, const char *many)
{
    return count == 1 ? QStringLiteral("1 ") + QLatin1String(one)
                      : QString::number(count) + QLatin1Char(' ') + QLatin1String(many);
}

// What the row lacks, as the user reads it.
QString lack(const UnreadableStoredRow &row)
{
    const QString &attribute = row.attribute;
    if (attribute == QLatin1String("id"))
        return QStringLiteral("it has no id Quillstead can read");
    if (attribute == QLatin1String("folderID"))
        return QStringLiteral("the folder it belongs to can't be read");
    if (attribute == QLatin1String("name"))
        return QStringLiteral("its name can't be read");
    if (attribute == QLatin1String("title"))
        return QStringLiteral("its title can't be read");
    if (attribute == QLatin1String("body"))
        return QStringLiteral("its text can't be read");
    if (attribute == QLatin1String("createdAt"))
        return QStringLiteral("its creation date can't be read");
    if (attribute == QLatin1String("updatedAt"))
        return QStringLiteral("the date it was last changed can't be read");
    // Tested before the general sentence, which would otherwise quote an empty attribute name.
    if (attribute.isEmpty())
        return QStringLiteral("it can't be read");
    return QStringLiteral("its “%1” can't be read").arg(attribute);
}

// The row as the user can find it: by its name, else its id, else its place.
QString named(const UnreadableStoredRow &row)
{
    const QString kind = row.kind == UnreadableStoredRow::Kind::folder ? QStringLiteral("Folder")
                                                                        : QStringLiteral("Note");
    // A blank name counts as none and falls to the id. The two-argument arg fills both places in
    // one pass, so a "%1" inside the name stays as written; the cut at 80 keeps the line short.
    if (row.name && !row.name->trimmed().isEmpty())
        return QStringLiteral("%1 “%2”").arg(kind, row.name->trimmed().left(80));
    if (row.id && !row.id->trimmed().isEmpty())
        return QStringLiteral("%1 with the id “%2”").arg(kind, row.id->trimmed().left(80));
    return QStringLiteral("%1 in row %2 of the store").arg(kind).arg(row.row);
}

} // namespace

QString UnreadableRowsAlert::title() const
{
    const bool folders = std::any_of(rows.cbegin(), rows.cend(), [](const UnreadableStoredRow &row) {
        return row.kind == UnreadableStoredRow::Kind::folder;
    });
    const bool notes = std::any_of(rows.cbegin(), rows.cend(), [](const UnreadableStoredRow &row) {
        return row.kind == UnreadableStoredRow::Kind::note;
    });
    if (folders && notes)
        return QStringLiteral("Notes and Folders Not Shown");
    // With no rows at all this gives the title for notes.
    return folders ? QStringLiteral("Folders Not Shown") : QStringLiteral("Notes Not Shown");
}

QString UnreadableRowsAlert::message() const
{
    const qsizetype folders = std::count_if(rows.cbegin(), rows.cend(), [](const UnreadableStoredRow &row) {
        return row.kind == UnreadableStoredRow::Kind::folder;
    });
    // Every row that isn't a folder counts as a note, as in named, so the two counts add up to
    // rows.size().
    const qsizetype notes = rows.size() - folders;
    QStringList parts;
    // A kind with no rows is left out: two notes and a folder read "2 notes and 1 folder", two
    // notes alone "2 notes".
    if (notes)
        parts << counted(notes, "note", "notes");
    if (folders)
        parts << counted(folders, "folder", "folders");
    QString text = parts.join(QStringLiteral(" and ")) + QStringLiteral(" stored in \"") + projectName
        + (rows.size() == 1 ? QStringLiteral("\" can't be read, so the binder doesn't show it. ")
                            : QStringLiteral("\" can't be read, so the binder doesn't show them. "))
        + QStringLiteral("Quillstead leaves the project's notebook store as it is: nothing was removed or changed.");
    QStringList lines;
    // Rows keep their order in the list; of 12 rows, ten get a line and "…and 2 more" follows.
    for (qsizetype i = 0; i < std::min(rows.size(), namedRows); ++i)
        lines << named(rows.at(i)) + QStringLiteral(": ") + lack(rows.at(i)) + QLatin1Char('.');
    if (rows.size() > namedRows)
        lines << QStringLiteral("…and %1 more").arg(rows.size() - namedRows);
    return text + QStringLiteral("\n\nNot shown:\n") + lines.join(QLatin1Char('\n'));
}
