/*
 * Shows a PDF's annotations as a filterable list. Summaries come from the sidecar when it holds
 * some, otherwise from a reading of the PDF that runs apart from the update and renders the list
 * again when it finishes. A key describing the note and its file ties a reading to what it was
 * made for, so unchanged data is kept and a late result for another note is dropped. The filter
 * choices live in the view's state: the pickers write them there, and each rendering reads them
 * back to build the listing, the pickers and the rows.
 */
#include "InspectorPDFAnnotationsSection.h"

#include "InspectorPDFNavigation.h"
#include "InspectorRowList.h"
#include "InspectorView.h"

#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"
#include "Utilities/Process/DetachedWork.h"

#include "Platform/JsonCodec.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

InspectorPDFAnnotationsSection::InspectorPDFAnnotationsSection(InspectorView *view, QWidget *parent)
    : InspectorSectionCard(QStringLiteral("PDF Annotations"), parent), m_view(view)
{
    setObjectName(QStringLiteral("InspectorPDFAnnotationsSection"));
    m_empty = InspectorCards::label(
        tr("No saved annotations yet. Add and save PDF markup in the main editor or a Doduz Arazuz."),
        SemanticFont::Role::caption, InspectorCards::Tone::secondary);
    m_empty->setWordWrap(true);
    addBlock(m_empty);

    m_pickers = new QWidget(this);
    auto *grid = new QGridLayout(m_pickers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const auto picker = [this](const QString &name) {
        auto *box = new QComboBox(m_pickers);
        box->setAccessibleName(name);
        box->setToolTip(name);
        box->setFont(SemanticFont::font(SemanticFont::Role::caption));
        // The tiny minimum width and the size policy let the three boxes shrink and share the row
        // equally, however long their entries are.
        box->setMinimumWidth(10);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return box;
    };
    m_type = picker(tr("Type"));
    m_color = picker(tr("Color"));
    m_page = picker(tr("Page"));
    // Items are added in the order of the filter list, so a box index is also an index into that
    // list; the handler below and renderPickers rely on this.
    for (PDFAnnotationInspectorFilter filter : InspectorTabs::allAnnotationFilters)
        m_type->addItem(InspectorTabs::rawValue(filter), InspectorTabs::rawValue(filter));
    grid->addWidget(m_type, 0, 0);
    grid->addWidget(m_color, 0, 1);
    grid->addWidget(m_page, 0, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    addBlock(m_pickers);

    m_rows = new InspectorRowListView(tr("PDF Annotations"), this);
    addBlock(m_rows);
    m_noMatch = InspectorCards::label(tr("No annotations match these filters."), SemanticFont::Role::caption,
                                      InspectorCards::Tone::secondary);
    addBlock(m_noMatch);

    // QComboBox emits activated only for a choice made by the user, so setting the index in
    // renderPickers does not come back here and render again.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_view->state().pdfAnnotationFilter = InspectorTabs::allAnnotationFilters.value(index);
        renderList();
    });
    connect(m_color, &QComboBox::activated, this, [this](int index) {
        // The filter is taken from the item's data, not its text, which is translated for the
        // first entry.
        m_view->state().pdfAnnotationColorFilter = m_color->itemData(index).toString();
        renderList();
    });
    connect(m_page, &QComboBox::activated, this, [this](int index) {
        m_view->state().pdfAnnotationPageFilter = m_page->itemData(index).toString();
        renderList();
    });
    connect(m_rows, &InspectorRowListView::rowActivated, this, &InspectorPDFAnnotationsSection::openAnnotation);
    connect(m_rows, &InspectorRowListView::rowContextMenuRequested, this, &InspectorPDFAnnotationsSection::showContextMenu);
}

void InspectorPDFAnnotationsSection::update(const NoteRecord &pdfNote, const PDFLinkedNotes::Index &links)
{
    m_note = pdfNote;
    // Id and title are copied out of the index, so no pointer to a note is kept after this call.
    m_linked.clear();
    for (auto it = links.firstByAnnotation.cbegin(); it != links.firstByAnnotation.cend(); ++it)
        m_linked.insert(it.key(), {it.value()->id, it.value()->titleForList()});
    // The list is rendered at once with whatever is available. If a reading had to be started, it
    // renders again on arrival.
    readSummaries();
    renderList();
}

QString InspectorPDFAnnotationsSection::pdfKey(const NoteRecord &note, const std::optional<QString> &root)
{
    // The parts are joined by line breaks: note id, asset id or nothing, and payload size, with -1
    // for no payload. When a file resolves, its size and modification time follow, so saving the
    // PDF anew gives a different key and causes a fresh reading.
    QString key = JsonCodec::uuidString(note.id) + QLatin1Char('\n') + note.embeddedFileAssetID.value_or(QString())
        + QLatin1Char('\n') + QString::number(note.embeddedFilePayload ? note.embeddedFilePayload->size() : -1);
    if (const std::optional<QString> file = PDFAssetStore::resolvedPDFURL(note, root)) {
        const QFileInfo info(*file);
        key += QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
            + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return key;
}

void InspectorPDFAnnotationsSection::readSummaries()
{
    // A reading still waiting was for a note shown before: this one supersedes it.
    m_wanted.reset();
    const std::optional<QString> root = m_view->appState()->currentProjectRootURL();
    // The sidecar is a small file, read here; the PDF's own list is not.
    if (root && m_note->embeddedFileAssetID) {
        std::optional<PDFDocumentSidecar> sidecar = PDFAssetStore::loadSidecar(*m_note->embeddedFileAssetID, *root);
        if (sidecar && !sidecar->annotations.isEmpty()) {
            m_summaries = std::move(sidecar->annotations);
            // These summaries did not come from the PDF, so no key may vouch for them: otherwise,
            // once the sidecar is gone, a matching key would keep them in place of a reading.
            m_summariesKey.clear();
            return;
        }
    }
    const QString key = pdfKey(*m_note, root);
    // The summaries held were read for this very state of the note and file, even if the result
    // was an empty list.
    if (key == m_summariesKey)
        return;
    // What is held belongs to another note or an older file, so it goes before the new reading
    // ends and is not shown under the wrong note.
    m_summaries.clear();
    m_summariesKey.clear();
    // The reading under way is already the right one, as when the user leaves a note and returns;
    // its result will be accepted, so nothing is queued.
    if (key == m_readingKey)
        return;
    m_wanted = Reading{*m_note, root, key};
    readNext();
}

void InspectorPDFAnnotationsSection::readNext()
{
    // One reading at a time: a long PDF takes seconds, and only the latest note asked for matters.
    if (!m_readingKey.isEmpty() || !m_wanted)
        return;
    // Taking the request empties the slot. With A being read, asking for B and then C leaves only
    // C waiting; when A ends, its result is dropped and C is read.
    const Reading reading = *std::exchange(m_wanted, std::nullopt);
    const PdfEngine *engine = PdfModule::engine();
    if (!engine)
        return;
    // A non-empty key marks a reading as under way, and must be set before the work starts so that
    // a second call returns early.
    m_readingKey = reading.key;
    // The work gets its own copy of the request and does not capture the section, whose fields may
    // change meanwhile; only the completion handler uses them.
    DetachedWork::run(
        this, [engine, reading] { return engine->documentAnnotationSummaries(reading.note, reading.root); },
        [this, key = reading.key](QList<PDFAnnotationSummary> summaries) {
            // Cleared before readNext below, which would otherwise see a reading still under way
            // and start nothing.
            m_readingKey.clear();
            // The key is computed afresh, so a result is dropped if another note is shown or the
            // file changed during the reading.
            if (m_note && key == pdfKey(*m_note, m_view->appState()->currentProjectRootURL())) {
                m_summaries = std::move(summaries);
                m_summariesKey = key;
                renderList();
            }
            // Called for dropped results too, or a waiting request would stay unread.
            readNext();
        },
        BackgroundPriority::Wait::user);
}

void InspectorPDFAnnotationsSection::renderList()
{
    const InspectorViewState &state = m_view->state();
    m_listing = PDFAnnotationInspectorList::listing(m_summaries, state.pdfAnnotationFilter, state.pdfAnnotationColorFilter,
                                                    state.pdfAnnotationPageFilter);
    // Three states follow: no annotations shows the hint alone, annotations without a match show
    // the pickers and the no-match line, and otherwise the pickers and rows show.
    const bool any = !m_listing.all.isEmpty();
    m_empty->setVisible(!any);
    m_pickers->setVisible(any);
    m_rows->setVisible(any && !m_listing.filtered.isEmpty());
    m_noMatch->setVisible(any && m_listing.filtered.isEmpty());
    const QString showing =
        any ? tr("%1 of %2").arg(m_listing.filtered.size()).arg(m_listing.all.size()) : QString();
    // Only a changed count replaces the row: a new row is laid out again.
    if (!any || showing != m_showingText) {
        delete m_showingRow;
        m_showingRow = nullptr;
        m_showingText.clear();
    }
    if (!any) {
        m_rows->setRows({});
        return;
    }
    renderPickers();
    if (!m_showingRow) {
        m_showingRow = InspectorCards::metadataRow(QStringLiteral("Showing"), showing);
        m_showingText = showing;
        insertBlock(blocks()->indexOf(m_pickers) + 1, m_showingRow);
    }

    QList<InspectorListRow> rows;
    rows.reserve(m_listing.filtered.size());
    for (const PDFAnnotationSummary &annotation : std::as_const(m_listing.filtered)) {
        InspectorListRow row;
        // By position: ids of annotations from other applications may repeat or be empty.
        row.id = QString::number(rows.size());
        row.showsDot = true;
        row.dotColor = PDFAnnotationInspectorList::colorFromHex(annotation.colorHex);
        // 64-bit, so a page index near the top of the range still reads right.
        row.title = PDFAnnotationInspectorList::displayName(annotation) + QStringLiteral(" - page ")
            + QString::number(annotation.pageIndex + 1);
        if (annotation.contents)
            row.detail = annotation.contents->trimmed();
        row.detailLines = 2;
        // The link is found by the annotation's own id, unlike the row, which is known by its
        // position.
        const auto linked = m_linked.constFind(annotation.id);
        if (linked != m_linked.cend())
            row.linkTitle = linked->second;
        rows.append(std::move(row));
    }
    m_rows->setRows(std::move(rows));
}

void InspectorPDFAnnotationsSection::renderPickers()
{
    const InspectorViewState &state = m_view->state();
    // Filter and index match by the order in which the constructor added the items.
    m_type->setCurrentIndex(int(InspectorTabs::allAnnotationFilters.indexOf(state.pdfAnnotationFilter)));

    QStringList colors{QStringLiteral("All")};
    colors += m_listing.colorOptions;
    QStringList current;
    // The data of the present items is compared with the wanted values, so the box is refilled
    // only when the options differ. The first value, "All", matches the entry that is always added
    // first.
    for (int i = 0; i < m_color->count(); ++i)
        current.append(m_color->itemData(i).toString());
    if (current != colors) {
        m_color->clear();
        m_color->addItem(tr("All Colors"), QStringLiteral("All"));
        for (const QString &color : std::as_const(m_listing.colorOptions))
            m_color->addItem(color, color);
    }
    // A stored choice that is not on offer shows no entry.
    m_color->setCurrentIndex(m_color->findData(state.pdfAnnotationColorFilter));

    QStringList pages{QStringLiteral("All")};
    for (qint64 page : std::as_const(m_listing.pageOptions))
        pages.append(QString::number(page));
    current.clear();
    for (int i = 0; i < m_page->count(); ++i)
        current.append(m_page->itemData(i).toString());
    if (current != pages) {
        m_page->clear();
        m_page->addItem(tr("All Pages"), QStringLiteral("All"));
        // The label counts from 1 and the data from 0: page index 4 reads "Page 5" and stores "4",
        // the form the page filter keeps.
        for (qint64 page : std::as_const(m_listing.pageOptions))
            m_page->addItem(tr("Page %1").arg(page + 1), QString::number(page));
    }
    // Without a selected page in the listing, index 0 picks the "All Pages" entry.
    m_page->setCurrentIndex(m_listing.selectedPage ? m_page->findData(QString::number(*m_listing.selectedPage)) : 0);
}

// Turns a row id back into its annotation: "2" is the third entry of the filtered list as last
// rendered. Text that is no number, or a position outside the list, gives nothing, and the callers
// then do nothing.
std::optional<PDFAnnotationSummary> InspectorPDFAnnotationsSection::summary(const QString &rowID) const
{
    bool ok = false;
    const int row = rowID.toInt(&ok);
    if (!ok || row < 0 || row >= m_listing.filtered.size())
        return std::nullopt;
    return m_listing.filtered.at(row);
}

void InspectorPDFAnnotationsSection::openAnnotation(const QString &rowID)
{
    if (const std::optional<PDFAnnotationSummary> annotation = summary(rowID); annotation && m_note)
        InspectorPDFNavigation::openPDFAnnotation(m_view->appState(), *m_note, *annotation);
}

void InspectorPDFAnnotationsSection::showContextMenu(const QString &rowID, const QPoint &globalPos)
{
    const std::optional<PDFAnnotationSummary> annotation = summary(rowID);
    if (!annotation)
        return;
    QMenu menu(this);
    menu.addAction(tr("Open Annotation"), this, [this, rowID] { openAnnotation(rowID); });
    // The extra entry appears only when a linked note is known for this annotation; its id is
    // copied, so the action does not depend on the table staying as it is.
    const auto linked = m_linked.constFind(annotation->id);
    if (linked != m_linked.cend()) {
        const QUuid noteID = linked->first;
        menu.addAction(tr("Open Linked Note"), this, [this, noteID] { m_view->appState()->selectNote(noteID); });
    }
    menu.exec(globalPos);
}
