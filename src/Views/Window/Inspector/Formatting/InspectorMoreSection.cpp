/*
 * Shows four paragraph settings of the selection and posts changes to them. The constructor wires
 * the controls to one shared posting helper, and refresh copies the snapshot's values back into
 * them. The constructor does not call refresh, so the owner has to do so before the controls
 * reflect the selection.
 */
#include "InspectorMoreSection.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/Inspector/InspectorViewState.h"

#include <QVBoxLayout>

InspectorMoreSection::InspectorMoreSection(const AppState *appState, InspectorViewState *state, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_state(state)
{
    namespace Key = EditorFormatNotifications::UserInfoKey;
    using namespace InspectorControls;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    InspectorSectionCard *card = InspectorCards::sectionCard(QStringLiteral("Paragraph Behavior"));
    layout->addWidget(card);

    // Captured by value in the handlers below, because this local is gone once the constructor
    // returns while the rows live on.
    const auto post = [this](const QString &key, const QVariant &value) {
        InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setParagraphMetrics, {{key, value}});
    };
    const auto toggle = [this, card, post](const QString &title, const QString &key) {
        auto *row = new ToggleRow(title);
        connect(row, &ToggleRow::toggledByUser, this, [post, key](bool on) { post(key, on); });
        card->addBlock(row);
        return row;
    };
    m_keepLines = toggle(QStringLiteral("Keep Lines Together"), Key::keepsLinesTogether);
    m_keepWithNext = toggle(QStringLiteral("Keep With Next"), Key::keepWithNext);
    m_widow = toggle(QStringLiteral("Widow / Orphan Control"), Key::widowControl);
    // The factor is shown and posted on the same 0 to 1 scale, so a shown 0.3 is posted as 0.3
    // without conversion.
    m_hyphenation = new StepperRow(QStringLiteral("Hyphenation"), 0, 1, 0.1, oneDecimalString);
    connect(m_hyphenation, &StepperRow::valueRequested, this, [post](double value) { post(Key::hyphenationFactor, value); });
    card->addBlock(m_hyphenation);
}

void InspectorMoreSection::refresh()
{
    const EditorSelectionSnapshot &snapshot = m_state->snapshot;
    m_keepLines->setChecked(snapshot.keepsLinesTogether);
    m_keepWithNext->setChecked(snapshot.keepWithNext);
    m_widow->setChecked(snapshot.widowControl);
    m_hyphenation->setValue(snapshot.hyphenationFactor);
}
