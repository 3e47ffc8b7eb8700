/*
 * Turns tagged notes into a graph, has it laid out in the background and keeps the view and
 * drawing settings. rebuild() makes the nodes, their id index and the edges; the edges are then
 * resolved to list indices, filtered by the two visibility switches and handed to a layout run as
 * springs. Frames come back by signal and are written to the nodes by index, so the node list must
 * not change while a run is live. A generation number, raised when a run starts or is cancelled,
 * keeps late results of one run out of the next.
 */
#include "BrainMapViewModel.h"

#include "BrainMapLayoutRun.h"
#include "BrainMapLayoutState.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <QCollator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The golden angle in radians, about 137.5 degrees; turning by it at each step spreads points
// evenly around a spiral.
constexpr double goldenAngle = 2.399963229;
constexpr double spiralSpacing = 80;

// A stored number, unless it is of another type or not finite.
std::optional<double> storedNumber(const UserDefaults &defaults, const QString &key)
{
    const std::optional<double> value = defaults.doubleValue(key);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// A stored number brought into its control's range.
std::optional<double> storedNumber(const UserDefaults &defaults, const QString &key,
                                   BrainMapViewModel::SettingRange range)
{
    const std::optional<double> value = storedNumber(defaults, key);
    return value ? std::optional<double>(range.clamped(*value)) : std::nullopt;
}

} // namespace

BrainMapViewModel::BrainMapViewModel(QObject *parent)
    : QObject(parent)
{
    loadSettings();
}

BrainMapViewModel::~BrainMapViewModel()
{
    // QObject would delete the run as a child later on; cancelling it here lets the worker stop
    // sooner.
    if (m_layoutTask)
        m_layoutTask->cancel();
}

// Passes the stored values through their setters, so a number outside its range is also replaced
// in the store by the clamped one. A value that is absent or of the wrong type leaves the member's
// default in place.
void BrainMapViewModel::loadSettings()
{
    const UserDefaults &defaults = UserDefaults::standard();
    if (const auto value = defaults.boolValue(showSameNoteEdgesKey))
        setShowSameNoteEdges(*value);
    if (const auto value = defaults.boolValue(showSameTagEdgesKey))
        setShowSameTagEdges(*value);
    if (const auto value = storedNumber(defaults, sameNoteEdgeOpacityKey, edgeOpacityRange))
        setSameNoteEdgeOpacity(*value);
    if (const auto value = storedNumber(defaults, sameTagEdgeOpacityKey, edgeOpacityRange))
        setSameTagEdgeOpacity(*value);
    // The range is tested before the cast, which could otherwise turn a number too large for int
    // into some other mode.
    if (const auto value = defaults.integerValue(labelModeKey);
        value && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max())
        setLabelMode(static_cast<int>(*value));
    if (const auto raw = defaults.stringValue(layoutSpeedKey)) {
        // A speed that differs from the default asks for a layout at once, which comes to nothing
        // here because there are no nodes yet.
        if (const auto speed = BrainMapLayoutSpeeds::fromRawValue(*raw))
            setLayoutSpeed(*speed);
    }
    if (const auto value = defaults.boolValue(grayscaleModeKey))
        setGrayscaleMode(*value);
    if (const auto value = storedNumber(defaults, nodeOpacityKey, nodeOpacityRange))
        setNodeOpacity(*value);
    if (const auto value = storedNumber(defaults, nodeRadiusKey, nodeRadiusRange))
        setNodeRadius(*value);
    // Kept in a local because the stored flag also stands in for a missing visibility below, and
    // setLabelVisibility() writes the same key.
    const std::optional<bool> storedShowNodeLabels = defaults.boolValue(showNodeLabelsKey);
    if (storedShowNodeLabels)
        setShowNodeLabels(*storedShowNodeLabels);

    const std::optional<QString> rawVisibility = defaults.stringValue(labelVisibilityKey);
    const std::optional<BrainMapLabelVisibility> visibility =
        rawVisibility ? BrainMapLabelVisibilities::fromRawValue(*rawVisibility) : std::nullopt;
    // A valid visibility text wins over the flag. Without one, a stored flag decides: true gives
    // focused and false gives hidden. With neither, the default visibility stays.
    if (visibility)
        setLabelVisibility(*visibility);
    else if (storedShowNodeLabels)
        setLabelVisibility(m_showNodeLabels ? BrainMapLabelVisibility::focused : BrainMapLabelVisibility::hidden);

    if (const auto value = storedNumber(defaults, labelFontSizeKey, labelFontSizeRange))
        setLabelFontSize(*value);
    if (const auto value = storedNumber(defaults, repulsionKey, repulsionRange))
        setRepulsion(*value);
    if (const auto value = storedNumber(defaults, springLengthKey, springLengthRange))
        setSpringLength(*value);
    // A single strength for both kinds of spring, used for a kind that has no valid value of its
    // own. A stored 0.1 gives 0.05 for same-note and 0.14 for same-tag springs, before clamping.
    const std::optional<double> legacyStrength = storedNumber(defaults, legacySpringStrengthKey);
    if (const auto value = storedNumber(defaults, sameNoteSpringStrengthKey, sameNoteSpringStrengthRange))
        setSameNoteSpringStrength(*value);
    else if (legacyStrength)
        setSameNoteSpringStrength(sameNoteSpringStrengthRange.clamped(*legacyStrength * 0.5));
    if (const auto value = storedNumber(defaults, sameTagSpringStrengthKey, sameTagSpringStrengthRange))
        setSameTagSpringStrength(*value);
    else if (legacyStrength)
        setSameTagSpringStrength(sameTagSpringStrengthRange.clamped(*legacyStrength * 1.4));
    if (const auto value = storedNumber(defaults, gravityKey, gravityRange))
        setGravity(*value);
    if (const auto value = storedNumber(defaults, dampingKey, dampingRange))
        setDamping(*value);
}

// --- Graph ---------------------------------------------------------------

int BrainMapViewModel::indexOfNode(const QString &id) const
{
    // An unknown id gives -1, which the callers here test before they index m_nodes.
    return m_nodeIndex.value(id, -1);
}

void BrainMapViewModel::setSelectedNodeID(std::optional<QString> id)
{
    assertMainThread();
    // Stopping on an equal id also ends any loop between the model and a view that sets the
    // selection in answer to the signal.
    if (m_selectedNodeID == id)
        return;
    m_selectedNodeID = std::move(id);
    emit selectedNodeIDChanged();
}

// The selected id may have no node, since rebuild() leaves the selection alone. That gives none
// here, and the selection works again if a later rebuild brings the node back.
std::optional<BrainMapNode> BrainMapViewModel::selectedNode() const
{
    if (!m_selectedNodeID)
        return std::nullopt;
    const int index = indexOfNode(*m_selectedNodeID);
    if (index < 0)
        return std::nullopt;
    return m_nodes.at(index);
}

// Counts the nodes of each tag by exact case in one pass, with entryIndex pointing from a tag to
// its place in the list. The colour is that of the tag's last node.
QList<BrainMapViewModel::TagSummaryEntry> BrainMapViewModel::tagSummary() const
{
    QList<TagSummaryEntry> entries;
    QHash<QString, qsizetype> entryIndex;
    for (const BrainMapNode &node : m_nodes) {
        auto found = entryIndex.constFind(node.tagName);
        if (found == entryIndex.constEnd()) {
            entryIndex.insert(node.tagName, entries.size());
            entries.append({node.tagName, node.color, 1});
        } else {
            TagSummaryEntry &entry = entries[*found];
            entry.color = node.color;
            entry.count += 1;
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Tags that differ only in case compare equal, so the stable sort leaves them in the order in
    // which their first nodes appear.
    std::stable_sort(entries.begin(), entries.end(), [&collator](const TagSummaryEntry &a, const TagSummaryEntry &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return entries;
}

QString BrainMapViewModel::nodeID(const QUuid &noteID, const QString &tagName)
{
    return noteID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':') + tagName;
}

// Gives the tags a note puts in the graph: none in the trash, else its first distinct ones in the
// note's order, up to the limit. Repeats don't use up the limit: with a limit of 2, the tags a, a,
// b, c give a and b. Both rebuild() and hasNodesFor() go through here, so they agree on what
// counts.
QStringList BrainMapViewModel::graphTags(const NoteRecord &note)
{
    QStringList tags;
    if (note.folderID == FolderRecord::trashFolderID)
        return tags;
    QSet<QString> seen;
    for (const QString &tag : note.tags) {
        if (tags.size() >= maximumTagsPerNote)
            break;
        if (seen.contains(tag))
            continue;
        seen.insert(tag);
        tags.append(tag);
    }
    return tags;
}

QSet<QString> BrainMapViewModel::nodeIDs(const QList<NoteRecord> &notes)
{
    QSet<QString> ids;
    for (const NoteRecord &note : notes) {
        for (const QString &tag : graphTags(note))
            ids.insert(nodeID(note.id, tag));
    }
    return ids;
}

// Tells whether these notes would give the graph the node ids it already has, without building
// anything. Titles, colours and the order of the notes play no part, so a true answer doesn't mean
// that those are up to date.
bool BrainMapViewModel::hasNodesFor(const QList<NoteRecord> &notes) const
{
    // When tagged notes share an id, the map by note holds just one of them and can't be trusted
    // to compare. The full sets of node ids are compared instead: equal sizes with every id
    // present means equal sets.
    if (m_noteIDsRepeat) {
        const QSet<QString> ids = nodeIDs(notes);
        if (ids.size() != m_nodeIndex.size())
            return false;
        return std::all_of(ids.cbegin(), ids.cend(), [this](const QString &id) { return m_nodeIndex.contains(id); });
    }
    qsizetype tagged = 0;
    for (const NoteRecord &note : notes) {
        const bool trashed = note.folderID == FolderRecord::trashFolderID;
        const auto taken = m_graphTagsByNote.constFind(note.id);
        if (taken == m_graphTagsByNote.constEnd()) {
            // A note the graph doesn't know matters only if it would add nodes, which one in the
            // trash or without tags doesn't.
            if (!trashed && !note.tags.isEmpty())
                return false;
            continue;
        }
        if (trashed)
            return false;
        ++tagged;
        // The plain comparison comes first because it is cheap: Qt lists that share their data
        // compare equal at once. graphTags() runs just for a list that differs, such as one with
        // repeats or more tags than the limit.
        if (note.tags != *taken && graphTags(note) != *taken)
            return false;
    }
    // A note that gave the graph tags and is gone leaves a count short.
    return tagged == m_graphTagsByNote.size();
}

// Replaces the whole graph and starts a layout as the current speed asks. A node whose id was
// there before keeps its position, so the picture doesn't jump when a single note changes; a new
// one gets a place on a spiral.
void BrainMapViewModel::rebuild(const QList<NoteRecord> &notes, const TagColorFunction &tagColor)
{
    assertMainThread();
    // Comes first because a running layout matches its frames to the nodes by index, and the list
    // is about to be replaced.
    cancelLayout();

    QHash<QString, QPointF> oldPositions;
    oldPositions.reserve(m_nodes.size());
    for (const BrainMapNode &node : std::as_const(m_nodes))
        oldPositions.insert(node.id, node.position);

    QList<BrainMapNode> nodes;
    QList<BrainMapEdge> edges;
    QHash<QString, qsizetype> groupIndex;
    QList<QStringList> groups;
    QHash<UuidKey, QStringList> graphTagsByNote;
    bool noteIDsRepeat = false;
    for (const NoteRecord &note : notes) {
        const QStringList tags = graphTags(note);
        if (tags.isEmpty())
            continue;
        noteIDsRepeat = noteIDsRepeat || graphTagsByNote.contains(note.id);
        // Stores the note's own list when nothing was dropped from it, so the two share their data
        // and hasNodesFor() can compare them quickly.
        graphTagsByNote.insert(note.id, tags == note.tags ? note.tags : tags);
        const QString title = note.titleForList();
        QStringList ids;
        for (const QString &tag : tags) {
            BrainMapNode node;
            node.id = nodeID(note.id, tag);
            const auto old = oldPositions.constFind(node.id);
            if (old != oldPositions.constEnd()) {
                node.position = *old;
            } else {
                // Places new nodes by their index k: node 0 lies 80 from the origin and node 3
                // lies 160, as the root of 4 is 2. Growing with the root keeps the density about
                // even, and distinct places matter because coincident nodes don't repel each
                // other.
                const double k = static_cast<double>(nodes.size());
                const double radius = spiralSpacing * std::sqrt(k + 1);
                node.position = QPointF(radius * std::cos(k * goldenAngle), radius * std::sin(k * goldenAngle));
            }
            node.noteID = note.id;
            node.tagName = tag;
            node.noteTitle = title;
            // Without a colour function the node gets an invalid QColor.
            node.color = tagColor ? tagColor(tag) : QColor();
            ids.append(node.id);
            auto group = groupIndex.constFind(tag);
            if (group == groupIndex.constEnd()) {
                groupIndex.insert(tag, groups.size());
                groups.append(QStringList{node.id});
            } else {
                groups[*group].append(node.id);
            }
            nodes.append(std::move(node));
        }
        // Links each pair of the note's nodes once, so a note with 4 tags adds 6 edges and one
        // with a single tag adds none.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            for (qsizetype j = i + 1; j < ids.size(); ++j)
                edges.append({ids[i] + QStringLiteral("--") + ids[j], ids[i], ids[j], BrainMapEdge::EdgeType::sameNote});
        }
    }
    for (QStringList &group : groups) {
        const qsizetype n = group.size();
        if (n < 2)
            continue;
        // Sorting by id makes the edge ids, and the neighbours chosen in a band, independent of
        // the order of the notes.
        std::sort(group.begin(), group.end());
        const bool band = n >= sameTagBandThreshold;
        for (qsizetype i = 0; i < n; ++i) {
            // A small group is linked pair by pair. From the threshold on, each node is linked
            // just to the next few in the sorted group, so the edges grow with n and not with its
            // square: with a width of 4, node 0 is linked to nodes 1 to 4.
            const qsizetype last = band ? std::min(i + sameTagBandWidth, n - 1) : n - 1;
            for (qsizetype j = i + 1; j <= last; ++j) {
                edges.append(
                    {group[i] + QStringLiteral("==") + group[j], group[i], group[j], BrainMapEdge::EdgeType::sameTag});
            }
        }
    }

    m_nodes = std::move(nodes);
    m_graphTagsByNote = std::move(graphTagsByNote);
    m_noteIDsRepeat = noteIDsRepeat;
    // Filled before the signal and before refreshRenderEdges(), which looks up the ends of the
    // edges here. If an id repeats, the later node takes its entry.
    m_nodeIndex.clear();
    m_nodeIndex.reserve(m_nodes.size());
    for (qsizetype i = 0; i < m_nodes.size(); ++i)
        m_nodeIndex.insert(m_nodes[i].id, static_cast<int>(i));
    emit nodesChanged();
    m_edges = std::move(edges);
    refreshRenderEdges();
    // A count of zero lets the next layout start again at nearly full force.
    m_tickCount = 0;
    startLayoutForSpeed();
}

// Resolves the ends of the edges from ids to indices. The indices hold for one node list, so this
// has to follow each replacement of m_nodes.
void BrainMapViewModel::refreshRenderEdges()
{
    m_renderEdges.clear();
    m_renderEdges.reserve(m_edges.size());
    for (const BrainMapEdge &edge : std::as_const(m_edges)) {
        const int source = indexOfNode(edge.sourceID);
        const int target = indexOfNode(edge.targetID);
        if (source >= 0 && target >= 0)
            m_renderEdges.append({edge.id, source, target, edge.edgeType});
    }
    emit edgesChanged();
    refreshActiveRenderEdges();
}

// Keeps the edges whose kind is switched on. The layout takes its springs from this list too, so a
// hidden kind doesn't pull in the next run, while a run under way keeps the edges it was given.
void BrainMapViewModel::refreshActiveRenderEdges()
{
    m_activeRenderEdges.clear();
    for (const BrainMapRenderEdge &edge : std::as_const(m_renderEdges)) {
        const bool shown = edge.edgeType == BrainMapEdge::EdgeType::sameTag ? m_showSameTagEdges : m_showSameNoteEdges;
        if (shown)
            m_activeRenderEdges.append(edge);
    }
    emit activeRenderEdgesChanged();
}

// --- Layout --------------------------------------------------------------

void BrainMapViewModel::setLayoutSpeed(BrainMapLayoutSpeed speed)
{
    assertMainThread();
    const bool changed = speed != m_layoutSpeed;
    m_layoutSpeed = speed;
    UserDefaults::standard().setString(layoutSpeedKey, BrainMapLayoutSpeeds::rawValue(speed));
    // The text is stored even for an unchanged speed, but a layout starts just for a real change.
    if (!changed)
        return;
    emit layoutSpeedChanged();
    startLayoutForSpeed();
}

void BrainMapViewModel::startLayoutForSpeed()
{
    switch (m_layoutSpeed) {
    case BrainMapLayoutSpeed::fast:
        // All 320 ticks go out as one chunk, so a single frame arrives at the end.
        runLayout(320, 320, false);
        break;
    case BrainMapLayoutSpeed::animated:
        // Chunks of 8 ticks give a frame each, 70 at most.
        runLayout(560, 8, true);
        break;
    case BrainMapLayoutSpeed::staticLayout:
        cancelLayout();
        break;
    }
}

void BrainMapViewModel::runLayout(int maxIterations, int chunkSize, bool publishesIntermediateFrames)
{
    assertMainThread();
    if (m_nodes.isEmpty())
        return;
    // Ends the run before this one, so that a single run at a time writes to the nodes.
    cancelLayout();
    // Frames and the end signal of this run must carry this number to be accepted.
    const quint64 generation = ++m_layoutGeneration;
    setIsSimulating(true);

    BrainMapLayoutState state = layoutState();

    // With nothing to simulate no run object is made; the simulating flag goes up and straight
    // down again.
    if (maxIterations < 1) {
        finishLayout(generation, state);
        return;
    }
    auto *run = new BrainMapLayoutRun(generation, std::move(state), maxIterations, chunkSize,
                                      publishesIntermediateFrames, this);
    connect(run, &BrainMapLayoutRun::frameReady, this, [this](quint64 frameGeneration, const BrainMapLayoutState &frame) {
        if (frameGeneration == m_layoutGeneration)
            applyLayoutState(frame);
    });
    connect(run, &BrainMapLayoutRun::finished, this, &BrainMapViewModel::finishLayout);
    m_layoutTask = run;
    run->start();
}

// Copies the nodes in list order, the same order in which applyLayoutState() writes them back. As
// the worker gets its own copy, the main thread can go on changing nodes and settings without a
// lock.
BrainMapLayoutState BrainMapViewModel::layoutState() const
{
    BrainMapLayoutState state;
    const size_t n = static_cast<size_t>(m_nodes.size());
    state.positions.reserve(n);
    state.velocities.reserve(n);
    state.pinned.reserve(n);
    for (const BrainMapNode &node : std::as_const(m_nodes)) {
        state.positions.push_back({node.position.x(), node.position.y()});
        state.velocities.push_back({node.velocity.x(), node.velocity.y()});
        state.pinned.push_back(node.isPinned);
    }
    // The limit bounds the work of a tick. Same-note edges are the last to be cut, since rebuild()
    // puts them ahead of the same-tag ones.
    const qsizetype springCount = std::min<qsizetype>(m_activeRenderEdges.size(), maximumLayoutEdges);
    state.edges.assign(m_activeRenderEdges.cbegin(), m_activeRenderEdges.cbegin() + springCount);
    state.repulsion = m_repulsion;
    state.springLength = m_springLength;
    state.sameNoteSpringStrength = m_sameNoteSpringStrength;
    state.sameTagSpringStrength = m_sameTagSpringStrength;
    state.gravity = m_gravity;
    state.damping = m_damping;
    // Carries the cooling on from the last run, so a layout started again without a rebuild begins
    // with weaker forces.
    state.tickCount = m_tickCount;
    return state;
}

// Takes just the tick count from the state, as a run sends its last positions as a frame before it
// sends this signal.
void BrainMapViewModel::finishLayout(quint64 generation, const BrainMapLayoutState &state)
{
    if (generation != m_layoutGeneration)
        return;
    m_tickCount = state.tickCount;
    setIsSimulating(false);
    if (m_layoutTask) {
        // Deleting the run directly would destroy it in the middle of its own signal.
        m_layoutTask->deleteLater();
        m_layoutTask = nullptr;
    }
}

void BrainMapViewModel::cancelLayout()
{
    assertMainThread();
    if (m_layoutTask) {
        m_layoutTask->cancel();
        // The run may be the sender of the signal being handled.
        m_layoutTask->deleteLater();
        m_layoutTask = nullptr;
    }
    // Raised even when there is no run, which turns away anything still to come with an older
    // number.
    ++m_layoutGeneration;
    setIsSimulating(false);
}

void BrainMapViewModel::applyLayoutState(const BrainMapLayoutState &state)
{
    assertMainThread();
    // Frames are matched by index, so one of another size can't be applied and is dropped whole.
    if (state.positions.size() != static_cast<size_t>(m_nodes.size()) || state.velocities.size() != state.positions.size())
        return;
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        BrainMapNode &node = m_nodes[i];
        const size_t at = static_cast<size_t>(i);
        node.position = QPointF(state.positions[at].x, state.positions[at].y);
        node.velocity = QPointF(state.velocities[at].x, state.velocities[at].y);
    }
    // Taken with each frame, so a run cancelled part-way leaves a count that fits the positions on
    // show.
    m_tickCount = state.tickCount;
    emit nodesChanged();
}

void BrainMapViewModel::setIsSimulating(bool simulating)
{
    if (m_isSimulating == simulating)
        return;
    m_isSimulating = simulating;
    emit isSimulatingChanged();
}

// --- View ----------------------------------------------------------------

void BrainMapViewModel::setZoom(double zoom)
{
    assertMainThread();
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    emit zoomChanged();
}

void BrainMapViewModel::setPanOffset(QPointF offset)
{
    assertMainThread();
    // The coordinates are compared one by one because QPointF's own operator is a fuzzy
    // comparison, which could swallow very small moves.
    if (m_panOffset.x() == offset.x() && m_panOffset.y() == offset.y())
        return;
    m_panOffset = offset;
    emit panOffsetChanged();
}

void BrainMapViewModel::setShowToolbar(bool show)
{
    if (m_showToolbar == show)
        return;
    m_showToolbar = show;
    // The tag index and the settings panel send this signal too, so a listener has to read the
    // flags again to see which one changed.
    emit panelVisibilityChanged();
}

void BrainMapViewModel::setShowTagIndex(bool show)
{
    if (m_showTagIndex == show)
        return;
    m_showTagIndex = show;
    emit panelVisibilityChanged();
}

void BrainMapViewModel::setShowSettings(bool show)
{
    if (m_showSettings == show)
        return;
    m_showSettings = show;
    emit panelVisibilityChanged();
}

// --- Persisted settings ----------------------------------------------------

void BrainMapViewModel::setNodeRadius(double value)
{
    assertMainThread();
    // The value is kept and stored as given; the range is applied when settings are loaded. The
    // signal goes out even if the value is the same as before.
    m_nodeRadius = value;
    UserDefaults::standard().setDouble(nodeRadiusKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setShowNodeLabels(bool value)
{
    assertMainThread();
    m_showNodeLabels = value;
    UserDefaults::standard().setBool(showNodeLabelsKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setLabelFontSize(double value)
{
    assertMainThread();
    m_labelFontSize = value;
    UserDefaults::standard().setDouble(labelFontSizeKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setNodeOpacity(double value)
{
    assertMainThread();
    m_nodeOpacity = value;
    UserDefaults::standard().setDouble(nodeOpacityKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setSameNoteEdgeOpacity(double value)
{
    assertMainThread();
    m_sameNoteEdgeOpacity = value;
    UserDefaults::standard().setDouble(sameNoteEdgeOpacityKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setSameTagEdgeOpacity(double value)
{
    assertMainThread();
    m_sameTagEdgeOpacity = value;
    UserDefaults::standard().setDouble(sameTagEdgeOpacityKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setLabelMode(int value)
{
    assertMainThread();
    m_labelMode = value;
    UserDefaults::standard().setInteger(labelModeKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setGrayscaleMode(bool value)
{
    assertMainThread();
    m_grayscaleMode = value;
    UserDefaults::standard().setBool(grayscaleModeKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setRepulsion(double value)
{
    assertMainThread();
    // Like the spring, gravity and damping settings, this starts no layout. A run takes these
    // values once, in layoutState(), so a change is felt from the next run on.
    m_repulsion = value;
    UserDefaults::standard().setDouble(repulsionKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setSpringLength(double value)
{
    assertMainThread();
    m_springLength = value;
    UserDefaults::standard().setDouble(springLengthKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setSameNoteSpringStrength(double value)
{
    assertMainThread();
    m_sameNoteSpringStrength = value;
    UserDefaults::standard().setDouble(sameNoteSpringStrengthKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setSameTagSpringStrength(double value)
{
    assertMainThread();
    m_sameTagSpringStrength = value;
    UserDefaults::standard().setDouble(sameTagSpringStrengthKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setGravity(double value)
{
    assertMainThread();
    m_gravity = value;
    UserDefaults::standard().setDouble(gravityKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setDamping(double value)
{
    assertMainThread();
    m_damping = value;
    UserDefaults::standard().setDouble(dampingKey, value);
    emit settingsChanged();
}

void BrainMapViewModel::setShowSameNoteEdges(bool show)
{
    assertMainThread();
    m_showSameNoteEdges = show;
    UserDefaults::standard().setBool(showSameNoteEdgesKey, show);
    // Renewed before settingsChanged, so its listeners find a list that already fits the switch.
    refreshActiveRenderEdges();
    emit settingsChanged();
}

void BrainMapViewModel::setShowSameTagEdges(bool show)
{
    assertMainThread();
    m_showSameTagEdges = show;
    UserDefaults::standard().setBool(showSameTagEdgesKey, show);
    refreshActiveRenderEdges();
    emit settingsChanged();
}

void BrainMapViewModel::setLabelVisibility(BrainMapLabelVisibility visibility)
{
    assertMainThread();
    m_labelVisibility = visibility;
    UserDefaults::standard().setString(labelVisibilityKey, BrainMapLabelVisibilities::rawValue(visibility));
    // Keeps the plain on/off flag in step with the visibility. It also sends settingsChanged, by
    // which time both values are set, so no second signal is needed here.
    setShowNodeLabels(visibility != BrainMapLabelVisibility::hidden);
}

// --- Interactions ----------------------------------------------------------

void BrainMapViewModel::moveNode(const QString &id, QPointF position)
{
    assertMainThread();
    // The next frame of a run would overwrite the new position, so the run is stopped first; this
    // happens for an unknown id as well.
    cancelLayout();
    const int index = indexOfNode(id);
    if (index < 0)
        return;
    m_nodes[index].position = position;
    // Without this the next layout would carry the node on with the speed it had before the move.
    m_nodes[index].velocity = QPointF();
    emit nodesChanged();
}

void BrainMapViewModel::togglePin(const QString &id)
{
    assertMainThread();
    const int index = indexOfNode(id);
    if (index < 0)
        return;
    m_nodes[index].isPinned = !m_nodes[index].isPinned;
    // The engine adds forces to a pinned node's velocity without using them, so clearing it keeps
    // a freed node from leaping away.
    m_nodes[index].velocity = QPointF();
    emit nodesChanged();
}

void BrainMapViewModel::setHighlight(std::optional<QString> tag)
{
    assertMainThread();
    m_highlightedTag = std::move(tag);
    // Each flag is worked out afresh, so the nodes of the previous tag are cleared in the same
    // pass, and no tag clears them all.
    for (BrainMapNode &node : m_nodes)
        node.isHighlighted = m_highlightedTag && *m_highlightedTag == node.tagName;
    emit highlightedTagChanged();
    emit nodesChanged();
}

void BrainMapViewModel::zoomIn()
{
    assertMainThread();
    // Goes out ahead of setZoom(), so a view can prepare the animation before the change arrives.
    // It is sent even when the zoom is already at its limit.
    emit transformAnimationRequested(zoomAnimationMs);
    setZoom(std::min(m_zoom * zoomStep, maximumZoom));
}

void BrainMapViewModel::zoomOut()
{
    assertMainThread();
    emit transformAnimationRequested(zoomAnimationMs);
    setZoom(std::max(m_zoom / zoomStep, minimumZoom));
}

void BrainMapViewModel::zoomToFit(QSizeF canvasSize)
{
    assertMainThread();
    if (m_nodes.isEmpty())
        return;
    double minX = m_nodes.first().position.x(), maxX = minX;
    double minY = m_nodes.first().position.y(), maxY = minY;
    for (const BrainMapNode &node : std::as_const(m_nodes)) {
        minX = std::min(minX, node.position.x());
        maxX = std::max(maxX, node.position.x());
        minY = std::min(minY, node.position.y());
        maxY = std::max(maxY, node.position.y());
    }
    // The 100 leaves a margin of 50 world units on each side and keeps a lone node from giving a
    // division by zero. A graph 900 wide on a canvas 500 wide gives 500 / 1000, or 0.5.
    const double fitX = canvasSize.width() / std::max(maxX - minX + 100, 1.0);
    const double fitY = canvasSize.height() / std::max(maxY - minY + 100, 1.0);
    // The tighter direction decides, so the graph fits both ways, unless the minimum zoom holds it
    // larger than the canvas.
    const double zoom = std::max(std::min({fitX, fitY, maximumZoom}), minimumZoom);
    emit transformAnimationRequested(fitAnimationMs);
    setZoom(zoom);
    // Brings the middle of the bounds to the origin of the view. The offset is in scaled units,
    // hence the factor: bounds from 0 to 400 at a zoom of 0.5 give -100.
    setPanOffset(QPointF(-(minX + maxX) / 2 * zoom, -(minY + maxY) / 2 * zoom));
}
