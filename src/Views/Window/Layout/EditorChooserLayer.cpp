/*
 * Opens, places and closes one chooser card at a time on a layer that covers its parent. Launching
 * builds the card for a kind, shows the layer and slides the card in; dismissing clears m_chooser
 * at once, while the old card slides out and is deleted afterwards. A new chooser can therefore
 * open while the last one is still leaving. Resizes of the parent arrive through an event filter,
 * which keeps the layer and the card in place.
 */
#include "EditorChooserLayer.h"

#include "Platform/MainThread.h"
#include "Platform/Widgets/FocusChain.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/PaneNavigationEntry.h"
#include "Views/Window/PaneFileLauncher/PaneClipboardChooserView.h"
#include "Views/Window/PaneFileLauncher/PaneFileChooserView.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

// Slides a chooser in from the top edge, or out to it, with a fade.
QAbstractAnimation *slide(QWidget *chooser, bool entering)
{
    auto *fade = new QGraphicsOpacityEffect(chooser);
    chooser->setGraphicsEffect(fade);
    const QPoint rest = chooser->pos();
    // Minus its own height puts the card just above the layer: one 300 high starts or ends at y =
    // -300.
    const QPoint away(rest.x(), -chooser->height());
    auto *group = new QParallelAnimationGroup(chooser);
    auto *move = new QPropertyAnimation(chooser, "pos", group);
    move->setStartValue(entering ? away : rest);
    move->setEndValue(entering ? rest : away);
    auto *opacity = new QPropertyAnimation(fade, "opacity", group);
    opacity->setStartValue(entering ? 0.0 : 1.0);
    opacity->setEndValue(entering ? 1.0 : 0.0);
    for (QPropertyAnimation *animation : {move, opacity}) {
        animation->setDuration(EditorChooserLayer::animationMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // Once at rest the card draws itself, without the effect's off-screen pass.
    if (entering)
        QObject::connect(group, &QAbstractAnimation::finished, chooser, [chooser] { chooser->setGraphicsEffect(nullptr); });
    group->start(QAbstractAnimation::DeleteWhenStopped);
    return group;
}

} // namespace

QSizeF EditorChooserLayer::chooserBoxSize(const QSizeF &area)
{
    // An area of 1000 by 600 gives 520 by 312; one of 1400 by 400 gives 728 by 208, held to 640 by
    // 220.
    return {std::clamp(0.52 * area.width(), 360.0, 640.0), std::clamp(0.52 * area.height(), 220.0, 360.0)};
}

EditorChooserLayer::EditorChooserLayer(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setObjectName(QStringLiteral("EditorChooserLayer"));
    hide();
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

void EditorChooserLayer::launch(EditorQuickImportKind kind)
{
    assertMainThread();
    // Asked before the old card is deleted: when one chooser replaces another, the focus may lie
    // in the old card, so the first record is kept.
    if (!m_chooser)
        m_keyboardBefore = window()->focusWidget();
    delete m_chooser;
    m_openKind = kind;
    const auto open = [this](const PaneNavigationEntry &entry) { emit entryChosen(entry); };
    switch (kind) {
    case EditorQuickImportKind::clipboard:
        m_chooser = new PaneClipboardChooserView(m_appState, PaneHostKind::editor, open, this);
        break;
    case EditorQuickImportKind::pdf:
        m_chooser = new PanePDFChooserView(m_appState, PaneHostKind::editor, open, this);
        break;
    case EditorQuickImportKind::file:
        m_chooser = new PaneFileChooserView(m_appState, PaneHostKind::editor, open, this);
        break;
    }
    connect(m_chooser, &PaneChooserCard::closeRequested, this, &EditorChooserLayer::dismiss);
    // Undoes what dismiss set, or the new card would get no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // Comes before the slide, which takes the card's current position as its place of rest.
    placeChooser();
    m_chooser->show();
    slide(m_chooser, true);
    FocusChain::moveWithin(m_chooser, true);
    emit openKindChanged();
}

void EditorChooserLayer::dismiss()
{
    assertMainThread();
    PaneChooserCard *leaving = m_chooser;
    if (!leaving)
        return;
    // Cleared first, so a second dismiss returns early and resizes no longer move the leaving
    // card.
    m_chooser = nullptr;
    m_openKind.reset();
    // Before the card greys, which would pass the keyboard on down the window.
    const QWidget *focus = window()->focusWidget();
    // Focus the user has already moved elsewhere in the window is left there.
    if ((!focus || leaving->isAncestorOf(focus)) && m_keyboardBefore && m_keyboardBefore->isVisible())
        m_keyboardBefore->setFocus(Qt::OtherFocusReason);
    // A late close request from the leaving card must not close a chooser opened meanwhile.
    disconnect(leaving, nullptr, this, nullptr);
    leaving->setEnabled(false);
    // Clicks reach what lies beneath while the chooser slides away.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    connect(slide(leaving, false), &QAbstractAnimation::finished, leaving, [this, leaving] {
        leaving->deleteLater();
        // A chooser launched during the slide still needs the layer.
        if (!m_chooser)
            hide();
    });
    emit openKindChanged();
}

void EditorChooserLayer::placeChooser()
{
    if (!m_chooser)
        return;
    const QSizeF box = chooserBoxSize(size());
    m_chooser->setGeometry(QRectF((width() - box.width()) / 2, topPadding, box.width(), box.height()).toRect());
}

bool EditorChooserLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeChooser();
    }
    return QWidget::eventFilter(watched, event);
}

bool EditorChooserLayer::focusNextPrevChild(bool next)
{
    return m_chooser ? FocusChain::moveWithin(m_chooser, next) : QWidget::focusNextPrevChild(next);
}

void EditorChooserLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    dismiss();
}
