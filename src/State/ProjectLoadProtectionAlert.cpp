/*
 * Builds the alert's plain text by placing the project name, backup path and error description,
 * each unaltered, between fixed English sentences.
 */
#include "ProjectLoadProtectionAlert.h"

QString ProjectLoadProtectionAlert::message() const
{
    return QStringLiteral("Quillstead could not safely load \"") + projectName
        + QStringLiteral("\", so it stopped before opening an empty project.")
        + QStringLiteral("\n\nThe existing Core Data store files were moved to:\n") + backupPath
        + QStringLiteral("\n\nThis project will stay closed until the recovery marker is inspected.\n\nError:\n")
        + errorDescription;
}
