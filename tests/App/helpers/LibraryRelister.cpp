// Lists the project library and opens each of its projects, over and over,
// as the Projects browser and a launch do, until it is killed. Prints
// "listed" after each listing and "opened" after each opening.
#include "State/Workspace/AppState.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

void report(const char *step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quillstead"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("quillstead.app"));
    AppState state;
    for (;;) {
        state.presentProjectsBrowser();
        // Moves of copied projects report back through the event loop.
        QCoreApplication::processEvents();
        report("listed");
        for (const QuillProjectRecord &project : QList<QuillProjectRecord>(state.projects())) {
            state.openProject(project.id, true);
            QCoreApplication::processEvents();
            report("opened");
        }
    }
}
