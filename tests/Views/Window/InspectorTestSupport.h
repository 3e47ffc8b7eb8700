#pragma once

// The inspector over a project opened in a fresh AppState, with what its
// cards show read back as text.

#include "State/AppStateOperationsFixture.h"

#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/Inspector/InspectorView.h"

#include <QLabel>
#include <QSignalSpy>

namespace InspectorTest {

struct Fixture {
    std::unique_ptr<AppStateTest::OpenedProject> opened;
    std::unique_ptr<InspectorView> view;

    Fixture(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes)
    {
        opened = AppStateTest::openProjectWith(folders, notes, QStringLiteral("Inspector"));
        state().selectNote(std::nullopt);
        state().selectFolder(std::nullopt);
        view = std::make_unique<InspectorView>(&state());
        view->resize(340, 1400);
        view->show();
    }

    AppState &state() { return *opened->state; }
    QUuid projectID() { return state().currentProject()->id; }

    // Returns once the note's version history is read.
    void showDocumentOf(const QUuid &noteID)
    {
        QSignalSpy loaded(view.get(), &InspectorView::versionSnapshotsLoaded);
        state().selectNote(noteID);
        view->setPrimaryTab(InspectorPrimaryTab::document);
        QVERIFY(!loaded.isEmpty() || loaded.wait());
    }
};

// The card's metadata rows as "Label=Value", in order.
inline QStringList metadataRows(const QWidget *card)
{
    QStringList rows;
    for (const QWidget *row : card->findChildren<QWidget *>(QStringLiteral("metadataRow"))) {
        if (!row->isVisibleTo(card->parentWidget()))
            continue;
        rows.append(row->findChild<QLabel *>(QStringLiteral("metadataLabel"))->text() + QLatin1Char('=')
                    + row->findChild<QLabel *>(QStringLiteral("metadataValue"))->text());
    }
    return rows;
}

// Visible cards of the inspector, by title, in order.
inline QStringList visibleCardTitles(const InspectorView &view)
{
    QStringList titles;
    for (const InspectorSectionCard *card : view.findChildren<InspectorSectionCard *>()) {
        if (card->isVisibleTo(&view))
            titles.append(card->title());
    }
    return titles;
}

} // namespace InspectorTest
