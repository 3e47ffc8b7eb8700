/*
 * Words the alert for a project that stays closed, in two forms chosen by whether
 * unavailableReason is set. When it is, the text explains the reason through reasonSentence and
 * says the store was left alone; when it isn't, the text names backupPath as the place the store's
 * files were moved to. alertTitle and message test the same field, so title and text agree.
 */
#include "ProjectLoadProtectionAlert.h"

QString ProjectLoadProtectionAlert::alertTitle() const
{
    // Asks whether a reason is present, not which one: even Reason::other selects the unavailable
    // title.
    return QString::fromLatin1(unavailableReason ? unavailableTitle : title);
}

QString ProjectLoadProtectionAlert::reasonSentence(StoreOpenProblem::Reason reason)
{
    using Reason = StoreOpenProblem::Reason;
    // With no default label, a compiler that warns about unhandled enumerators can point out a
    // Reason added later.
    switch (reason) {
    case Reason::locked:
        return QStringLiteral("Its data is locked by another program, perhaps another copy of Quillstead.");
    case Reason::inUse:
        return QStringLiteral("It is open in another copy of Quillstead. Close it there, then open it here.");
    case Reason::unreadable:
        return QStringLiteral("Its data can't be read: check the permissions of the project folder and its files.");
    case Reason::readOnly:
        return QStringLiteral("Its data is read-only, so changes to it couldn't be saved.");
    case Reason::diskFull:
        return QStringLiteral("The disk is full, so changes to it couldn't be saved.");
    case Reason::notOwnFile:
        return QStringLiteral("One of its data files is a link to somewhere else, or not a file at all, and Quillstead "
                              "doesn't write through it.");
    case Reason::newerVersion:
        return QStringLiteral("It was saved by a newer version of Quillstead. Open it there, or update Quillstead.");
    case Reason::foreignSchema:
        return QStringLiteral("Its data holds parts that Quillstead did not make, which could change, copy or delete "
                              "notes as they are saved, and they couldn't be removed.");
    case Reason::mismatchedIndexes:
        return QStringLiteral("Its data's indexes don't match its notes, so notes would show wrongly and changes "
                              "couldn't be saved, and they couldn't be rebuilt.");
    // Leaves the switch for the general sentence below, which also answers a value that matches no
    // case.
    case Reason::other:
        break;
    }
    return QStringLiteral("Its data couldn't be opened.");
}

QString ProjectLoadProtectionAlert::message() const
{
    // This test is what makes dereferencing the optional valid. backupPath isn't read in this
    // form.
    if (unavailableReason)
        return QStringLiteral("Quillstead couldn't open \"") + projectName + QStringLiteral("\". ")
            + reasonSentence(*unavailableReason)
            + QStringLiteral("\n\nNothing was moved or changed. Solve the problem, then open the project again.")
            + QStringLiteral("\n\nError:\n") + errorDescription;
    return QStringLiteral("Quillstead could not safely load \"") + projectName
        + QStringLiteral("\", so it stopped before opening an empty project.")
        + QStringLiteral("\n\nThe files of the project's notebook store were moved to:\n") + backupPath
        + QStringLiteral("\n\nThis project will stay closed until the recovery marker is inspected.\n\nError:\n")
        + errorDescription;
}
