#pragma once

#include "RichTextViewInputs.h"

#include <QWidget>

class EditorRuler;
class QuillsteadTextView;
class RichTextViewCoordinator;

// The editor every note editor builds for the note it shows: one note text
// view, configured from the inputs on every update. Construction loads the
// note and installs the command observers; update() reloads only for another
// note or editor mode, otherwise it keeps the text and the selection;
// destruction removes the observers and clears the bridge's current view.
class RichTextViewRepresentable final : public QWidget {
    Q_OBJECT
public:
    using Inputs = RichTextViewInputs;

    explicit RichTextViewRepresentable(Inputs inputs, QWidget *parent = nullptr);
    ~RichTextViewRepresentable() override;

    void update(Inputs inputs);

    QuillsteadTextView *textView() const;
    RichTextViewCoordinator *coordinator() const { return m_coordinator; }
    // The ruler above the text while the inputs ask for one, else null.
    EditorRuler *ruler() const;

private:
    void applyRulerVisibility(bool visible);

    RichTextViewCoordinator *m_coordinator = nullptr;
    QuillsteadTextView *m_textView = nullptr;
    EditorRuler *m_ruler = nullptr;
};
