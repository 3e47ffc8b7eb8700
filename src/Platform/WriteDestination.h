#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

// Where one of the app's own files is written. Project folders travel
// (unzipped, synced, received from others), so anything in them may be a
// link planted to carry a write elsewhere. Every writer of the app's files
// opens its destination here, and the file is then written as a file of its
// own at that path:
// - the file's folder, once every link on the way is resolved, lies inside
//   the folder the write is meant for (`confinedTo`), else it is refused;
// - a link, FIFO, socket or device in the file's own place is replaced, never
//   written through; a folder there is refused, as replacing it would lose
//   the files it holds.
// Only a path the user chose in a file dialog is written where its links lead.
class WriteDestination final {
public:
    enum class Folder {
        // Missing folders between `confinedTo` and the file are created
        // first (never through a link). `confinedTo` itself must exist: a
        // project folder moved away is not brought back as a skeleton.
        create,
        // The file's folder must exist already: a write into a folder that
        // was removed fails instead of bringing a bare skeleton of it back.
        mustExist,
    };

    // `confinedTo` itself is taken where its own links lead: the user's
    // Documents or data folder may be one. Folders below it that are links
    // are followed only while they stay inside it.
    static Result<WriteDestination> open(const QString &filePath, const QString &confinedTo,
                                         Folder folder = Folder::create);
    // A path the user chose in a dialog: the file a link there names, in a
    // folder that must exist.
    static Result<WriteDestination> openChosenByUser(const QString &filePath);

    WriteDestination(WriteDestination &&other) noexcept;
    WriteDestination &operator=(WriteDestination &&other) noexcept;
    WriteDestination(const WriteDestination &) = delete;
    WriteDestination &operator=(const WriteDestination &) = delete;
    ~WriteDestination();

    // The open folder that holds the file, for the *at() calls.
    int folderDescriptor() const { return m_folder; }
    const QByteArray &fileName() const { return m_name; }
    // The file's path as the caller gave it, for messages.
    const QString &path() const { return m_path; }

    // What lies at the file's name now, a link not followed; absent when nothing does.
    std::optional<struct stat> existing() const;
    // Opens the file itself for reading and writing, creating it with `mode`
    // when missing. Whatever else stands in its place (a link, dangling or
    // not, a FIFO…) is removed first and a new file made. The descriptor is
    // the caller's to close.
    Result<int> openOwnFile(mode_t mode) const;

    // The message for a failed write with `error` (an errno).
    Error failure(int error) const;
    static Error failure(const QString &path, int error);

private:
    WriteDestination(int folder, QByteArray name, QString path) : m_folder(folder), m_name(std::move(name)), m_path(std::move(path)) {}

    int m_folder = -1;
    QByteArray m_name;
    QString m_path;
};
