/*
 * Lays a dimmed layer with three tabs and one chooser card over its parent. Picking a tab, or
 * calling showChooser() directly, replaces the card with a new one, so nothing typed or selected
 * in the old card carries over. The cards report back through a callback that opens a chosen note
 * and closes the sheet. close() is the common way out: it hides the sheet, emits closed() and
 * schedules deletion.
 */
#include "EditorImportSheet.h"

#include "PaneClipboardChooserView.h"
#include "PaneFileChooserView.h"
#include "PanePDFChooserView.h"

#include "State/AppState.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int sheetWidth = 380;
constexpr int sheetHeight = 360;
constexpr int tabsHeight = 30;

} // namespace

EditorImportSheet::EditorImportSheet(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Import into the editor"));
    m_tabs = new QWidget(this);
    auto *row = new QHBoxLayout(m_tabs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_tabGroup = new QButtonGroup(this);
    const QList<std::pair<Chooser, QString>> tabs = {{Chooser::file, tr("Open File")},
                                                      {Chooser::pdf, tr("Open PDF")},
                                                      {Chooser::clipboard, tr("Clipboard")}};
    for (const auto &tab : tabs) {
        auto *button = new QPushButton(tab.second, m_tabs);
        button->setCheckable(true);
        button->setAccessibleName(tab.second);
        m_tabGroup->addButton(button, int(tab.first));
        row->addWidget(button);
    }
    // idClicked comes from user clicks, not from setChecked(), so the checking done in
    // showChooser() does not call it again.
    connect(m_tabGroup, &QButtonGroup::idClicked, this, [this](int id) { showChooser(Chooser(id)); });
    showChooser(Chooser::file);
}

EditorImportSheet::Chooser EditorImportSheet::chooser(const QString &kind)
{
    if (kind == QLatin1String("pdf"))
        return Chooser::pdf;
    if (kind == QLatin1String("clipboard"))
        return Chooser::clipboard;
    return Chooser::file;
}

void EditorImportSheet::showChooser(Chooser chooser)
{
    // m_current already holds file before a card exists, so without the m_chooser test the
    // constructor's first call would return with no card made.
    if (m_chooser && chooser == m_current)
        return;
    m_current = chooser;
    m_tabGroup->button(int(chooser))->setChecked(true);
    // The pointer dangles until the switch below assigns it, so every Chooser value needs a case
    // there.
    delete m_chooser;
    const auto open = [this](const PaneNavigationEntry &entry) {
        // An entry that is not a file opens nothing here, but the sheet still closes.
        if (m_appState && entry.isFile())
            m_appState->openNote(entry.note().id);
        close();
    };
    switch (chooser) {
    case Chooser::file:
        m_chooser = new PaneFileChooserView(m_appState, PaneHostKind::editor, open, this);
        break;
    case Chooser::pdf:
        m_chooser = new PanePDFChooserView(m_appState, PaneHostKind::editor, open, this);
        break;
    case Chooser::clipboard:
        m_chooser = new PaneClipboardChooserView(m_appState, PaneHostKind::editor, open, this);
        break;
    }
    connect(m_chooser, &PaneChooserCard::closeRequested, this, &EditorImportSheet::close);
    place();
    m_chooser->show();
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer would skip
// closed() and the deletion. Deletion is deferred because the call can come from a callback or
// signal of the card, a child that must outlive its own handler.
void EditorImportSheet::close()
{
    hide();
    emit closed();
    deleteLater();
}

void EditorImportSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void EditorImportSheet::paintEvent(QPaintEvent *)
{
    // A light dim sets the sheet apart from the editor under it.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 28));
}

void EditorImportSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Centres the tabs and card, with the card 6 pixels below the tabs. In a sheet 300 by 300 the
// width is min(380, 280) = 280 at left 10, and the card's height is min(360, 230) = 230. The inner
// max keeps a tiny sheet from giving negative sizes.
void EditorImportSheet::place()
{
    const int width = std::min(sheetWidth, std::max(0, this->width() - 20));
    const int height = std::min(sheetHeight, std::max(0, this->height() - tabsHeight - 40));
    const int left = (this->width() - width) / 2;
    const int top = 20;
    m_tabs->setGeometry(left, top, width, tabsHeight);
    if (m_chooser)
        m_chooser->setGeometry(left, top + tabsHeight + 6, width, height);
}
