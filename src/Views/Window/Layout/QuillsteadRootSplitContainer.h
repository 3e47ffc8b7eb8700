#pragma once

#include <QPointer>
#include <QWidget>

class QuillsteadSplitViewController;
class SplitPaneLayoutModel;

// Holds the workspace's split view and keeps it in step with the window's
// settings: it fills the container, reaching 2 points above its top edge,
// takes its editor minimum from the page width, and catches up with the
// visibility preferences on every change of them, of the page width or of a
// pane lock.
class QuillsteadRootSplitContainer final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the split view controller.
    QuillsteadRootSplitContainer(QuillsteadSplitViewController *splitController, SplitPaneLayoutModel *paneLayout,
                                 QWidget *parent = nullptr);

    QuillsteadSplitViewController *splitController() const { return m_splitController; }

    // Passes the page width on as the editor minimum (held to 480…920) and
    // synchronises the visibility. A locked editor keeps its locked minimum:
    // resetting it would only re-arm a balanced split that locks it again.
    void updateSplitController(double editorPageWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QuillsteadSplitViewController> m_splitController;
    QPointer<SplitPaneLayoutModel> m_paneLayout;
};
