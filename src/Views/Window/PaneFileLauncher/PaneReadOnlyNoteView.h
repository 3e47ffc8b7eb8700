#pragma once

#include "Models/Records/NoteRecord.h"

#include <QWidget>

#include <memory>

class AppState;
class PaneReadOnlyAttributedText;
class PdfNoteView;
class QLabel;
class QTextDocument;

// A note launched into a side pane, read-only: its title on at most two
// lines, where it came from, a divider, and its content (rich text or the
// PDF) in a rounded frame. It shows the record it is given and follows a new
// one only when handed it.
class PaneReadOnlyNoteView final : public QWidget {
    Q_OBJECT
public:
    explicit PaneReadOnlyNoteView(AppState *appState, QWidget *parent = nullptr);

    void setNote(const NoteRecord &note, const QString &sourceLabel);
    const NoteRecord &note() const { return m_note; }
    QString sourceLabel() const { return m_sourceLabel; }

    // The note's text: its rich payload (version 1), else its RTF body, else
    // its plain body at 14 points; a source that gives no text is skipped.
    static std::unique_ptr<QTextDocument> attributed(const NoteRecord &note);
    // `text` cut to at most `lines` lines of `width` at `font`, with an
    // ellipsis where it was cut.
    static QString elidedToLines(const QString &text, const QFont &font, int width, int lines);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *sourceLabelView() const { return m_sourceLabelView; }
    PaneReadOnlyAttributedText *textView() const { return m_textView; }
    PdfNoteView *pdfView() const { return m_pdfView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeader();

    AppState *m_appState;
    NoteRecord m_note;
    QString m_sourceLabel;
    QLabel *m_titleLabel;
    QLabel *m_sourceLabelView;
    QWidget *m_contentFrame;
    PaneReadOnlyAttributedText *m_textView = nullptr;
    PdfNoteView *m_pdfView = nullptr;
};
