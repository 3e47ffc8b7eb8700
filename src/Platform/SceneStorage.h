#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class UserDefaults;

// Values one window keeps for itself (a floating editor's shield strength, the
// clipboard pad's window-local look, window frames): held apart from the
// preferences in a domain file of their own, under the window's scene id and
// value, so two windows of one scene never share them.
class SceneStorage {
public:
    static inline const QString domainName = QStringLiteral("com.quillstead.mac.scene-state");

    // The store of every scene; made on first use.
    static UserDefaults &defaults();
    // Replaces the store (tests); ownership stays with the caller.
    static void setDefaults(UserDefaults *defaults);

    // A value of an empty string is a single-window scene.
    SceneStorage(const QString &sceneID, const QString &value = {});

    QString key(const QString &name) const;

    // A missing value, or one of another type, reads as the fallback.
    bool boolValue(const QString &name, bool fallback) const;
    double doubleValue(const QString &name, double fallback) const;
    std::optional<QByteArray> dataValue(const QString &name) const;
    void setBool(const QString &name, bool value) const;
    void setDouble(const QString &name, double value) const;
    void setData(const QString &name, const QByteArray &value) const;

private:
    QString m_prefix;
};
