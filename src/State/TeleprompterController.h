#pragma once

#include "Models/TeleprompterModels.h"

#include <QObject>

#include <functional>
#include <optional>

// Teleprompter mode and the library of files it plays, as far as the main
// toolbar reads them: whether the mode is on, the files, and adding one.
class TeleprompterController final : public QObject {
    Q_OBJECT
public:
    explicit TeleprompterController(QObject *parent = nullptr);

    const TeleprompterLibrary &library() const { return m_library; }
    bool isActive() const { return m_isActive; }
    std::optional<TeleprompterFile> fileForNoteID(const QUuid &noteID) const;
    // Nothing when the note already has a file, whatever the speed.
    void addFile(const QUuid &noteID, qint64 speedPercent);
    // The current time; tests install their own.
    void setClock(std::function<QDateTime()> clock) { m_now = std::move(clock); }

signals:
    void libraryChanged();
    void isActiveChanged();

private:
    TeleprompterLibrary m_library;
    bool m_isActive = false;
    std::function<QDateTime()> m_now;
};
