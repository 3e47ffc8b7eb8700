#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

// Each note remembers the editor mode, font family and font size it was last
// edited with. All notes of all projects share one preferences value: a JSON
// object from upper-case note ids to profile objects.
struct PerNoteEditorProfile {
    QString mode;
    QString fontFamily;
    double fontSize = 0;

    bool operator==(const PerNoteEditorProfile &) const = default;
};

namespace PerNoteEditorProfiles {

inline const QString preferenceKey = QStringLiteral("settings.editor.perNoteProfiles.v1");

using ProfileMap = QMap<QString, PerNoteEditorProfile>;

QString noteKey(const QUuid &noteID);

// Entry by entry: an entry lacking a field, or with one of the wrong type, is
// left out and the others are kept. Data that is no JSON object gives an empty map.
ProfileMap decode(const QByteArray &data);
QByteArray encode(const ProfileMap &profiles);

ProfileMap load();
void save(const ProfileMap &profiles);

// The current mode, font family and size become the note's profile.
void recordCurrentSettings(const QUuid &noteID);
// Writes the note's profile into the three preferences, or records the
// current ones for a note that has none.
void apply(const QUuid &noteID);

} // namespace PerNoteEditorProfiles
