/*
 * Loads one library while constructing and hands out its functions by name; a failed load still
 * leaves a usable object, whose resolve() gives null and whose error() tells why.
 */
#include "AppModuleLibrary.h"

#include "Platform/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

AppModuleLibrary::AppModuleLibrary(const QString &fileName, const QString &feature)
    : AppModuleLibrary(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/quillstead")),
                       fileName, feature)
{
}

AppModuleLibrary::AppModuleLibrary(const QDir &folder, const QString &fileName, const QString &feature)
{
    const QString path = folder.absoluteFilePath(fileName);
    // Checked first because QLibrary tries other prefixes and suffixes for a name it cannot find.
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("The file “%1” is missing.").arg(QDir::cleanPath(path));
    } else {
        m_library.setFileName(path);
        // Must come before load() to take effect; resolved pointers rely on the library staying
        // mapped.
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        m_loaded = m_library.load();
        if (!m_loaded)
            m_error = m_library.errorString();
    }
    if (!m_loaded)
        Diagnostics::printLine(QStringLiteral("[%1] did not load: %2").arg(feature, m_error));
}

void *AppModuleLibrary::resolve(const char *name)
{
    return m_loaded ? reinterpret_cast<void *>(m_library.resolve(name)) : nullptr;
}
