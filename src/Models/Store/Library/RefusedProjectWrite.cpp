/*
 * Answers whether a write may go ahead, and on a refusal queues at most one alert per file,
 * remembered for the life of the process.
 */
#include "RefusedProjectWrite.h"

#include "ProjectLibraryController.h"

#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

namespace RefusedProjectWrite {

bool allowed(const QString &projectRootURL, const QString &path, const QString &what)
{
    assertMainThread();
    if (ProjectLibraryController::staysInsideProject(projectRootURL, path))
        return true;
    // Nothing locks this set: it relies on the main-thread assertion above.
    static QSet<QString> told;
    // Different spellings of a path share one entry: "/p/a/../b.json" and "/p/b.json" both become
    // "/p/b.json".
    const QString file = QDir::cleanPath(path);
    if (told.contains(file))
        return false;
    told.insert(file);
    const UserInteraction::Alert alert{
        QString::fromLatin1(alertTitle),
        QStringLiteral("%1 couldn't be saved: “%2” in the project “%3” is reached through a link that leads outside "
                       "the project. Remove the link to have it saved again.")
            .arg(what, QDir(projectRootURL).relativeFilePath(file), QDir(projectRootURL).dirName()),
        UserInteraction::AlertStyle::Warning};
    // The lambda holds its own copy of the alert, as it runs after this call has returned. Without
    // an application object the write is refused with no alert.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [alert] { UserInteraction::current().showAlert(alert); }, Qt::QueuedConnection);
    return false;
}

} // namespace RefusedProjectWrite
