#pragma once

#include <QObject>
#include <QPointer>

class BulletRingController;
class BulletRingOverlay;
class ColorRingController;
class ColorRingOverlay;
class QWidget;

// One editor's two picker rings: their controllers, their panels over the
// editor's text, and the callbacks that turn a pick into an editor command
// for the active document text view. It reloads the palette when the settings
// save one, and asks for the settings window when a ring's gear is clicked.
// Which window may open a ring is the editor's business.
class EditorRings final : public QObject {
    Q_OBJECT
public:
    explicit EditorRings(QObject *parent = nullptr);

    ColorRingController *colorRing() const { return m_colorRing; }
    BulletRingController *bulletRing() const { return m_bulletRing; }
    // The panels, once a ring has been shown over the current host.
    ColorRingOverlay *colorRingOverlay() const;
    BulletRingOverlay *bulletRingOverlay() const;

    // Opens the ring over `host` at the active text view's caret, or closes it.
    void toggleColorRing(QWidget *host);
    void toggleBulletRing(QWidget *host);
    void closeRings();

private:
    ColorRingController *m_colorRing;
    BulletRingController *m_bulletRing;
    QPointer<ColorRingOverlay> m_colorOverlay;
    QPointer<BulletRingOverlay> m_bulletOverlay;
};
