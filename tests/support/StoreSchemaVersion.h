#pragma once

#include <QString>

// Sets a store's SQLite user version, as a later version of the app leaves
// it; nothing else in the store changes. False when the store won't open.
bool setStoreSchemaVersion(const QString &storePath, int version);

// Runs one statement on a closed store; false when it fails.
bool executeInStore(const QString &storePath, const char *sql);
