#pragma once

#include <QString>
#include <QTemporaryDir>

// A 1 MB tmpfs the test mounts at a fresh folder, where the machine allows it
// (as root); otherwise a plain folder, and the test uses the seams instead.
// Unmounted when it goes.
class SmallFileSystem {
public:
    SmallFileSystem();
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }

    // Fills it to the last byte, as "dd" would.
    bool fill();
    // Remounts it read-only: writes fail for root as for anyone.
    bool makeReadOnly();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};
