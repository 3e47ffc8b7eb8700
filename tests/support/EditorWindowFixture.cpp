/*
 * Prepares a window for keyboard tests: the window is built with a box layout, editors are added
 * as its children, and it is then shown and given focus. The window owns the editors, so their
 * pointers die with it.
 */
#include "EditorWindowFixture.h"

#include <QBoxLayout>
#include <QTest>
#include <QWidget>

namespace EditorWindowFixture {

std::unique_ptr<QWidget> window(Qt::Orientation orientation)
{
    auto window = std::make_unique<QWidget>();
    new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, window.get());
    return window;
}

RichTextViewRepresentable *addEditor(QWidget &window, const RichTextViewRepresentable::Inputs &inputs)
{
    auto *editor = new RichTextViewRepresentable(inputs, &window);
    window.layout()->addWidget(editor);
    return editor;
}

void showFocused(QWidget &window, QSize size, QWidget *focus)
{
    window.resize(size);
    window.show();
    window.activateWindow();
    // A widget gains keyboard focus only once its window is active, so this wait comes before
    // setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());
}

} // namespace EditorWindowFixture
