#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class RichTextViewCoordinator;

// Clicks on links in a note text view. A note link selects that note in the
// workspace, its content read ahead once the pointer is on the link; a PDF
// link selects the PDF note and, 0.12 s later, asks its viewer for the page
// and annotation. Only web and mail links open in the desktop's default
// application; any other link asks first, and never runs a program.
class EditorLinkClickHandler final : public QObject {
    Q_OBJECT
public:
    explicit EditorLinkClickHandler(RichTextViewCoordinator *coordinator);

    // True when the link was a note or PDF link and has been handled here.
    bool textViewClickedOnLink(const QString &link);
    // Opens any other link outside the application, by the rules above.
    static void openExternally(const QString &link);

    static inline constexpr int pdfNavigationDelayMs = 120;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A note link under the pointer: its note is read before the click.
    void readLinkedNoteAhead(const QString &link);

    QPointer<RichTextViewCoordinator> m_coordinator;
    QString m_hoveredAnchor;
    QString m_pressedAnchor;
    QPoint m_pressPosition;
};
