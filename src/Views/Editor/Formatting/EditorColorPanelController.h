#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class QColorDialog;
class QTextEdit;
class RichTitleEditing;

// The one colour panel of the application: a non-modal colour dialog that
// reports every change while the user picks. Each presentation aims it at a
// note (text colour or highlight, posted on the command bus for that note), at
// a focused rich title (applied to the title directly) or at a settings colour
// well; its colours go to that target alone until the next presentation, also
// after the panel is closed.
class EditorColorPanelController final : public QObject {
    Q_OBJECT
public:
    enum class Mode { foreground, highlight };

    static EditorColorPanelController &shared();
    explicit EditorColorPanelController(QObject *parent = nullptr);
    ~EditorColorPanelController() override;

    Mode mode() const { return m_mode; }
    std::optional<QUuid> targetNoteID() const { return m_targetNoteID; }

    // Stores mode and note first. Then, with a text view for the note (else
    // the most recent note text view), brings its window forward, focuses it
    // and shows the panel at `initialColor` without reporting that colour.
    // Without any text view the panel is not shown.
    void present(Mode mode, const QColor &initialColor, const std::optional<QUuid> &targetNoteID);
    // Brings the panel forward, keeping its colour, for the title editor.
    void presentForTitleEditor(RichTitleEditing *editor);
    // Shows the panel at `initialColor` (not reported) and hands each colour
    // the user picks to `apply` while `well` lives; an invalid colour is dropped.
    void presentForColorWell(QObject *well, const QColor &initialColor, std::function<void(const QColor &)> apply);

    // Aims the panel at a note view's own shapes or table: each colour picked
    // goes to `apply` while `view` lives. Without an initial colour the panel
    // keeps the one it shows.
    void presentForTextView(QObject *view, const std::optional<QColor> &initialColor,
                            std::function<void(const QColor &)> apply);

    // Whether the panel's colours go to `well`.
    bool servesWell(const QObject *well) const { return m_applyToWell && m_well == well; }
    // A well built in place of the one the panel serves takes its place; the
    // panel keeps its colour and stays where it is.
    void handOverWell(const QObject *from, QObject *to, std::function<void(const QColor &)> apply);

    // The panel's action: one post (or one title change) per colour.
    void colorChanged(const QColor &color);

    // Made on first use.
    QColorDialog *panel();

private:
    void releaseWell();

    Mode m_mode = Mode::foreground;
    std::optional<QUuid> m_targetNoteID;
    QPointer<QTextEdit> m_titleTarget;
    bool m_aimsAtTitle = false;
    QPointer<QObject> m_well;
    std::function<void(const QColor &)> m_applyToWell;
    QPointer<QColorDialog> m_panel;
    bool m_settingColor = false;
};
