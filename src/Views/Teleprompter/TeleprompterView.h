#pragma once

#include "TeleprompterScrollingTextView.h"

#include "Models/Records/NoteRecord.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class TeleprompterController;

// What the editor pane shows while its note plays as a teleprompter: the
// note's characters as a large centred script in the colour of the
// "settings.teleprompter.textColor*" preferences, scrolling under a floating
// capsule of playback controls. Play state and live speed live in the
// controller; the stored file's speed is never written from here.
class TeleprompterView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString emptyScriptText = QStringLiteral("(This teleprompter file is empty.)");
    static constexpr int barBottomSpace = 14;

    TeleprompterView(TeleprompterController *controller, const NoteRecord &note, QWidget *parent = nullptr);

    // A note with the same text keeps the shown script and its position.
    void setNote(const NoteRecord &note);

    // The RTF's characters, else the plain body; the placeholder when there are none.
    static QString scriptText(const NoteRecord &note);
    // The script: Georgia 28 (the system font at 28 without it) in the preferences' colour.
    static TeleprompterScript buildAttributedString(const NoteRecord &note);

    TeleprompterScrollingTextView *scrollingView() const { return m_scrollingView; }
    QWidget *playbackControlsBar() const { return m_bar; }
    QToolButton *playPauseButton() const { return m_playPause; }
    QToolButton *stopButton() const { return m_stop; }
    QSlider *speedSlider() const { return m_slider; }
    QLabel *speedLabel() const { return m_speedLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static TeleprompterScript styledScript(const QString &text);
    // What the script is drawn on: the pane's dimmed canvas over its glass.
    QColor backdropBehind() const;
    // The black laid over that so the chosen script colour reads; clear when
    // it already does, or when the script is dark.
    QColor dimming() const;
    // The bar's ink, legible on the bar as it is drawn: `minimum` is 3:1
    // for symbols, 4.5:1 for text.
    QColor barInk(double minimum) const;
    // The chosen colour, or for a dark one the nearest shade that reads.
    QColor scriptColor(const QColor &backdrop) const;
    QWidget *makeBar();
    void refreshScript();
    void refreshControls();
    void placeBar();

    QPointer<TeleprompterController> m_controller;
    NoteRecord m_note;
    QString m_text;
    TeleprompterScrollingTextView *m_scrollingView = nullptr;
    QWidget *m_bar = nullptr;
    QToolButton *m_playPause = nullptr;
    QToolButton *m_stop = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_speedLabel = nullptr;
};
