#pragma once

#include "BrainMapEdge.h"
#include "BrainMapLabelVisibility.h"
#include "BrainMapLayoutSpeed.h"
#include "BrainMapNode.h"
#include "BrainMapRenderEdge.h"

#include "Platform/UuidKey.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class BrainMapLayoutRun;
struct BrainMapLayoutState;
struct NoteRecord;

// The store of one brain map window: the note-and-tag graph, its layout runs,
// the view transform, the panel switches and the persisted display and force
// settings ("settings.brainMap."). Main thread only; only the layout's chunks
// run elsewhere, on private copies.
class BrainMapViewModel final : public QObject {
    Q_OBJECT
public:
    struct TagSummaryEntry {
        QString name;
        QColor color;
        int count = 0;
    };
    using TagColorFunction = std::function<QColor(const QString &tagName)>;

    // A tag shared by this many nodes or more is joined as a band (each node
    // to its next bandWidth in id order) rather than every pair.
    static constexpr int sameTagBandThreshold = 13;
    static constexpr int sameTagBandWidth = 4;
    // A run takes at most this many springs.
    static constexpr int maximumLayoutEdges = 12000;
    // Same-note edges grow with the square of a note's tags; a damaged or
    // foreign store could hold thousands.
    static constexpr int maximumTagsPerNote = 200;
    static constexpr double minimumZoom = 0.1;
    static constexpr double maximumZoom = 5.0;
    static constexpr double zoomStep = 1.35;
    static constexpr int zoomAnimationMs = 250;
    static constexpr int fitAnimationMs = 450;

    // The range of each setting's slider. A stored value outside it (written
    // by hand or by an older build) is clamped on read, so the layout never
    // runs with forces no control could set.
    struct SettingRange {
        double minimum;
        double maximum;
        double clamped(double value) const { return value < minimum ? minimum : (value > maximum ? maximum : value); }
    };
    static constexpr SettingRange labelFontSizeRange{7, 14};
    static constexpr SettingRange nodeRadiusRange{2, 18};
    static constexpr SettingRange nodeOpacityRange{0.1, 1.0};
    static constexpr SettingRange edgeOpacityRange{0, 1};
    static constexpr SettingRange repulsionRange{500, 8000};
    static constexpr SettingRange springLengthRange{50, 400};
    static constexpr SettingRange sameNoteSpringStrengthRange{0.002, 0.08};
    static constexpr SettingRange sameTagSpringStrengthRange{0.005, 0.1};
    static constexpr SettingRange gravityRange{0.001, 0.05};
    static constexpr SettingRange dampingRange{0.7, 0.98};

    static inline const QString showSameNoteEdgesKey = QStringLiteral("settings.brainMap.showSameNoteEdges");
    static inline const QString showSameTagEdgesKey = QStringLiteral("settings.brainMap.showSameTagEdges");
    static inline const QString sameNoteEdgeOpacityKey = QStringLiteral("settings.brainMap.sameNoteEdgeOpacity");
    static inline const QString sameTagEdgeOpacityKey = QStringLiteral("settings.brainMap.sameTagEdgeOpacity");
    static inline const QString labelModeKey = QStringLiteral("settings.brainMap.labelMode");
    static inline const QString layoutSpeedKey = QStringLiteral("settings.brainMap.layoutSpeed");
    static inline const QString grayscaleModeKey = QStringLiteral("settings.brainMap.grayscaleMode");
    static inline const QString nodeOpacityKey = QStringLiteral("settings.brainMap.nodeOpacity");
    static inline const QString nodeRadiusKey = QStringLiteral("settings.brainMap.nodeRadius");
    static inline const QString showNodeLabelsKey = QStringLiteral("settings.brainMap.showNodeLabels");
    static inline const QString labelVisibilityKey = QStringLiteral("settings.brainMap.labelVisibility");
    static inline const QString labelFontSizeKey = QStringLiteral("settings.brainMap.labelFontSize");
    static inline const QString repulsionKey = QStringLiteral("settings.brainMap.repulsion");
    static inline const QString springLengthKey = QStringLiteral("settings.brainMap.springLength");
    static inline const QString sameNoteSpringStrengthKey =
        QStringLiteral("settings.brainMap.sameNoteSpringStrength");
    static inline const QString sameTagSpringStrengthKey = QStringLiteral("settings.brainMap.sameTagSpringStrength");
    // The single spring strength of earlier versions; read, never written.
    static inline const QString legacySpringStrengthKey = QStringLiteral("settings.brainMap.springStrength");
    static inline const QString gravityKey = QStringLiteral("settings.brainMap.gravity");
    static inline const QString dampingKey = QStringLiteral("settings.brainMap.damping");

    // Reads the settings from the standard defaults, writing back each one found.
    explicit BrainMapViewModel(QObject *parent = nullptr);
    ~BrainMapViewModel() override;

    // --- Graph -----------------------------------------------------------
    const QList<BrainMapNode> &nodes() const { return m_nodes; }
    const QList<BrainMapEdge> &edges() const { return m_edges; }
    const QList<BrainMapRenderEdge> &renderEdges() const { return m_renderEdges; }
    // The render edges of the shown types: what the canvas draws and a run
    // takes its springs from.
    const QList<BrainMapRenderEdge> &activeRenderEdges() const { return m_activeRenderEdges; }
    // The node's position in nodes(), or -1.
    int indexOfNode(const QString &id) const;
    const std::optional<QString> &selectedNodeID() const { return m_selectedNodeID; }
    void setSelectedNodeID(std::optional<QString> id);
    std::optional<BrainMapNode> selectedNode() const;
    // One entry per tag, by name in case-insensitive locale order.
    QList<TagSummaryEntry> tagSummary() const;

    // Replaces the graph with one node per (note, tag), keeping the positions
    // of surviving nodes, and starts a run for the layout speed.
    void rebuild(const QList<NoteRecord> &notes, const TagColorFunction &tagColor);
    static QString nodeID(const QUuid &noteID, const QString &tagName);
    // The ids a rebuild makes of these notes: nothing of notes directly in the
    // Trash, each tag once, at most maximumTagsPerNote tags per note.
    static QSet<QString> nodeIDs(const QList<NoteRecord> &notes);
    // A note's tags as the graph takes them, or none for a Trash note.
    static QStringList graphTags(const NoteRecord &note);
    // Whether a rebuild from these notes would make exactly the graph's
    // nodes. Checked on every autosave, so it compares each note's tags with
    // the ones the graph took from it, without forming any id.
    bool hasNodesFor(const QList<NoteRecord> &notes) const;

    // --- Layout ----------------------------------------------------------
    bool isSimulating() const { return m_isSimulating; }
    BrainMapLayoutSpeed layoutSpeed() const { return m_layoutSpeed; }
    void setLayoutSpeed(BrainMapLayoutSpeed speed);
    int tickCount() const { return m_tickCount; }
    quint64 layoutGeneration() const { return m_layoutGeneration; }
    void runLayout(int maxIterations, int chunkSize, bool publishesIntermediateFrames);
    // What a run starts from: the nodes' positions, velocities and pins, the
    // first maximumLayoutEdges active render edges, the force settings and
    // the tick count.
    BrainMapLayoutState layoutState() const;
    void cancelLayout();
    // Ignored unless it holds one position per node.
    void applyLayoutState(const BrainMapLayoutState &state);

    // --- View ------------------------------------------------------------
    const std::optional<QString> &highlightedTag() const { return m_highlightedTag; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QPointF panOffset() const { return m_panOffset; }
    void setPanOffset(QPointF offset);
    bool showToolbar() const { return m_showToolbar; }
    void setShowToolbar(bool show);
    bool showTagIndex() const { return m_showTagIndex; }
    void setShowTagIndex(bool show);
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);

    // --- Persisted settings (stored and written as given, never clamped) --
    bool showSameNoteEdges() const { return m_showSameNoteEdges; }
    void setShowSameNoteEdges(bool show);
    bool showSameTagEdges() const { return m_showSameTagEdges; }
    void setShowSameTagEdges(bool show);
    double nodeRadius() const { return m_nodeRadius; }
    void setNodeRadius(double radius);
    bool showNodeLabels() const { return m_showNodeLabels; }
    void setShowNodeLabels(bool show);
    BrainMapLabelVisibility labelVisibility() const { return m_labelVisibility; }
    void setLabelVisibility(BrainMapLabelVisibility visibility);
    double labelFontSize() const { return m_labelFontSize; }
    void setLabelFontSize(double size);
    double nodeOpacity() const { return m_nodeOpacity; }
    void setNodeOpacity(double opacity);
    double sameNoteEdgeOpacity() const { return m_sameNoteEdgeOpacity; }
    void setSameNoteEdgeOpacity(double opacity);
    double sameTagEdgeOpacity() const { return m_sameTagEdgeOpacity; }
    void setSameTagEdgeOpacity(double opacity);
    // 0 the tag name, 1 the note title, 2 both, 3 (or any other) none.
    int labelMode() const { return m_labelMode; }
    void setLabelMode(int mode);
    bool grayscaleMode() const { return m_grayscaleMode; }
    void setGrayscaleMode(bool on);
    double repulsion() const { return m_repulsion; }
    void setRepulsion(double value);
    double springLength() const { return m_springLength; }
    void setSpringLength(double value);
    double sameNoteSpringStrength() const { return m_sameNoteSpringStrength; }
    void setSameNoteSpringStrength(double value);
    double sameTagSpringStrength() const { return m_sameTagSpringStrength; }
    void setSameTagSpringStrength(double value);
    double gravity() const { return m_gravity; }
    void setGravity(double value);
    double damping() const { return m_damping; }
    void setDamping(double value);

    // --- Interactions ----------------------------------------------------
    // Stops the layout (whether or not the id is known), then places the node.
    void moveNode(const QString &id, QPointF position);
    void togglePin(const QString &id);
    // Highlights the nodes of exactly this tag; none clears every highlight.
    void setHighlight(std::optional<QString> tag);
    void zoomIn();
    void zoomOut();
    // Zooms so that every node fits the canvas with 50 units to spare, centred.
    void zoomToFit(QSizeF canvasSize);

signals:
    void nodesChanged();
    // The edges, and with them the render edges.
    void edgesChanged();
    void activeRenderEdgesChanged();
    void isSimulatingChanged();
    void layoutSpeedChanged();
    void selectedNodeIDChanged();
    void highlightedTagChanged();
    void zoomChanged();
    void panOffsetChanged();
    void panelVisibilityChanged();
    // Any display or force setting.
    void settingsChanged();
    // Emitted by the zoom buttons and fit just before they change the
    // transform: a view may ease towards the new one over this time.
    void transformAnimationRequested(int durationMs);

private:
    void loadSettings();
    void refreshRenderEdges();
    void refreshActiveRenderEdges();
    void startLayoutForSpeed();
    void finishLayout(quint64 generation, const BrainMapLayoutState &state);
    void setIsSimulating(bool simulating);

    QList<BrainMapNode> m_nodes;
    QHash<QString, int> m_nodeIndex;
    // The tags each note gave the graph (the note's own list where it was
    // taken whole, so an unchanged note compares by shared data).
    QHash<UuidKey, QStringList> m_graphTagsByNote;
    // Two notes of one id: only the id sets compare them correctly.
    bool m_noteIDsRepeat = false;
    QList<BrainMapEdge> m_edges;
    QList<BrainMapRenderEdge> m_renderEdges;
    QList<BrainMapRenderEdge> m_activeRenderEdges;
    bool m_isSimulating = false;
    BrainMapLayoutSpeed m_layoutSpeed = BrainMapLayoutSpeed::fast;
    int m_tickCount = 0;
    QPointer<BrainMapLayoutRun> m_layoutTask;
    quint64 m_layoutGeneration = 0;
    std::optional<QString> m_selectedNodeID;
    std::optional<QString> m_highlightedTag;
    double m_zoom = 0.85;
    QPointF m_panOffset;
    bool m_showToolbar = true;
    bool m_showTagIndex = true;
    bool m_showSettings = false;
    bool m_showSameNoteEdges = true;
    bool m_showSameTagEdges = true;
    double m_nodeRadius = 4;
    bool m_showNodeLabels = true;
    BrainMapLabelVisibility m_labelVisibility = BrainMapLabelVisibility::focused;
    double m_labelFontSize = 9;
    double m_nodeOpacity = 1;
    double m_sameNoteEdgeOpacity = 0.3;
    double m_sameTagEdgeOpacity = 0.55;
    int m_labelMode = 0;
    bool m_grayscaleMode = false;
    double m_repulsion = 3500;
    double m_springLength = 160;
    double m_sameNoteSpringStrength = 0.012;
    double m_sameTagSpringStrength = 0.035;
    double m_gravity = 0.01;
    double m_damping = 0.87;
};
