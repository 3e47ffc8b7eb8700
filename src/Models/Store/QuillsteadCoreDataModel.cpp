#include "QuillsteadCoreDataModel.h"

namespace QuillsteadCoreDataModel {

qsizetype Entity::indexOf(const QString &attribute) const
{
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes.at(i).name == attribute)
            return i;
    }
    return -1;
}

QList<Entity> make()
{
    using T = AttributeType;
    const auto attribute = [](const char *name, T type, bool required, const char *addedDefault = "") {
        return Attribute{QString::fromLatin1(name), type, required, QString::fromLatin1(addedDefault)};
    };
    // The tag list's stored form of no tags, and false.
    const char *noTags = "'[]'";
    const char *unpinned = "0";
    Entity folder{QString::fromLatin1(folderEntityName),
                  {attribute("id", T::String, true), attribute("name", T::String, true),
                   attribute("createdAt", T::Date, true), attribute("parentFolderID", T::String, false),
                   attribute("iconName", T::String, false), attribute("titleRTF", T::Bytes, false),
                   attribute("tagsJSON", T::String, false, noTags), attribute("isPinned", T::Boolean, false, unpinned)}};
    Entity note{QString::fromLatin1(noteEntityName),
                {attribute("id", T::String, true), attribute("folderID", T::String, true),
                 attribute("title", T::String, true), attribute("body", T::String, true),
                 attribute("createdAt", T::Date, true), attribute("updatedAt", T::Date, true),
                 attribute("tagsJSON", T::String, false, noTags), attribute("bodyRTF", T::Bytes, false),
                 attribute("richContentPayload", T::Bytes, false),
                 attribute("editorTypingAttributesPayload", T::Bytes, false),
                 attribute("titleRTF", T::Bytes, false), attribute("iconName", T::String, false),
                 attribute("embeddedFileType", T::String, false), attribute("embeddedFileAssetID", T::String, false),
                 attribute("embeddedFilePayload", T::Bytes, false), attribute("isPinned", T::Boolean, false, unpinned),
                 attribute("shapesPayload", T::Bytes, false), attribute("pdfSourceURLString", T::String, false)}};
    Entity meta{QString::fromLatin1(metaEntityName),
                {attribute("id", T::String, true), attribute("binderLayoutJSON", T::Bytes, false)}};
    return {folder, note, meta};
}

QString sqlType(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return QStringLiteral("TEXT");
    case AttributeType::Date:
        return QStringLiteral("REAL");
    case AttributeType::Bytes:
        return QStringLiteral("BLOB");
    case AttributeType::Boolean:
        return QStringLiteral("INTEGER");
    }
    return QStringLiteral("BLOB");
}

} // namespace QuillsteadCoreDataModel
