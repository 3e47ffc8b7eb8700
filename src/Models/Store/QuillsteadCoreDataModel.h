#pragma once

#include <QList>
#include <QString>

// The notebook store's schema, built in code: three flat tables whose links
// are ids held as text. No uniqueness is declared; keeping one row per id and
// a single "main" meta row is the persistence controller's job.
namespace QuillsteadCoreDataModel {

enum class AttributeType { String, Date, Bytes, Boolean };

struct Attribute {
    QString name;
    AttributeType type;
    bool required;
    // What the rows of an earlier store hold once it gains the attribute as
    // it opens, as an SQL literal: the value a record takes for it when it
    // has none (no tags, not pinned). Empty: no value.
    QString addedDefault = {};
};

struct Entity {
    QString name;
    QList<Attribute> attributes;

    qsizetype indexOf(const QString &attribute) const;
};

// Raised whenever a build adds columns; older stores gain them on open.
inline constexpr int schemaVersion = 1;

inline constexpr auto folderEntityName = "QuillFolder";
inline constexpr auto noteEntityName = "QuillNote";
inline constexpr auto metaEntityName = "QuillNotebookMeta";

// Folder, note and meta entities, in that order.
QList<Entity> make();

// The column type a value of this attribute is stored with.
QString sqlType(AttributeType type);

} // namespace QuillsteadCoreDataModel
