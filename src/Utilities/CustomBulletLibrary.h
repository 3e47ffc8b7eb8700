#pragma once

#include "CustomBullet.h"

#include <QList>
#include <QObject>

#include <optional>

// The one ordered library of custom bullets, kept in the preferences.
class CustomBulletLibrary final : public QObject {
    Q_OBJECT
public:
    static inline const QString didChangeNotification = QStringLiteral("Quillstead.CustomBulletLibrary.DidChange");
    static inline const QString storageKey = QStringLiteral("Quillstead.customBulletLibrary");

    static CustomBulletLibrary &shared();

    const QList<CustomBullet> &bullets() const { return m_bullets; }

    // The first bullet, in library order, whose mark and one space begin `linePrefix`.
    std::optional<CustomBullet> matchingBullet(const QString &linePrefix) const;

    void addBullet(const CustomBullet &bullet);
    // Saves even when no bullet has the id.
    void removeBullet(const QUuid &id);

    // Records as the library stores them; a bad record fails the whole array.
    static QByteArray encode(const QList<CustomBullet> &bullets);
    static std::optional<QList<CustomBullet>> decode(const QByteArray &data);

signals:
    void bulletsChanged();

private:
    CustomBulletLibrary();
    void load();
    void save();

    QList<CustomBullet> m_bullets;
};
