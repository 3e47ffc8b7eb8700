#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// One line of an outline page's list, with what the delegate paints already
// worked out: section headings, messages, folder rows and note rows.
struct OutlineRow {
    enum class Kind { sectionHeader, message, folder, note };

    Kind kind = Kind::note;
    // The folder's or note's id; null for headings and messages.
    QUuid id;
    // Levels below the top of the list, each indented by indentPerLevel.
    int depth = 0;
    // The section the row belongs to, counted from 0, and for folder and
    // note rows their position in it.
    int section = 0;
    int offset = -1;
    // The title, or the heading's or message's text.
    QString title;
    // The line under the title: a folder's count line or a note's preview;
    // none when empty.
    QString detail;
    // The detail is still to be read: the row keeps a line for it, empty.
    bool detailPending = false;
    // The title is still to be worked out (a rich title is read for it): it
    // takes no part in the row's height.
    bool titlePending = false;
    std::optional<QString> iconName;
    QString fallbackSymbol;
    bool isPinned = false;
    // A count in a capsule before the chevron; 0 shows none.
    int badgeCount = 0;
    bool hasChevron = false;
    // A note row's place in AppState::notes() when it was built; -1 for other rows.
    qsizetype record = -1;

    bool isItem() const { return kind == Kind::folder || kind == Kind::note; }
    // Whether the row has a line under its title, and so its taller height.
    bool hasDetailLine() const { return detailPending || !detail.isEmpty(); }
    bool isPending() const { return detailPending || titlePending; }
    // The list's key: the kind, the record's upper-case id and the depth
    // ("folder-<UUID>-0"), so a folder and a note never share one.
    QString rowID() const
    {
        switch (kind) {
        case Kind::folder:
        case Kind::note:
            return QStringLiteral("%1-%2-%3")
                .arg(kind == Kind::folder ? QStringLiteral("folder") : QStringLiteral("note"),
                     id.toString(QUuid::WithoutBraces).toUpper())
                .arg(depth);
        case Kind::sectionHeader:
            return QStringLiteral("section-%1").arg(section);
        case Kind::message:
            return QStringLiteral("message-%1").arg(section);
        }
        return {};
    }

    static constexpr int previewLength = 80;
    // A note's preview: the body's first 80 characters (a surrogate pair is
    // never split) with line feeds as spaces.
    static QString preview(const QString &body)
    {
        qsizetype length = qMin<qsizetype>(body.size(), previewLength);
        if (length > 0 && length < body.size() && body.at(length - 1).isHighSurrogate())
            --length;
        return body.first(length).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    bool operator==(const OutlineRow &other) const = default;
};
