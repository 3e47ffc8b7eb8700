#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QTimer;
class QWidget;

// Keeps a top-level window's frame under an autosave name, as saveGeometry()
// bytes in the scene store's "frames" domain: written a moment after each
// move or resize and at once when the window closes. A name belongs to one
// live window at a time; a second window asking for it gets nothing saved.
class WindowFrameAutosave final : public QObject {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 300;

    enum class OffScreen {
        // A stored frame off every screen is not restored.
        ignore,
        // It is restored and then moved onto the primary screen.
        moveOntoPrimaryScreen,
    };

    // Null when another live window already holds `name`.
    static WindowFrameAutosave *claim(QWidget *window, const QString &name);
    ~WindowFrameAutosave() override;

    QString name() const { return m_name; }
    // Applies the stored frame, held within the screen's free area; false
    // when there is none, its bytes are not a saved frame, or (with
    // `ignore`) it lies off every screen.
    bool restore(OffScreen offScreen);
    // Writes the window's frame now.
    void save();

    // The frame stored bytes hold, read from their header; absent for bytes
    // that are not a saved frame.
    static std::optional<QRect> savedFrame(const QByteArray &bytes);
    static bool isOnSomeScreen(const QRect &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowFrameAutosave(QWidget *window, const QString &name);

    QPointer<QWidget> m_window;
    QString m_name;
    QTimer *m_saveTimer = nullptr;
};
