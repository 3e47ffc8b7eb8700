/*
 * Holds three widths and three locks in one LayoutValues and gives each its own getter, setter and
 * signal. Each setter stores before it emits, so a slot reads the new value, and each accessor
 * asserts the main thread instead of locking.
 */
#include "SplitPaneLayoutModel.h"

#include "Platform/MainThread.h"

SplitPaneLayoutModel::SplitPaneLayoutModel(QObject *parent) : QObject(parent) {}

double SplitPaneLayoutModel::binderWidth() const
{
    assertMainThread();
    return m_values.binderWidth;
}

void SplitPaneLayoutModel::setBinderWidth(double width)
{
    assertMainThread();
    m_values.binderWidth = width;
    // There is no equality test, so a directly connected slot that calls this setter again
    // unconditionally would recurse without end.
    emit binderWidthChanged();
}

double SplitPaneLayoutModel::editorWidth() const
{
    assertMainThread();
    return m_values.editorWidth;
}

void SplitPaneLayoutModel::setEditorWidth(double width)
{
    assertMainThread();
    m_values.editorWidth = width;
    emit editorWidthChanged();
}

double SplitPaneLayoutModel::inspectorWidth() const
{
    assertMainThread();
    return m_values.inspectorWidth;
}

void SplitPaneLayoutModel::setInspectorWidth(double width)
{
    assertMainThread();
    m_values.inspectorWidth = width;
    emit inspectorWidthChanged();
}

bool SplitPaneLayoutModel::binderLocked() const
{
    assertMainThread();
    return m_values.binderLocked;
}

void SplitPaneLayoutModel::setBinderLocked(bool locked)
{
    assertMainThread();
    // A lock is only a stored flag here; setBinderWidth still accepts writes while it is set.
    m_values.binderLocked = locked;
    emit binderLockedChanged();
}

bool SplitPaneLayoutModel::editorLocked() const
{
    assertMainThread();
    return m_values.editorLocked;
}

void SplitPaneLayoutModel::setEditorLocked(bool locked)
{
    assertMainThread();
    m_values.editorLocked = locked;
    emit editorLockedChanged();
}

bool SplitPaneLayoutModel::inspectorLocked() const
{
    assertMainThread();
    return m_values.inspectorLocked;
}

void SplitPaneLayoutModel::setInspectorLocked(bool locked)
{
    assertMainThread();
    m_values.inspectorLocked = locked;
    emit inspectorLockedChanged();
}

SplitLayoutEngine::LayoutValues SplitPaneLayoutModel::values() const
{
    assertMainThread();
    // Returned by value, so the caller's copy does not follow later writes.
    return m_values;
}
