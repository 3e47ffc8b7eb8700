#pragma once

#include <QWidget>

class AppState;
class BrainMapDisclosureGroup;
class BrainMapSliderRow;
class BrainMapTagGroupsSection;
class BrainMapViewModel;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QScrollArea;
class QVBoxLayout;

// The brain map's floating "Graph Settings" panel: five collapsible sections
// (Filters, Groups, Display, Edges, Forces) whose controls read and write the
// store's settings. It copies no value: every control shows the store's
// current value, and writes only when the user acts on it. The store decides
// whether a change restarts the layout.
class BrainMapSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 248;
    static constexpr int maximumHeight = 560;

    BrainMapSettingsPanel(BrainMapViewModel *vm, AppState *appState, QWidget *parent = nullptr);

    // Back to how a freshly shown panel starts: Filters and Groups open, the
    // other sections closed, no rename under way.
    void reset();

    QList<BrainMapDisclosureGroup *> sections() const { return m_sections; }
    BrainMapDisclosureGroup *section(const QString &title) const;
    BrainMapTagGroupsSection *groupsSection() const { return m_groups; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QAbstractButton *closeButton() const { return m_close; }
    // "Label shows" and "Label size", shown together while labels are not hidden.
    QWidget *labelOptions() const { return m_labelOptions; }
    // The control with this label, or none.
    BrainMapSliderRow *slider(const QString &title) const;
    QComboBox *picker(const QString &label) const;
    QCheckBox *toggle(const QString &label) const;
    QAbstractButton *button(const QString &text) const;

    void resetDotDisplay();
    void resetForces();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BrainMapDisclosureGroup *addSection(QVBoxLayout *list, const QString &title, QWidget *content, bool expanded);
    void refreshValues();

    BrainMapViewModel *m_vm;
    QScrollArea *m_scroll;
    QAbstractButton *m_close;
    BrainMapTagGroupsSection *m_groups;
    QWidget *m_labelOptions = nullptr;
    QList<BrainMapDisclosureGroup *> m_sections;
    QList<BrainMapSliderRow *> m_sliders;
    QComboBox *m_layoutSpeed = nullptr;
    QComboBox *m_labelVisibility = nullptr;
    QComboBox *m_labelMode = nullptr;
    QCheckBox *m_sameNoteEdges = nullptr;
    QCheckBox *m_sameTagEdges = nullptr;
    QCheckBox *m_grayscale = nullptr;
};
