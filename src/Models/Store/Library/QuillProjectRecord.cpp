/*
 * Converts between a listed project and its manifest, and picks the title to show; only the record
 * knows the folder, so manifest() drops the path and fromManifest() has to be given it.
 */
#include "QuillProjectRecord.h"

#include "Models/Store/RecordHashing.h"

#include "Utilities/RichText/BinderRTF.h"

QString QuillProjectRecord::titleForDisplay() const
{
    if (auto rich = BinderRTF::plainString(titleRTF))
        return *rich;
    // Trimming only tests for blankness: a name like " Plan " is returned with its spaces.
    if (!name.trimmed().isEmpty())
        return name;
    return QStringLiteral("Untitled Project");
}

QuillProjectRecord QuillProjectRecord::fromManifest(const QuillProjectManifest &manifest, const QString &rootURL)
{
    // Filled by position, so this order must follow the struct's declaration, where rootURL
    // precedes iconName.
    return {manifest.id, manifest.name, manifest.createdAt, manifest.updatedAt, rootURL, manifest.iconName,
            manifest.titleRTF};
}

QuillProjectManifest QuillProjectRecord::manifest() const
{
    return {id, name, createdAt, updatedAt, iconName, titleRTF};
}

size_t qHash(const QuillProjectRecord &project, size_t seed)
{
    seed = qHashMulti(seed, project.id, project.name, project.createdAt, project.updatedAt, project.rootURL);
    seed = qHashOptional(project.iconName, seed);
    return qHashOptional(project.titleRTF, seed);
}
