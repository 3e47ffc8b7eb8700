// Saves the crash workload into a store until it is killed. Prints
// "saving <step>" as a step starts and "<step>" once it has been committed.
#include "CrashWorkload.h"

#include "Models/Store/PersistenceController.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    PersistenceController controller(QString::fromLocal8Bit(argv[1]));
    if (!controller.isStoreLoaded())
        return 3;
    for (int step = 1;; ++step) {
        const NotebookSnapshot state = CrashWorkload::stateAfter(step);
        std::printf("saving %d\n", step);
        std::fflush(stdout);
        const Status saved = CrashWorkload::isWholeSave(step) ? controller.save(state)
                                                               : controller.saveNote(state.notes.last());
        if (!saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.errorMessage()));
            return 4;
        }
        std::printf("%d\n", step);
        std::fflush(stdout);
    }
}
