#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class LatestFileWrite;
class QTimer;

// A typed key-value store kept as one JSON file. Every value keeps the type it
// was written with; a typed getter answers absent for a value of another type.
// Writes are coalesced on the event loop and made atomically on a thread of
// their own, so a change never waits for the disk; exit waits for them.
class UserDefaults final : public QObject {
    Q_OBJECT
public:
    enum class Access { ReadWrite, ReadOnly };

    // A file past this, or one that is no regular file, does not read: it is
    // set aside like a corrupt one, so start-up never waits on it.
    static constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

    explicit UserDefaults(const QString &filePath, Access access = Access::ReadWrite, QObject *parent = nullptr);
    ~UserDefaults() override;

    // The process-wide store of the application's own domain.
    static UserDefaults &standard();
    // Replaces the process-wide store (tests); ownership stays with the caller.
    static void setStandard(UserDefaults *defaults);
    // The file of a named domain, e.g. "com.quillstead.mac".
    static QString domainFilePath(const QString &domainName);
    static QString standardDomainName();
    // Another product's domain, read-only.
    static std::unique_ptr<UserDefaults> openDomain(const QString &domainName);

    QString filePath() const { return m_filePath; }
    bool isReadOnly() const { return m_access == Access::ReadOnly; }

    bool contains(const QString &key) const;
    QStringList keys() const;
    // Raw value with its stored type (bool, qlonglong, double, QString, QVariantList,
    // QVariantMap, QByteArray, QDateTime); invalid when absent.
    QVariant value(const QString &key) const;

    std::optional<bool> boolValue(const QString &key) const;
    // Integers, and doubles with no fraction.
    std::optional<qint64> integerValue(const QString &key) const;
    // Any number.
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    // An array whose every element is a string.
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QVariantList> arrayValue(const QString &key) const;
    std::optional<QVariantMap> dictionaryValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;
    std::optional<QDateTime> dateValue(const QString &key) const;

    bool boolValue(const QString &key, bool fallback) const { return boolValue(key).value_or(fallback); }
    double doubleValue(const QString &key, double fallback) const { return doubleValue(key).value_or(fallback); }
    qint64 integerValue(const QString &key, qint64 fallback) const { return integerValue(key).value_or(fallback); }
    QString stringValue(const QString &key, const QString &fallback) const { return stringValue(key).value_or(fallback); }
    // A stored number held to lo…hi, so no setting reaches layout or a file
    // out of its range; the fallback when none is stored (or not a number).
    double boundedDouble(const QString &key, double fallback, double lo, double hi) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setArray(const QString &key, const QVariantList &value);
    void setDictionary(const QString &key, const QVariantMap &value);
    void setData(const QString &key, const QByteArray &value);
    void setDate(const QString &key, const QDateTime &value);
    // Stores any of the supported QVariant types; anything else is refused.
    bool setValue(const QString &key, const QVariant &value);
    void removeObject(const QString &key);

    // Writes pending changes and waits until they are on disk. False when the
    // file could not be written.
    bool sync();

signals:
    void valueChanged(const QString &key);

private:
    void load();
    void store(const QString &key, QVariant value);
    void scheduleSave();
    void writeAhead();

    QString m_filePath;
    Access m_access;
    QVariantMap m_values;
    bool m_dirty = false;
    QTimer *m_saveTimer = nullptr;
    std::unique_ptr<LatestFileWrite> m_writer;
};
