#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Finishes the window that hosts the settings view: a minimum size, no
// maximum, one-point resize steps and a maximise button; a window smaller than
// the minimum grows with its top-left corner kept. It runs on the event loop
// after each show of the view, once the view sits in its window.
class SettingsWindowConfigurator final : public QObject {
    Q_OBJECT
public:
    SettingsWindowConfigurator(QWidget *view, QSize minimumSize);

    QSize minimumSize() const { return m_minimumSize; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void configure();

    QPointer<QWidget> m_view;
    QSize m_minimumSize;
};
