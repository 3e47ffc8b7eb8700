#pragma once

#include "Models/Teleprompter/TeleprompterModels.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;

// The teleprompter's one store: the open project's library, which every
// change saves at once, and teleprompter mode (on, playing, the active file,
// the live speed). The playback view writes isPlaying and the live speed
// directly; live speed changes never reach the stored file.
class TeleprompterController final : public QObject {
    Q_OBJECT
public:
    // The delay before the settings window is asked for its Teleprompter pane,
    // so a window that is just opening observes the request.
    static constexpr int openSettingsPaneDelayMs = 180;

    explicit TeleprompterController(QObject *parent = nullptr);

    const TeleprompterLibrary &library() const { return m_library; }
    bool isActive() const { return m_isActive; }
    bool isPlaying() const { return m_isPlaying; }
    std::optional<QUuid> activeFileID() const { return m_activeFileID; }
    qint64 currentSpeedPercent() const { return m_currentSpeedPercent; }

    void setPlaying(bool playing);
    void setCurrentSpeedPercent(qint64 speed);

    // Replaces the library with the project's (or the application-wide one
    // without a project) and leaves teleprompter mode, without a prompt. The
    // same project's library is kept as it is while its last save failed.
    void loadLibrary(const std::optional<QString> &projectRootURL);
    void deactivate();
    // Ids are taken by value: a caller may pass one that lives in the library
    // these calls replace.
    // A note that already has a file changes nothing.
    void addFile(QUuid noteID, qint64 speedPercent);
    void removeFile(QUuid id);
    void updateSpeedPercent(QUuid id, qint64 speedPercent);
    // Stamps the file as opened, selects its note when the project has it,
    // and turns teleprompter mode on, paused, at the file's stored speed.
    void openFile(QUuid id, AppState &appState);

    std::optional<TeleprompterFile> mostRecentFile() const;
    std::optional<TeleprompterFile> fileWithID(const QUuid &id) const;
    std::optional<TeleprompterFile> fileForNoteID(const QUuid &noteID) const;

    // The toolbar button: opens the most recent file, leaves the mode, or
    // asks first. A prompt is window-modal on `window` when one is given.
    void handleToolbarLeftClick(QObject *window, AppState &appState);

    // How the settings window is brought forward; the application installs it.
    void setOpenSettingsWindowAction(std::function<void()> action) { m_openSettingsWindow = std::move(action); }
    // The current time; tests install their own.
    void setClock(std::function<QDateTime()> clock) { m_now = std::move(clock); }

signals:
    void libraryChanged();
    void isActiveChanged();
    void isPlayingChanged();
    void activeFileIDChanged();
    void currentSpeedPercentChanged();

private:
    void confirmExitWhilePlaying(QObject *window);
    void promptCreateFirstTeleprompterFile(QObject *window);
    void openSettingsAndSelectTeleprompterPane();
    void save();
    void setLibrary(TeleprompterLibrary library);
    void setActive(bool active);
    void setActiveFileID(std::optional<QUuid> id);

    TeleprompterLibrary m_library;
    // The last save of m_library failed: the file holds less.
    bool m_libraryUnsaved = false;
    bool m_isActive = false;
    bool m_isPlaying = false;
    std::optional<QUuid> m_activeFileID;
    qint64 m_currentSpeedPercent = 100;
    std::optional<QString> m_currentProjectRootURL;
    std::function<void()> m_openSettingsWindow;
    std::function<QDateTime()> m_now;
};
