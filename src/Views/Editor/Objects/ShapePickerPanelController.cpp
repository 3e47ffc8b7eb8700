/*
 * Runs a single floating tool window that is built on first use and then reused, while its picker
 * content is replaced at each presentation. A pick comes back through the picker's callback to
 * insert, which posts it as a notification along with the note id that present stored. The event
 * filter clears that id when the window closes, so present has to run again to aim the next picks.
 */
#include "ShapePickerPanelController.h"

#include "ShapePickerPanelView.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

ShapePickerPanelController &ShapePickerPanelController::shared()
{
    static ShapePickerPanelController *controller = new ShapePickerPanelController;
    return *controller;
}

void ShapePickerPanelController::present(const std::optional<QUuid> &noteID)
{
    assertMainThread();
    m_targetNoteID = noteID;
    // The guarded pointer turns null if the window is ever destroyed, in which case the next call
    // builds another.
    if (!m_panel) {
        m_panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                           | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        m_panel->setObjectName(QStringLiteral("Quillstead.ShapePicker"));
        m_panel->setWindowTitle(QObject::tr("Insert Shape"));
        m_panel->setAccessibleName(QObject::tr("Insert Shape"));
        m_panel->setFixedSize(700, 520);
        auto *layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel->installEventFilter(this);
    }
    // A fresh picker each time: no category, no search text.
    QPointer<ShapePickerPanelController> self(this);
    auto *view = new ShapePickerPanelView(
        [self](QuillNoteShapeType type) {
            if (self)
                self->insert(type);
        },
        [self] {
            if (self && self->m_panel)
                self->m_panel->close();
        },
        m_panel);
    // Deletion waits for the event loop, so a handler of the old view that is still running can
    // finish.
    if (m_view)
        m_view->deleteLater();
    m_view = view;
    m_panel->layout()->addWidget(view);
    // With 1920 x 1040 available from (0, 0), the centres are (959, 519) and (349, 259), so the
    // window moves to (610, 260).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_panel->move(screen->availableGeometry().center() - m_panel->rect().center());
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void ShapePickerPanelController::insert(QuillNoteShapeType type)
{
    QVariantMap userInfo{{AppCommandEvents::UserInfoKey::shapeType, QuillNoteShapeTypes::rawValue(type)}};
    // Without a target the key is left out altogether, not sent as a null id.
    if (m_targetNoteID)
        userInfo.insert(AppCommandEvents::UserInfoKey::targetNoteID, QVariant::fromValue(*m_targetNoteID));
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertShape, nullptr, userInfo);
}

// Closing hides the panel for the next presentation and forgets the target.
bool ShapePickerPanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Close)
        m_targetNoteID.reset();
    return QObject::eventFilter(watched, event);
}
