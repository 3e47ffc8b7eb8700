/*
 * Builds and paints the bar, with the shared preferences as the centre of its control flow. The
 * mode menu and the lock only write a preference; its change signal then schedules a coalesced
 * refresh(), which reads the settings back into the widgets. The body text arrives separately
 * through setBodyText() and touches only the word count. surfaceColor() feeds both the painting
 * and the choice of text colour, so contrast is judged against what is really drawn.
 */
#include "EditorStatusBar.h"

#include "BottomRoundedEditorSurfaceShape.h"
#include "EditorPaneCanvas.h"
#include "EditorPaneSettings.h"
#include "EditorStatusBubble.h"

#include "Utilities/Process/CoalescedCall.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QFont captionFont(const QFont &base)
{
    QFont font = base;
    // Two points smaller, but not below 8: 13 becomes 11 and 9 becomes 8. A font sized in pixels
    // reports -1 points and so ends at 8 too.
    font.setPointSizeF(std::max(base.pointSizeF() - 2, 8.0));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

EditorStatusBar::EditorStatusBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    // The row is placed by layoutRow(), not by a layout on the bar, so that it can be narrower
    // than the bar and centred in it.
    m_row = new QWidget(this);
    auto *layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(12, 0, 12, 0);

    m_modeButton = new QToolButton(m_row);
    m_modeButton->setAutoRaise(true);
    m_modeButton->setPopupMode(QToolButton::InstantPopup);
    m_modeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_modeButton->setFont(captionFont(font()));
    auto *menu = new QMenu(m_modeButton);
    for (const QString &mode :
         {EditorPaneSettings::richTextMode, EditorPaneSettings::plainTextMode, EditorPaneSettings::markdownMode}) {
        // The mode is captured by value because the loop variable is gone by the time the action
        // fires.
        menu->addAction(mode, this, [mode] { UserDefaults::standard().setString(EditorPaneSettings::editorMode, mode); });
    }
    m_modeButton->setMenu(menu);

    m_wordCountLabel = new QLabel(m_row);
    m_wordCountLabel->setFont(captionFont(font()));

    m_lockButton = new EditorStatusBubble(m_row);
    connect(m_lockButton, &QAbstractButton::clicked, this, &EditorStatusBar::toggleLock);

    layout->addWidget(m_modeButton);
    layout->addStretch(1);
    layout->addWidget(m_wordCountLabel);
    layout->addStretch(1);
    auto *trailing = new QHBoxLayout;
    trailing->setSpacing(8);
    trailing->addWidget(m_lockButton);
    layout->addLayout(trailing);

    // Restyling relays the row: once for a whole theme's keys.
    auto *settingsRefresh = new CoalescedCall(this, [this] { refresh(); });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, settingsRefresh, &CoalescedCall::schedule);
    // m_countedText holds nothing yet, which differs from holding an empty text, so this call gets
    // past the unchanged check and gives the label its first wording.
    setBodyText(QString());
    refresh();
}

void EditorStatusBar::setBodyText(const QString &text)
{
    // The pane hands the text over on every refresh; only a changed text is counted again.
    if (m_countedText && *m_countedText == text)
        return;
    setBodyText(text, NoteVersionHistoryStore::wordCount(text));
}

// The text is remembered along with the count, so a later call with the same text alone keeps this
// number. The caller must therefore pass a count that belongs to the text.
void EditorStatusBar::setBodyText(const QString &text, qint64 words)
{
    m_countedText = text;
    m_wordCount = words;
    // %L1 groups digits by locale, so 1234 reads 1,234 in English.
    m_wordCountLabel->setText(tr("%L1 words").arg(m_wordCount));
    m_wordCountLabel->setAccessibleName(m_wordCountLabel->text());
}

int EditorStatusBar::contentRowWidth()
{
    // A text column of 612 gives 588; one narrower than 24 gives 0.
    return std::max(0, int(std::lround(EditorPaneSettings::textColumnWidth() - 24)));
}

void EditorStatusBar::refresh()
{
    const QString label = EditorPaneSettings::editorModeLabel();
    m_modeButton->setText(label);
    m_modeButton->setToolTip(tr("Editor mode: %1").arg(label));
    m_modeButton->setAccessibleName(m_modeButton->toolTip());

    const QColor textColor = chromeTextColor();
    // The label draws its text with WindowText and the tool button with ButtonText, so both roles
    // are set on each.
    for (QWidget *widget : {static_cast<QWidget *>(m_modeButton), static_cast<QWidget *>(m_wordCountLabel)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, textColor);
        palette.setColor(QPalette::ButtonText, textColor);
        widget->setPalette(palette);
    }

    const bool locked = EditorPaneSettings::boolValue(EditorPaneSettings::editorPaneLocked);
    m_lockButton->configure(locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"),
                            locked ? tr("Unlock editor width") : tr("Lock editor width"), locked);
    m_lockButton->setTint(textColor);
    // The row's width comes from the settings and can change without a resize event.
    layoutRow();
    update();
}

void EditorStatusBar::toggleLock()
{
    const bool locked = !EditorPaneSettings::boolValue(EditorPaneSettings::editorPaneLocked);
    // Stored before the signal goes out, so a listener that reads the preference finds the new
    // value. The button's own look follows with refresh().
    UserDefaults::standard().setBool(EditorPaneSettings::editorPaneLocked, locked);
    emit editorLockToggled(locked);
}

QColor EditorStatusBar::chromeTextColor() const
{
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor wanted = EditorPaneSettings::colorEnabled(EditorPaneSettings::editorChromeText)
        ? EditorPaneSettings::clampedColor(EditorPaneSettings::editorChromeText)
        : secondary;
    // The surface may be translucent; it is laid over the window colour first because contrast
    // needs the opaque result. The candidates then go in order of preference: the chosen colour,
    // the placeholder colour, the window text.
    const QColor surface = ColorContrast::composited(surfaceColor(), palette().color(QPalette::Window));
    return ColorContrast::firstReadable({wanted, secondary, palette().color(QPalette::WindowText)}, surface);
}

QColor EditorStatusBar::surfaceColor() const
{
    using namespace EditorPaneSettings;
    // Glass needs both switches on, and then takes precedence over a chosen background colour. A
    // negative opacity means that nothing is filled.
    if (boolValue(statusBarQuillEnabled) && boolValue(quillEnabled)) {
        const double opacity = glassOpacity(doubleValue(statusBarQuillStrength));
        return opacity >= 0 ? EditorPaneCanvas::glassColor(palette(), opacity) : QColor(Qt::transparent);
    }
    if (colorEnabled(statusBarBackground))
        return clampedColor(statusBarBackground);
    return palette().color(QPalette::Window);
}

void EditorStatusBar::layoutRow()
{
    // Never wider than the bar: on a narrow pane the ends stay in sight.
    const int rowWidth = std::min(contentRowWidth(), width());
    // Centred: a 588 row in a bar of 900 starts at 156, while a bar of 400 cuts the row to 400 and
    // starts it at 0.
    m_row->setGeometry((width() - rowWidth) / 2, 0, rowWidth, height());
}

void EditorStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

void EditorStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any filling, so that the surface and the hairline both keep to the rounded shape.
    painter.setClipPath(BottomRoundedEditorSurfaceShape::path(rect(), cornerRadius));

    painter.fillRect(rect(), surfaceColor());

    QColor hairline = palette().color(QPalette::WindowText);
    hairline.setAlphaF(0.08f);
    painter.fillRect(QRect(0, 0, width(), 1), hairline);
}
