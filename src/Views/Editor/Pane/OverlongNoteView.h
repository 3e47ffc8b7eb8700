#pragma once

#include "Models/Records/NoteRecord.h"

#include <QWidget>

class PaneReadOnlyAttributedText;
class QLabel;

// A note whose stored text runs past what a note takes (a paste or an import
// of that size is refused): building it into the editor would hold the
// window for seconds and gigabytes. Its beginning is shown to read and copy,
// with a line saying so; the note itself is left as it is.
class OverlongNoteView final : public QWidget {
    Q_OBJECT
public:
    // How much of the text is shown: laid out at once. As much as the store
    // reads of a body too long for any note.
    static constexpr qsizetype shownCharacters = NoteRecord::cutBodyCharacters;

    explicit OverlongNoteView(QWidget *parent = nullptr);

    // Whether `note` is too long for the editor in that mode.
    static bool isOverlong(const NoteRecord &note, bool richMode);
    void setNote(const NoteRecord &note, bool richMode);

    QLabel *notice() const { return m_notice; }
    PaneReadOnlyAttributedText *textView() const { return m_text; }

private:
    QLabel *m_notice;
    PaneReadOnlyAttributedText *m_text;
};
