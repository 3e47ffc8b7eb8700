/*
 * Words the alert for a failed save according to its cause, and ends each form with the error
 * text. reason is read only for notSaved, where advice turns it into a remedy; the two damage
 * causes carry fixed instructions, first to repair, then to copy the notes out.
 */
#include "StoreSaveFailureAlert.h"

namespace {

// What the user can do about the cause the store gave.
QString advice(StoreOpenProblem::Reason reason)
{
    using Reason = StoreOpenProblem::Reason;
    // Reasons with the same remedy share a case: locked and inUse both ask to close the other
    // program, readOnly and unreadable both point to permissions.
    switch (reason) {
    case Reason::locked:
    case Reason::inUse:
        return QStringLiteral("Another program holds the project's notebook store locked, perhaps another copy of "
                              "Quillstead: close the project there, and the changes are saved once the store is free.");
    case Reason::diskFull:
        return QStringLiteral("The disk is full: free some disk space, then save with Ctrl+S.");
    case Reason::readOnly:
    case Reason::unreadable:
        return QStringLiteral("The project's notebook store can't be written: check the permissions of the project "
                              "folder and its files, then save with Ctrl+S.");
    // These have no remedy of their own here and fall through to the general advice after the
    // switch.
    case Reason::notOwnFile:
    case Reason::newerVersion:
    case Reason::foreignSchema:
    case Reason::mismatchedIndexes:
    case Reason::other:
        break;
    }
    return QStringLiteral("Free some disk space or bring the project's files back, then save with Ctrl+S.");
}

} // namespace

QString StoreSaveFailureAlert::message() const
{
    QString text;
    // Each case fills text; a Cause added without one would leave a message of only the error
    // part.
    switch (cause) {
    case Cause::notSaved:
        // An alert whose reason was never set holds Reason::other, and so gets the general advice.
        text = QStringLiteral("Quillstead couldn't save your latest changes to \"") + projectName
            + QStringLiteral("\". They are kept while Quillstead is open, and every later save tries again. ")
            + advice(reason);
        break;
    case Cause::storeDamaged:
        // The text calls the button by its label, so a change to repairButton has to be made here
        // too.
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
