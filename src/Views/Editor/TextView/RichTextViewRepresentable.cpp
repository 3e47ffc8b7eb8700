/*
 * Hosts one text view in a plain widget and passes each set of inputs on to a coordinator that
 * does the loading. Construction lays out and sizes the view before giving it to the coordinator,
 * since the first load already wraps text to that size. Later updates ask the coordinator whether
 * a reload is due and then apply the inputs either way. The ruler strip is made the first time it
 * is wanted and afterwards only shown or hidden.
 */
#include "RichTextViewRepresentable.h"

#include "Views/Editor/TextView/Links/EditorLinkClickHandler.h"
#include "Views/Editor/Pane/EditorRuler.h"
#include "EditorTextBridge.h"
#include "QuillsteadTextView.h"
#include "RichTextViewCoordinator.h"

#include "Platform/MainThread.h"

#include <QVBoxLayout>

namespace {

QuillsteadTextView *makeTextView(QWidget *parent)
{
    auto *view = new QuillsteadTextView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setAcceptRichText(true);
    view->setUndoRedoEnabled(true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->preserveForegroundColorsDuringSelection();
    view->setContinuousSpellCheckingEnabled(true);
    return view;
}

} // namespace

RichTextViewRepresentable::RichTextViewRepresentable(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(new RichTextViewCoordinator(inputs, this))
{
    assertMainThread();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = makeTextView(this);
    layout->addWidget(m_textView);
    // Sized before the text arrives: a text view still at a new widget's
    // 100 × 30 wraps a long note a few characters to the line, and laying
    // that out takes minutes. The owner's layout gives the real size later.
    if (parentWidget())
        resize(parentWidget()->size());
    layout->activate();

    // The coordinator needs its view before applyParent can fill it, and the ruler flag is read
    // before `inputs` is moved away.
    m_coordinator->setTextView(m_textView);
    applyRulerVisibility(inputs.rulerVisible);
    m_coordinator->applyParent(std::move(inputs), true);
    new EditorLinkClickHandler(m_coordinator);
    m_coordinator->installFormatObserversIfNeeded();
    EditorTextBridge::setHostScrollView(m_textView);
}

RichTextViewRepresentable::~RichTextViewRepresentable()
{
    // The child widgets outlive this body, so the view is still valid for each of these calls.
    m_coordinator->removeFormatObservers();
    // Stop reporting: the owner's callbacks may already be gone.
    m_coordinator->setTextView(nullptr);
    EditorTextBridge::clearTextView(m_textView);
}

void RichTextViewRepresentable::update(Inputs inputs)
{
    assertMainThread();
    // Asked first, because applyParent records the new inputs that this compares against.
    const bool reload = m_coordinator->needsReload(inputs);
    applyRulerVisibility(inputs.rulerVisible);
    m_coordinator->applyParent(std::move(inputs), reload);
    EditorTextBridge::setTextView(m_textView);
}

EditorRuler *RichTextViewRepresentable::ruler() const
{
    // isVisibleTo ignores whether the window itself is shown yet, so a wanted ruler is returned
    // even before then.
    return m_ruler && m_ruler->isVisibleTo(this) ? m_ruler : nullptr;
}

void RichTextViewRepresentable::applyRulerVisibility(bool visible)
{
    if (visible && !m_ruler) {
        m_ruler = new EditorRuler(m_textView, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_ruler);
    }
    if (m_ruler)
        m_ruler->setVisible(visible);
}

QuillsteadTextView *RichTextViewRepresentable::textView() const
{
    return m_textView;
}
