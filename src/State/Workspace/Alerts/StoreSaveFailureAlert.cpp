#include "StoreSaveFailureAlert.h"

QString StoreSaveFailureAlert::message() const
{
    QString text;
    switch (cause) {
    case Cause::notSaved:
        text = QStringLiteral("Quillstead couldn't save your latest changes to \"") + projectName
            + QStringLiteral("\". They are kept while Quillstead is open, and every later save tries again. ")
            + QStringLiteral("Free some disk space or bring the project's files back, then save with Ctrl+S.");
        break;
    case Cause::storeDamaged:
        text = QStringLiteral("Quillstead couldn't save your latest changes to \"") + projectName
            + QStringLiteral("\": its notebook store is damaged. They are kept while Quillstead is open. ")
            + QStringLiteral("Repair checks the store and, where only its indexes are wrong, rebuilds them from the "
                             "notes, keeping a copy of the store as it is first; your changes are then saved.");
        break;
    case Cause::repairFailed:
        text = QStringLiteral("Quillstead couldn't repair the notebook store of \"") + projectName
            + QStringLiteral("\", so your latest changes aren't saved. They are kept while Quillstead is open: copy "
                             "out or export the notes you changed, then quit and open the project again. Quillstead "
                             "checks the store as the project opens, and sets a store it can't use aside, saying "
                             "where.");
        break;
    }
    return text + QStringLiteral("\n\nError:\n") + errorDescription;
}
