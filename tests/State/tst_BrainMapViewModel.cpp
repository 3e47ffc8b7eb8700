/*
 * Checks how BrainMapViewModel turns tagged notes into nodes and edges, what it keeps over a
 * rebuild, how it loads and stores its settings, and how it answers zoom, pin, highlight and move
 * calls. Short strings become notes through notesFrom, rebuild makes the graph from them, and the
 * cases compare the result with counts and ids worked out by hand. Settings pass through the one
 * shared UserDefaults store, which is emptied before each case. The view model takes its settings
 * from that store when it is constructed, so a case has to store its values first and create the
 * view model afterwards.
 */
#include "support/TestEnvironment.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Platform/UserDefaults.h"
#include "State/BrainMap/BrainMapLayoutState.h"
#include "State/BrainMap/BrainMapViewModel.h"

#include <cmath>

namespace {

// Gives the k-th note the same id on every call, so two lists made separately describe the same
// notes at the same indexes. The k + 1 in the first field keeps the ids apart and in the order of
// k: k = 0 starts with 00000001, k = 7 with 00000008.
QUuid noteUuid(int k)
{
    return QUuid(static_cast<uint>(k + 1), 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);
}

NoteRecord note(int k, const QStringList &tags, QUuid folder = QUuid(0xF0, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1))
{
    NoteRecord record;
    record.id = noteUuid(k);
    record.folderID = folder;
    record.title = QStringLiteral("Note %1").arg(k);
    record.tags = tags;
    return record;
}

// One note per entry: its comma-separated tags; "T:" files it in the Trash.
QList<NoteRecord> notesFrom(const QStringList &entries)
{
    QList<NoteRecord> notes;
    // The index becomes the note's id, so an entry's place in the list decides which note it is.
    // Leaving out the last entry removes that note; inserting one in front would renumber those
    // that follow.
    for (int k = 0; k < entries.size(); ++k) {
        QString entry = entries[k];
        const bool trashed = entry.startsWith(QStringLiteral("T:"));
        if (trashed)
            entry.remove(0, 2);
        // Splitting an empty string would give one empty tag and not an empty list, so the
        // untagged note is handled apart. "T:a,b" has lost its first two characters by now and
        // gives a and b.
        const QStringList tags = entry.isEmpty() ? QStringList() : entry.split(QLatin1Char(','));
        notes.append(trashed ? note(k, tags, FolderRecord::trashFolderID) : note(k, tags));
    }
    return notes;
}

QColor grey(const QString &)
{
    return QColor(Qt::gray);
}

// Both kinds of edge are in one list, so a total alone could hide a missing edge of one kind
// behind an extra one of the other.
int countEdges(const BrainMapViewModel &vm, BrainMapEdge::EdgeType type)
{
    return static_cast<int>(std::count_if(vm.edges().begin(), vm.edges().end(),
                                          [type](const BrainMapEdge &edge) { return edge.edgeType == type; }));
}

// Reads the settings back as one map whose keys are the stored names without their prefix, so a
// single loop in loadsSettings can compare them. The two enumerations appear as raw text, the form
// in which they are stored. A setting missing from both this map and initialSettings is not
// checked at all.
QVariantMap settingsDump(const BrainMapViewModel &vm)
{
    return {
        {QStringLiteral("showSameNoteEdges"), vm.showSameNoteEdges()},
        {QStringLiteral("showSameTagEdges"), vm.showSameTagEdges()},
        {QStringLiteral("nodeRadius"), vm.nodeRadius()},
        {QStringLiteral("showNodeLabels"), vm.showNodeLabels()},
        {QStringLiteral("labelVisibility"), BrainMapLabelVisibilities::rawValue(vm.labelVisibility())},
        {QStringLiteral("labelFontSize"), vm.labelFontSize()},
        {QStringLiteral("nodeOpacity"), vm.nodeOpacity()},
        {QStringLiteral("sameNoteEdgeOpacity"), vm.sameNoteEdgeOpacity()},
        {QStringLiteral("sameTagEdgeOpacity"), vm.sameTagEdgeOpacity()},
        {QStringLiteral("labelMode"), vm.labelMode()},
        {QStringLiteral("layoutSpeed"), BrainMapLayoutSpeeds::rawValue(vm.layoutSpeed())},
        {QStringLiteral("grayscaleMode"), vm.grayscaleMode()},
        {QStringLiteral("repulsion"), vm.repulsion()},
        {QStringLiteral("springLength"), vm.springLength()},
        {QStringLiteral("sameNoteSpringStrength"), vm.sameNoteSpringStrength()},
        {QStringLiteral("sameTagSpringStrength"), vm.sameTagSpringStrength()},
        {QStringLiteral("gravity"), vm.gravity()},
        {QStringLiteral("damping"), vm.damping()},
    };
}

// What a view model holds when the store is empty. loadsSettings lays each row's expected changes
// over this map, so a row also proves that the settings it does not name kept these values. The
// layout speed is fast here, unlike the static one that init stores.
QVariantMap initialSettings()
{
    return {
        {QStringLiteral("showSameNoteEdges"), true},
        {QStringLiteral("showSameTagEdges"), true},
        {QStringLiteral("nodeRadius"), 4.0},
        {QStringLiteral("showNodeLabels"), true},
        {QStringLiteral("labelVisibility"), QStringLiteral("focused")},
        {QStringLiteral("labelFontSize"), 9.0},
        {QStringLiteral("nodeOpacity"), 1.0},
        {QStringLiteral("sameNoteEdgeOpacity"), 0.3},
        {QStringLiteral("sameTagEdgeOpacity"), 0.55},
        {QStringLiteral("labelMode"), 0},
        {QStringLiteral("layoutSpeed"), QStringLiteral("fast")},
        {QStringLiteral("grayscaleMode"), false},
        {QStringLiteral("repulsion"), 3500.0},
        {QStringLiteral("springLength"), 160.0},
        {QStringLiteral("sameNoteSpringStrength"), 0.012},
        {QStringLiteral("sameTagSpringStrength"), 0.035},
        {QStringLiteral("gravity"), 0.01},
        {QStringLiteral("damping"), 0.87},
    };
}

QString key(const QString &name)
{
    return QStringLiteral("settings.brainMap.") + name;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot named like it, which Qt Test then
// runs once per row, with init before each.
class BrainMapViewModelTest final : public QObject {
    Q_OBJECT
private slots:
    // Keeps what one view model saved from reaching the next. Cases about the initial settings
    // call resetDefaults once more, which also drops the static speed set here.
    void init()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        // Most cases look at the graph as built, before any layout moves it.
        defaults.setString(BrainMapViewModel::layoutSpeedKey, QStringLiteral("static"));
    }

    // A node stands for one tag on one note outside the Trash. The nodes of a note are joined
    // pairwise by same-note edges, and nodes with an equal tag on different notes by same-tag
    // edges.
    void rebuildMakesNodesAndEdges_data()
    {
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("sameNote");
        QTest::addColumn<int>("sameTag");
        QTest::newRow("no notes") << QStringList() << 0 << 0 << 0;
        QTest::newRow("untagged, and tagged in the Trash") << QStringList{"", "T:a,b"} << 0 << 0 << 0;
        QTest::newRow("one tag") << QStringList{"a"} << 1 << 0 << 0;
        QTest::newRow("three tags") << QStringList{"a,b,c"} << 3 << 3 << 0;
        // Twelve nodes of one tag are still all joined: 12 * 11 / 2 = 66.
        QTest::newRow("tag on 12 notes: every pair") << QStringList(12, "x") << 12 << 0 << 66;
        // With 13, each node is joined only to the next four, and the last four have fewer left to
        // reach: 13 * 4 - (4 + 3 + 2 + 1) = 42. All pairs would be 78.
        QTest::newRow("tag on 13 notes: band of four") << QStringList(13, "x") << 13 << 0 << 42;
        // The band grows in step with the notes, 100 * 4 - 10 = 390, where all pairs would need
        // 4950 edges.
        QTest::newRow("tag on 100 notes") << QStringList(100, "x") << 100 << 0 << 390;
        QTest::newRow("case makes separate tags") << QStringList{"Work", "work"} << 2 << 0 << 0;
        // The repeated a adds no node. The first note has a and b, the second a, which makes one
        // edge inside the first note and one between the two a nodes.
        QTest::newRow("a tag repeated in one note counts once") << QStringList{"a,a,b", "a"} << 3 << 1 << 1;
        // The nodes are a, b, then b, c, then c. Each note with two tags gives one same-note edge,
        // and b and c each join two notes. The b in the Trash gives nothing.
        QTest::newRow("mixed") << QStringList{"a,b", "b,c", "T:b", "c"} << 5 << 2 << 2;
    }

    void rebuildMakesNodesAndEdges()
    {
        QFETCH(QStringList, notes);
        QFETCH(int, nodes);
        QFETCH(int, sameNote);
        QFETCH(int, sameTag);
        BrainMapViewModel vm;
        vm.rebuild(notesFrom(notes), grey);
        QCOMPARE(vm.nodes().size(), nodes);
        QCOMPARE(countEdges(vm, BrainMapEdge::EdgeType::sameNote), sameNote);
        QCOMPARE(countEdges(vm, BrainMapEdge::EdgeType::sameTag), sameTag);
        // Render edges refer to nodes by index where edges use ids, so an edge whose ends could
        // not be found in the node list would show up as a difference here.
        QCOMPARE(vm.renderEdges().size(), vm.edges().size());
        QCOMPARE(BrainMapViewModel::nodeIDs(notesFrom(notes)).size(), nodes);
        // Together with the counts above, equal sets prove that no two nodes share an id: a
        // duplicate would leave this set smaller than nodes().
        QSet<QString> ids;
        for (const BrainMapNode &node : vm.nodes())
            ids.insert(node.id);
        QCOMPARE(ids, BrainMapViewModel::nodeIDs(notesFrom(notes)));
        for (const BrainMapRenderEdge &edge : vm.renderEdges()) {
            QVERIFY(edge.sourceIndex >= 0 && edge.sourceIndex < vm.nodes().size());
            QVERIFY(edge.targetIndex >= 0 && edge.targetIndex < vm.nodes().size());
        }
    }

    void hasNodesForTheSamePairsOnly_data()
    {
        QTest::addColumn<QStringList>("built");
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<bool>("same");
        // Gives three pairs of note and tag: a and b on note 0, and b on note 3. The untagged note
        // and the one in the Trash give none, so a change to them matters only if it makes a pair.
        const QStringList base{"a,b", "", "T:c", "b"};
        QTest::newRow("unchanged") << base << base << true;
        QTest::newRow("tags listed again, repeated") << base << QStringList{"a,b,a", "", "T:c", "b"} << true;
        QTest::newRow("a tag added") << base << QStringList{"a,b,c", "", "T:c", "b"} << false;
        QTest::newRow("a tag removed") << base << QStringList{"a", "", "T:c", "b"} << false;
        QTest::newRow("a tag renamed by case") << base << QStringList{"a,B", "", "T:c", "b"} << false;
        QTest::newRow("an untagged note tagged") << base << QStringList{"a,b", "x", "T:c", "b"} << false;
        // Tags in the Trash make no nodes, so the graph still fits after they change.
        QTest::newRow("a Trash note retagged") << base << QStringList{"a,b", "", "T:c,d", "b"} << true;
        // The tags stay the same, but the move to the Trash takes away the pair of note 3 and b.
        QTest::newRow("a tagged note trashed") << base << QStringList{"a,b", "", "T:c", "T:b"} << false;
        QTest::newRow("a tagged note gone") << base << QStringList{"a,b", "", "T:c"} << false;
        QTest::newRow("no notes, none before") << QStringList() << QStringList() << true;
    }

    void hasNodesForTheSamePairsOnly()
    {
        QFETCH(QStringList, built);
        QFETCH(QStringList, published);
        QFETCH(bool, same);
        BrainMapViewModel vm;
        vm.rebuild(notesFrom(built), grey);
        QCOMPARE(vm.hasNodesFor(notesFrom(published)), same);
        // The same answer as comparing every id.
        QSet<QString> ids;
        for (const BrainMapNode &node : vm.nodes())
            ids.insert(node.id);
        QCOMPARE(ids == BrainMapViewModel::nodeIDs(notesFrom(published)), same);
    }

    // Two notes may carry one id, and their tags then count together. After the change there are
    // as many notes and tags as before, but no node for c, so comparing numbers alone would
    // wrongly say the graph fits.
    void hasNodesForNotesSharingAnID()
    {
        QList<NoteRecord> notes = notesFrom({"a", "b"});
        notes[1].id = notes[0].id;
        BrainMapViewModel vm;
        vm.rebuild(notes, grey);
        QVERIFY(vm.hasNodesFor(notes));
        notes[1].tags = QStringList{"c"};
        QVERIFY(!vm.hasNodesFor(notes));
    }

    // Fixes the form of the ids and the order of the lists. A node id is the note's id in upper
    // case without braces, a colon and the tag; same-note edges join two node ids with "--",
    // same-tag edges with "==".
    void rebuildNamesNodesAndEdgesInOrder()
    {
        BrainMapViewModel vm;
        QList<NoteRecord> notes = notesFrom({"a,b,c"});
        notes[0].tags = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // Only b is red, so the second node's colour shows that the function was asked about that
        // node's own tag.
        vm.rebuild(notes, [](const QString &tag) { return tag == QLatin1String("b") ? QColor(Qt::red) : QColor(Qt::blue); });
        const QString prefix = notes[0].id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':');
        QVERIFY(prefix.at(0).isDigit() || prefix.at(0).isUpper());
        QCOMPARE(vm.nodes()[0].id, prefix + "a");
        QCOMPARE(vm.nodes()[1].color, QColor(Qt::red));
        QCOMPARE(vm.nodes()[2].noteTitle, QStringLiteral("Note 0"));
        QStringList edgeIDs;
        for (const BrainMapEdge &edge : vm.edges())
            edgeIDs << edge.id;
        // Each node is paired with those after it, in tag order: a with b, a with c, b with c.
        QCOMPARE(edgeIDs, (QStringList{prefix + "a--" + prefix + "b", prefix + "a--" + prefix + "c",
                                       prefix + "b--" + prefix + "c"}));

        // Same-tag edges join ids in sorted order, the smaller first.
        vm.rebuild(notesFrom({"x", "x"}), grey);
        const BrainMapEdge &edge = vm.edges().first();
        QVERIFY(edge.sourceID < edge.targetID);
        QCOMPARE(edge.id, edge.sourceID + "==" + edge.targetID);
    }

    // A new node is placed by its index in the node list: slot i has radius 80 * sqrt(i + 1) and
    // angle i * 2.399963229 radians. Slot 0 is (80, 0) and slot 1 is about (-83.4, 76.4).
    void rebuildPlacesNewNodesOnSpiralAndKeepsOldPositions()
    {
        BrainMapViewModel vm;
        vm.rebuild(notesFrom({"a", "b"}), grey);
        QCOMPARE(vm.nodes()[0].position, QPointF(80, 0));
        const double r = 80 * std::sqrt(2.0);
        QCOMPARE(vm.nodes()[1].position, QPointF(r * std::cos(2.399963229), r * std::sin(2.399963229)));

        const QString first = vm.nodes()[0].id;
        // Gives the first node a place that is neither of the slots used here, a pin, a highlight
        // and the selection, to see which of them outlast the next rebuild.
        vm.moveNode(first, QPointF(5, 6));
        vm.togglePin(first);
        vm.setHighlight(QStringLiteral("a"));
        vm.setSelectedNodeID(first);
        QVERIFY(vm.nodes()[0].isPinned && vm.nodes()[0].isHighlighted);

        // The same notes with a new one in front: kept nodes keep their place,
        // the new node takes spiral slot 0, unpinned and unhighlighted all.
        QList<NoteRecord> notes = notesFrom({"a", "b"});
        // Index 7 gives an id that neither of the other notes has, so this one counts as new.
        notes.prepend(note(7, {QStringLiteral("c")}));
        vm.rebuild(notes, grey);
        QCOMPARE(vm.nodes()[0].position, QPointF(80, 0));
        QCOMPARE(vm.nodes()[1].position, QPointF(5, 6));
        // This node is now third but still has the place of slot 1. Placed anew it would be in
        // slot 2, at radius 80 * sqrt(3).
        QCOMPARE(vm.nodes()[2].position, QPointF(r * std::cos(2.399963229), r * std::sin(2.399963229)));
        for (const BrainMapNode &node : vm.nodes())
            QVERIFY(!node.isPinned && !node.isHighlighted);
        // The highlighted tag and the selected id are kept apart from the nodes, so they stay
        // although the flags on the rebuilt nodes are off.
        QCOMPARE(vm.highlightedTag(), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(vm.selectedNode()->id, first);

        // A selection whose node is gone stays, but names no node.
        vm.rebuild(notesFrom({"b"}), grey);
        // Note 0 is still there but now carries b, so the selected id, which ends in a, matches
        // nothing.
        QCOMPARE(vm.selectedNodeID(), std::optional<QString>(first));
        QVERIFY(!vm.selectedNode());
    }

    // Of 300 tags the first 200 in list order are taken, t0 to t199. Same-note edges grow with the
    // square of the tags: 200 give 19900, all 300 would give 44850.
    void rebuildTakesAtMostTwoHundredTagsOfANote()
    {
        QStringList tags;
        for (int i = 0; i < 300; ++i)
            tags << QStringLiteral("t%1").arg(i);
        BrainMapViewModel vm;
        vm.rebuild({note(0, tags)}, grey);
        QCOMPARE(vm.nodes().size(), BrainMapViewModel::maximumTagsPerNote);
        QCOMPARE(vm.edges().size(), 200 * 199 / 2);
        QCOMPARE(vm.nodes().last().tagName, QStringLiteral("t199"));
    }

    void tagSummaryCountsAndSortsCaseInsensitively()
    {
        BrainMapViewModel vm;
        int call = 0;
        // Each call returns a hue 30 degrees further on, so colours from separate calls differ and
        // it can be seen which b node the summary took its colour from. The nodes come out as b,
        // A, b, c, so nodes()[2] is the last b.
        vm.rebuild(notesFrom({"b", "A,b", "c"}), [&call](const QString &) { return QColor::fromHsv((call++) * 30, 200, 200); });
        const QList<BrainMapViewModel::TagSummaryEntry> summary = vm.tagSummary();
        QStringList names;
        for (const auto &entry : summary)
            names << entry.name;
        QCOMPARE(names, (QStringList{"A", "b", "c"}));
        QCOMPARE(summary[1].count, 2);
        // The colour of the last node of the tag.
        QCOMPARE(summary[1].color, vm.nodes()[2].color);
    }

    // The graph has one same-note edge, a to b, and one same-tag edge between the two a nodes. The
    // switches filter only what activeRenderEdges returns; renderEdges keeps both.
    void activeRenderEdgesFollowTheShownTypes()
    {
        BrainMapViewModel vm;
        vm.rebuild(notesFrom({"a,b", "a"}), grey);
        QCOMPARE(vm.activeRenderEdges().size(), 2);
        vm.setShowSameTagEdges(false);
        QCOMPARE(vm.renderEdges().size(), 2);
        QCOMPARE(vm.activeRenderEdges().size(), 1);
        QCOMPARE(vm.activeRenderEdges().first().edgeType, BrainMapEdge::EdgeType::sameNote);
        vm.setShowSameNoteEdges(false);
        QVERIFY(vm.activeRenderEdges().isEmpty());
        QCOMPARE(UserDefaults::standard().boolValue(key("showSameNoteEdges")), std::optional<bool>(false));
    }

    // The columns are what the store holds beforehand, the settings that then differ from
    // initialSettings, and the entries to look up in the store after loading. An empty last column
    // does not claim that nothing was written, except in the first row, where the store has to
    // stay empty.
    void loadsSettings_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QVariantMap>("written");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("nothing stored") << QVariantMap() << QVariantMap() << QVariantMap();
        // The one old strength is split in two: half of it for same-note springs and 1.4 times it
        // for same-tag ones, so 0.02 becomes 0.01 and 0.028.
        QTest::newRow("legacy spring strength")
            << QVariantMap{{key("springStrength"), 0.02}}
            << QVariantMap{{"sameNoteSpringStrength", 0.01}, {"sameTagSpringStrength", 0.02 * 1.4}}
            << QVariantMap{{key("sameNoteSpringStrength"), 0.01}, {key("sameTagSpringStrength"), 0.02 * 1.4}};
        // The new keys are looked up separately: the stored 0.05 is used, while the same-tag
        // strength, which has no key yet, still comes from 0.02 * 1.4.
        QTest::newRow("new strength keys win over the legacy one")
            << QVariantMap{{key("springStrength"), 0.02}, {key("sameNoteSpringStrength"), 0.05}}
            << QVariantMap{{"sameNoteSpringStrength", 0.05}, {"sameTagSpringStrength", 0.02 * 1.4}} << QVariantMap();
        // The old on/off switch is turned into a visibility: off becomes hidden, on becomes
        // focused.
        QTest::newRow("legacy labels off") << QVariantMap{{key("showNodeLabels"), false}}
                                           << QVariantMap{{"labelVisibility", "hidden"}, {"showNodeLabels", false}}
                                           << QVariantMap{{key("labelVisibility"), "hidden"}};
        QTest::newRow("legacy labels on") << QVariantMap{{key("showNodeLabels"), true}}
                                          << QVariantMap{{"labelVisibility", "focused"}}
                                          << QVariantMap{{key("labelVisibility"), "focused"}};
        // With both stored, the visibility decides and the old switch is rewritten to agree with
        // it.
        QTest::newRow("visibility wins and sets the labels switch")
            << QVariantMap{{key("showNodeLabels"), false}, {key("labelVisibility"), "always"}}
            << QVariantMap{{"labelVisibility", "always"}, {"showNodeLabels", true}}
            << QVariantMap{{key("showNodeLabels"), true}};
        // Raw values are matched with regard to case, so "Always" is as unknown as "turbo" and
        // both settings keep their initial values.
        QTest::newRow("unknown raw values") << QVariantMap{{key("layoutSpeed"), "turbo"}, {key("labelVisibility"), "Always"}}
                                            << QVariantMap() << QVariantMap();
        // Text is not converted, even where it would parse as a number.
        QTest::newRow("numbers as text") << QVariantMap{{key("repulsion"), "5000"}, {key("labelMode"), "1"}}
                                         << QVariantMap() << QVariantMap();
        // A value of the wrong type is passed over: an integer 0 is not false, true is not a
        // number, 1.5 is not an integer, and the text "false" does not hide the labels.
        QTest::newRow("wrong types")
            << QVariantMap{{key("showSameTagEdges"), QVariant::fromValue<qlonglong>(0)},
                           {key("nodeRadius"), true},
                           {key("labelMode"), 1.5},
                           {key("grayscaleMode"), "true"},
                           {key("showNodeLabels"), "false"}}
            << QVariantMap() << QVariantMap();
        // Values that are not finite are dropped, not clamped: an infinite repulsion gives the
        // initial 3500 and not the upper limit of 8000.
        QTest::newRow("not finite") << QVariantMap{{key("gravity"), nan}, {key("repulsion"), inf}, {key("springStrength"), nan}}
                                    << QVariantMap() << QVariantMap();
        // A damping of 10 flings every node off the canvas; each value is
        // brought into its slider's range, and the store keeps the sane one.
        QTest::newRow("values outside the sliders are clamped")
            << QVariantMap{{key("nodeRadius"), -3.0}, {key("damping"), 10.0}, {key("labelMode"), 2.0},
                           {key("nodeOpacity"), QVariant::fromValue<qlonglong>(2)}, {key("repulsion"), 1e9},
                           {key("springLength"), 0.0}, {key("gravity"), -1.0}, {key("sameTagEdgeOpacity"), 3.0},
                           {key("labelFontSize"), 400.0}, {key("sameTagSpringStrength"), 0.001}}
            << QVariantMap{{"nodeRadius", 2.0}, {"damping", 0.98}, {"labelMode", 2}, {"nodeOpacity", 1.0},
                           {"repulsion", 8000.0}, {"springLength", 50.0}, {"gravity", 0.001},
                           {"sameTagEdgeOpacity", 1.0}, {"labelFontSize", 14.0}, {"sameTagSpringStrength", 0.005}}
            << QVariantMap{{key("damping"), 0.98}, {key("repulsion"), 8000.0}, {key("nodeRadius"), 2.0}};
        // The split comes before the clamping: 1.0 gives 0.5 and 1.4, which are then held to 0.08
        // and 0.1.
        QTest::newRow("legacy strength outside the sliders")
            << QVariantMap{{key("springStrength"), 1.0}}
            << QVariantMap{{"sameNoteSpringStrength", 0.08}, {"sameTagSpringStrength", 0.1}}
            << QVariantMap{{key("sameNoteSpringStrength"), 0.08}, {key("sameTagSpringStrength"), 0.1}};
        QTest::newRow("every value")
            << QVariantMap{{key("showSameNoteEdges"), false}, {key("sameTagEdgeOpacity"), 0.9},
                           {key("layoutSpeed"), "animated"}, {key("grayscaleMode"), true},
                           {key("labelFontSize"), 12.0}, {key("springLength"), 90.0},
                           {key("gravity"), 0.05}}
            << QVariantMap{{"showSameNoteEdges", false}, {"sameTagEdgeOpacity", 0.9}, {"layoutSpeed", "animated"},
                           {"grayscaleMode", true}, {"labelFontSize", 12.0}, {"springLength", 90.0}, {"gravity", 0.05}}
            << QVariantMap();
    }

    void loadsSettings()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, expected);
        QFETCH(QVariantMap, written);
        // Drops the static speed that init stored, which would otherwise count as a stored value
        // in every row.
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            QVERIFY(defaults.setValue(it.key(), it.value()));

        QVariantMap want = initialSettings();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            want.insert(it.key(), it.value());

        BrainMapViewModel vm;
        const QVariantMap got = settingsDump(vm);
        // A name that settingsDump lacks gives an invalid QVariant and fails. Doubles are compared
        // loosely because products such as 0.02 * 1.4 may differ in the last bits. qFuzzyCompare
        // is relative and of no use close to zero, so expected numbers should stay away from it.
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            const QVariant value = got.value(it.key());
            if (value.typeId() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(value.toDouble(), it.value().toDouble()), qPrintable(it.key()));
            else
                QVERIFY2(value == it.value(), qPrintable(it.key() + ": " + value.toString()));
        }
        const UserDefaults &after = UserDefaults::standard();
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            const QVariant value = after.value(it.key());
            if (value.typeId() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(value.toDouble(), it.value().toDouble()), qPrintable(it.key()));
            else
                QVERIFY2(value == it.value(), qPrintable(it.key()));
        }
        // Loading reads the legacy key but neither removes nor adds it.
        QCOMPARE(after.contains(key("springStrength")), stored.contains(key("springStrength")));
        // Initial values must not be stored on loading, or they would look like choices the user
        // had made.
        if (stored.isEmpty())
            QVERIFY(after.keys().isEmpty());
    }

    // A setter's value is in the store by the time the call returns, with no separate save step.
    void settersWriteAtOnce()
    {
        TestEnvironment::instance().resetDefaults();
        BrainMapViewModel vm;
        QCOMPARE(vm.labelVisibility(), BrainMapLabelVisibility::focused);
        vm.setLabelVisibility(BrainMapLabelVisibility::hidden);
        QVERIFY(!vm.showNodeLabels());
        vm.setLabelVisibility(BrainMapLabelVisibility::always);
        QVERIFY(vm.showNodeLabels());
        const UserDefaults &defaults = UserDefaults::standard();
        QCOMPARE(defaults.stringValue(key("labelVisibility")), std::optional<QString>("always"));
        QCOMPARE(defaults.boolValue(key("showNodeLabels")), std::optional<bool>(true));
        // Setters keep what they are given, without the clamping done on loading: -2 is stored as
        // -2, whereas a stored radius of -3 is loaded as 2.
        vm.setLabelMode(7);
        QCOMPARE(defaults.integerValue(key("labelMode")), std::optional<qint64>(7));
        vm.setNodeRadius(-2);
        QCOMPARE(defaults.doubleValue(key("nodeRadius")), std::optional<double>(-2));
        vm.setLayoutSpeed(BrainMapLayoutSpeed::staticLayout);
        QCOMPARE(defaults.stringValue(key("layoutSpeed")), std::optional<QString>("static"));
    }

    // A step multiplies or divides by 1.35, and the result is held between 0.1 and 5: 4 * 1.35 =
    // 5.4 becomes 5, and 0.12 / 1.35 = 0.089 becomes 0.1.
    void zooms_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("to");
        QTest::newRow("in") << 1.0 << true << 1.35;
        QTest::newRow("in, capped") << 4.0 << true << 5.0;
        QTest::newRow("out") << 1.35 << false << 1.0;
        QTest::newRow("out, floored") << 0.12 << false << 0.1;
    }

    void zooms()
    {
        QFETCH(double, from);
        QFETCH(bool, in);
        QFETCH(double, to);
        BrainMapViewModel vm;
        QCOMPARE(vm.zoom(), 0.85);
        vm.setZoom(from);
        // Attached after setZoom, so the one request counted comes from the step itself.
        QSignalSpy animation(&vm, &BrainMapViewModel::transformAnimationRequested);
        in ? vm.zoomIn() : vm.zoomOut();
        QVERIFY(qFuzzyCompare(vm.zoom(), to));
        QCOMPARE(animation.count(), 1);
        QCOMPARE(animation.first().first().toInt(), BrainMapViewModel::zoomAnimationMs);
    }

    void zoomToFit()
    {
        BrainMapViewModel vm;
        // Without nodes there is nothing to fit, and the zoom keeps its starting value.
        vm.zoomToFit(QSizeF(800, 600));
        QCOMPARE(vm.zoom(), 0.85);

        vm.rebuild(notesFrom({"a", "b"}), grey);
        // Two nodes on one point span no area, so the zoom stops at its upper limit of 5.
        vm.moveNode(vm.nodes()[0].id, QPointF(0, 0));
        vm.moveNode(vm.nodes()[1].id, QPointF(0, 0));
        vm.zoomToFit(QSizeF(800, 600));
        QCOMPARE(vm.zoom(), 5.0);
        QCOMPARE(vm.panOffset(), QPointF(0, 0));

        // The nodes span 1900 by 900 around (-50, 50). At zoom 0.5 that is 950 by 450, which
        // leaves 50 over on each axis of the view. The pan is the negated centre times the zoom:
        // (50, -50) * 0.5 = (25, -25).
        vm.moveNode(vm.nodes()[0].id, QPointF(-1000, -400));
        vm.moveNode(vm.nodes()[1].id, QPointF(900, 500));
        vm.zoomToFit(QSizeF(1000, 500));
        QCOMPARE(vm.zoom(), 0.5);
        QCOMPARE(vm.panOffset(), QPointF(25, -25));

        // A width of about a million in a view of 100 asks for a zoom near 0.0001, so the lower
        // limit applies.
        vm.moveNode(vm.nodes()[1].id, QPointF(1e6, 0));
        vm.zoomToFit(QSizeF(100, 100));
        QCOMPARE(vm.zoom(), 0.1);
    }

    void interactions()
    {
        BrainMapViewModel vm;
        vm.rebuild(notesFrom({"work", "Work"}), grey);
        QSignalSpy nodesChanged(&vm, &BrainMapViewModel::nodesChanged);

        // An unknown id changes nothing and sends no signal.
        vm.togglePin(QStringLiteral("no such node"));
        QCOMPARE(nodesChanged.count(), 0);
        vm.togglePin(vm.nodes()[1].id);
        QVERIFY(vm.nodes()[1].isPinned);
        QCOMPARE(nodesChanged.count(), 1);

        // The tag is matched with regard to case, so the node for Work stays unlit.
        vm.setHighlight(QStringLiteral("work"));
        QVERIFY(vm.nodes()[0].isHighlighted);
        QVERIFY(!vm.nodes()[1].isHighlighted);
        vm.setHighlight(std::nullopt);
        QVERIFY(!vm.nodes()[0].isHighlighted);
        QVERIFY(!vm.highlightedTag());

        // The view model started with the static speed from init, so it is this call that sets the
        // simulation going.
        vm.setLayoutSpeed(BrainMapLayoutSpeed::fast);
        QVERIFY(vm.isSimulating());
        // Any call to moveNode ends the simulation, even one whose id matches no node.
        vm.moveNode(QStringLiteral("no such node"), QPointF(1, 1));
        QVERIFY(!vm.isSimulating());
    }
};

QUILLSTEAD_TEST_MAIN(BrainMapViewModelTest)
#include "tst_BrainMapViewModel.moc"
