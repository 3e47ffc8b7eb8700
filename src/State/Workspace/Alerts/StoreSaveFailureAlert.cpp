#include "StoreSaveFailureAlert.h"

QString StoreSaveFailureAlert::message() const
{
    return QStringLiteral("Quillstead couldn't save your latest changes to \"") + projectName
        + QStringLiteral("\". They are kept while Quillstead is open, and every later save tries again. ")
        + QStringLiteral("Free some disk space or bring the project's files back, then save with Ctrl+S.")
        + QStringLiteral("\n\nError:\n") + errorDescription;
}
