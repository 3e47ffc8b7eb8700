#pragma once

#include <QMimeData>
#include <QTextDocumentFragment>

// What a note view puts on the clipboard or into a drag: plain text, HTML and
// RTF for other applications, and the fragment itself, which keeps pictures
// and charts when it comes back into a note of this process.
class NoteFragmentMimeData final : public QMimeData {
    Q_OBJECT
public:
    explicit NoteFragmentMimeData(const QTextDocumentFragment &fragment)
        : m_fragment(fragment)
    {
    }

    const QTextDocumentFragment &fragment() const { return m_fragment; }

private:
    QTextDocumentFragment m_fragment;
};
