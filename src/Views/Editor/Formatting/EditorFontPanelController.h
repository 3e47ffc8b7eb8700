#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

class QFontDialog;
class QTextEdit;

// The one font panel of the application: a non-modal font dialog aimed at one
// text view (a note's or a rich title's). Each change the user makes in it is
// applied to that view's selection as a font change, run by run, so a size
// change keeps each run's own family; nothing travels over the command bus.
class EditorFontPanelController final : public QObject {
    Q_OBJECT
public:
    static EditorFontPanelController &shared();
    explicit EditorFontPanelController(QObject *parent = nullptr);
    ~EditorFontPanelController() override;

    // Brings the view's window forward, focuses the view and shows the panel
    // at the view's current font.
    void present(QTextEdit *view);
    QTextEdit *target() const { return m_target; }

    // Made on first use.
    QFontDialog *panel();

private:
    void fontChanged(const QFont &font);

    QPointer<QTextEdit> m_target;
    QPointer<QFontDialog> m_panel;
    QFont m_shownFont;
    bool m_settingFont = false;
};
