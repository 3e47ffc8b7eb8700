#pragma once

#include "Utilities/Painting/SplitLayoutEngine.h"

#include <QObject>

// The live geometry of the main window's three panes: their widths and one
// width lock each. One instance for the whole run, shared by every window.
// It stores values only (no clamping, no persistence), and every write is
// announced, even one that leaves the value as it was: the split view and
// the workspace-state saver each decide what a write means to them.
class SplitPaneLayoutModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double binderWidth READ binderWidth WRITE setBinderWidth NOTIFY binderWidthChanged)
    Q_PROPERTY(double editorWidth READ editorWidth WRITE setEditorWidth NOTIFY editorWidthChanged)
    Q_PROPERTY(double inspectorWidth READ inspectorWidth WRITE setInspectorWidth NOTIFY inspectorWidthChanged)
    Q_PROPERTY(bool binderLocked READ binderLocked WRITE setBinderLocked NOTIFY binderLockedChanged)
    Q_PROPERTY(bool editorLocked READ editorLocked WRITE setEditorLocked NOTIFY editorLockedChanged)
    Q_PROPERTY(bool inspectorLocked READ inspectorLocked WRITE setInspectorLocked NOTIFY inspectorLockedChanged)
public:
    explicit SplitPaneLayoutModel(QObject *parent = nullptr);

    double binderWidth() const;
    void setBinderWidth(double width);
    double editorWidth() const;
    void setEditorWidth(double width);
    double inspectorWidth() const;
    void setInspectorWidth(double width);
    bool binderLocked() const;
    void setBinderLocked(bool locked);
    bool editorLocked() const;
    void setEditorLocked(bool locked);
    bool inspectorLocked() const;
    void setInspectorLocked(bool locked);

    // All six fields at once, as the layout rules read them.
    SplitLayoutEngine::LayoutValues values() const;

signals:
    void binderWidthChanged();
    void editorWidthChanged();
    void inspectorWidthChanged();
    void binderLockedChanged();
    void editorLockedChanged();
    void inspectorLockedChanged();

private:
    SplitLayoutEngine::LayoutValues m_values;
};
