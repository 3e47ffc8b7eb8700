#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

class QWidget;
class WindowFrameAutosave;

// Gives a floating editor window its own saved frame, kept under
// "Quillstead.RogueEditor.<window id>" in the scene store. A window id seen
// for the first time opens at the preferred size, raised to at least
// 520 × 560; a stored frame that is unreadable or lies off every screen is
// ignored. The frame is saved a moment after each move or resize and when
// the window closes.
class RogueEditorWindowConfigurator final : public QObject {
    Q_OBJECT
public:
    explicit RogueEditorWindowConfigurator(QObject *parent = nullptr);

    static QString frameAutosaveName(const QString &windowID);
    static QSize initialSize(const QSizeF &preferredSize);

    // Runs once: later calls do nothing. Without a window nothing happens yet.
    void applyInitialSizeIfNeeded(QWidget *window, const QString &windowID, const QSizeF &preferredSize);
    bool didApplyInitialSize() const { return m_didApplyInitialSize; }

private:
    QPointer<WindowFrameAutosave> m_autosave;
    bool m_didApplyInitialSize = false;
};
