/*
 * Starts the process around one plain main window, from the single-instance check through the
 * event loop to the exit code, with the dialogs object installed as the current user interaction
 * while the loop runs.
 */
#include "QuillsteadApplication.h"

#include "Platform/BundleInfo.h"
#include "Platform/SingleInstanceGuard.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/DialogUserInteraction.h"

#include <QApplication>
#include <QMainWindow>

namespace QuillsteadApplication {

int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.app"));
    QApplication::setApplicationVersion(BundleInfo::shortVersion());

    // Tested before any window is made, so a launch that does not get the guard ends with code 0
    // and shows nothing.
    SingleInstanceGuard guard(QStringLiteral("com.quillstead.mac"));
    if (!guard.acquire())
        return 0;

    DialogUserInteraction dialogs;
    UserInteraction::setCurrent(&dialogs);
    UserDefaults::standard();

    QMainWindow window;
    window.setObjectName(QStringLiteral("Quillstead.MainDocument"));
    window.setWindowTitle(QStringLiteral("Quillstead"));
    window.resize(1320, 820);
    dialogs.setFallbackParent(&window);
    // The window is also the connection's context, so the lambda cannot run once the window it
    // refers to is gone.
    QObject::connect(&guard, &SingleInstanceGuard::reopenRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();

    const int code = QApplication::exec();
    // The dialogs object is local to this function, so the global pointer to it is cleared before
    // it goes.
    UserInteraction::setCurrent(nullptr);
    return code;
}

} // namespace QuillsteadApplication
