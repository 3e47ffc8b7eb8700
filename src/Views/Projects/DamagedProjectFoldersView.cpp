/*
 * Turns the list of damaged project folders held by AppState into rows with an icon, a name, the
 * problem text and a button, inside a scroll area whose height follows its rows. The constructor
 * builds the frame once and calls rebuild(), and the damagedProjectFoldersChanged signal calls it
 * again later. rebuild() drops the old rows and makes new ones, so no row state outlives a change.
 * Height travels outward through size hints: the scroll area measures its rows, and
 * updateGeometry() makes the outer layout ask it again.
 */
#include "DamagedProjectFoldersView.h"

#include "Platform/FileRevealer.h"
#include "Platform/SystemSymbolIcons.h"
#include "State/Workspace/AppState.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// As tall as its rows, up to a dozen lines: a library full of damaged
// folders still leaves room for the tiles.
class RowsScrollArea final : public QScrollArea {
public:
    explicit RowsScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        // With a fixed vertical policy the height from sizeHint() is the exact height, not a wish
        // the layout may stretch.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        if (!widget())
            return {};
        // The problems wrap: their height is the one at the width given.
        const int width = viewport()->width();
        // Before the first layout the viewport may have no usable width, so the plain size hint
        // stands in for the wrapped height.
        const int rows = widget()->hasHeightForWidth() && width > 0 ? widget()->heightForWidth(width)
                                                                    : widget()->sizeHint().height();
        // With a font 16 pixels high the cap is 192: rows of 120 get 120, rows of 500 get 192 and
        // scroll.
        return {widget()->sizeHint().width(), std::min(rows, fontMetrics().height() * 12)};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // The hint depends on the width alone. Asking again after a mere height change, which the
        // hint itself can cause, would only repeat the layout.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }
};

} // namespace

DamagedProjectFoldersView::DamagedProjectFoldersView(AppState *appState, QWidget *parent)
    : QWidget(parent), m_appState(appState)
{
    setObjectName(QStringLiteral("DamagedProjectFolders"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 0);
    layout->setSpacing(6);
    auto *heading = new QLabel(tr("Damaged Project Folders"), this);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *scroll = new RowsScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, so a long problem wraps. With the horizontal bar off,
    // a wider list would be cut at the edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    connect(appState, &AppState::damagedProjectFoldersChanged, this, &DamagedProjectFoldersView::rebuild);
    rebuild();
}

void DamagedProjectFoldersView::rebuild()
{
    // takeAt() gives up the layout item but leaves its widget alive under the list, so both are
    // deleted. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The pointer turns null once the AppState is destroyed; the list is then empty and the view
    // hides.
    const QList<DamagedProjectFolder> folders = m_appState ? m_appState->damagedProjectFolders() : QList<DamagedProjectFolder>();
    const int iconSize = fontMetrics().height();
    for (const DamagedProjectFolder &folder : folders) {
        auto *row = new QWidget(m_rows->parentWidget());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(SystemSymbolIcons::icon(QStringLiteral("exclamationmark.triangle")).pixmap(iconSize, iconSize));
        layout->addWidget(icon, 0, Qt::AlignTop);
        const QString name = QFileInfo(folder.rootURL).fileName();
        // The folder's name and the problem come from disk: shown as plain text.
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        auto *title = new QLabel(name, row);
        title->setTextFormat(Qt::PlainText);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        column->addWidget(title);
        auto *problem = new QLabel(folder.problem, row);
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        problem->setAccessibleName(tr("Damaged project folder %1").arg(name));
        problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(problem);
        layout->addLayout(column, 1);
        auto *reveal = new QPushButton(tr("Show in File Manager"), row);
        reveal->setAccessibleName(tr("Show %1 in File Manager").arg(name));
        // The path is captured by value because the button outlives the local folder list.
        connect(reveal, &QPushButton::clicked, this, [path = folder.rootURL] { FileRevealer::reveal(path); });
        layout->addWidget(reveal, 0, Qt::AlignTop);
        m_rows->addWidget(row);
        // Shown now, so the height asked of the rows below counts it.
        row->show();
    }
    // Takes any spare height, so the rows stay together at the top. The loop above removed the
    // last one.
    m_rows->addStretch(1);
    // New rows need not change the width, so resizeEvent() cannot be relied on to report the new
    // height.
    m_scroll->updateGeometry();
    setVisible(!folders.isEmpty());
}
