#pragma once

#include "CustomBullet.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <optional>

// The one ordered library of custom bullets, kept in the preferences under
// storageKey and read once, when the library is made. The settings window's
// bullet section is its only writer; every other consumer reads `bullets()`
// in this order. Main thread only.
class CustomBulletLibrary final : public QObject {
    Q_OBJECT
public:
    static inline const QString didChangeNotification = QStringLiteral("Quillstead.CustomBulletLibrary.DidChange");
    static inline const QString storageKey = QStringLiteral("Quillstead.customBulletLibrary");
    // Where the first save after loading an unreadable value puts that value,
    // so that no bullet the user made is silently overwritten.
    static inline const QString unreadableCopyKey = QStringLiteral("Quillstead.customBulletLibrary.unreadable");

    static CustomBulletLibrary &shared();

    // Reads the standard defaults at once. The application uses shared(); a
    // separate library is for tests over a fresh defaults store.
    explicit CustomBulletLibrary(QObject *parent = nullptr);

    const QList<CustomBullet> &bullets() const { return m_bullets; }

    // The first bullet, in library order, whose mark and one space begin
    // `linePrefix`, compared as whole characters in canonically equivalent form.
    std::optional<CustomBullet> matchingBullet(const QString &linePrefix) const;

    void addBullet(const CustomBullet &bullet);
    // Saves even when no bullet has the id.
    void removeBullet(const QUuid &id);
    // The bullets at `offsets` move, in their order, to just before `toOffset`,
    // as a list's drag to reorder does. Offsets outside the list are ignored.
    void moveBullets(const QList<int> &offsets, int toOffset);

    struct Decoded {
        QList<CustomBullet> bullets;
        // Records that could not be read and were left out.
        int skippedRecords = 0;
    };
    // Absent when the data is not a JSON array; otherwise every readable
    // record, in order, and the number of records skipped.
    static std::optional<Decoded> decode(const QByteArray &data);
    // Absent when a colour component is not finite (JSON has no form for it).
    static std::optional<QByteArray> encode(const QList<CustomBullet> &bullets);

signals:
    void bulletsChanged();

private:
    void load();
    void save();
    void keepUnreadableCopy();

    QList<CustomBullet> m_bullets;
    // The stored value as found, while it held anything that could not be read.
    std::optional<QVariant> m_unreadableStoredValue;
};
