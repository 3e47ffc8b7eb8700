/*
 * Lists the saved themes as clickable rows under a header whose plus button opens a field for
 * saving the current appearance. The library holds the data: a click or a save only calls into it,
 * and its three change signals lead back to rebuildRows, which replaces the whole list. Rows are
 * not updated in place; name, dots and active mark are fixed when a row is made. The library is
 * kept by reference and must outlive the picker.
 */
#include "QuickSettingsThemePicker.h"

#include "QuickSettingsDisplay.h"

#include "Platform/MainThread.h"
#include "Platform/SemanticFont.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/SignalColors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace {

// One saved theme: two colour dots, the name on one line, and a checkmark
// while it is the active theme. The whole row is clickable.
class ThemeRow final : public QAbstractButton {
public:
    ThemeRow(const QString &name, std::pair<QColor, QColor> dots, bool active, QWidget *parent)
        : QAbstractButton(parent), m_dots(std::move(dots))
    {
        setObjectName(QStringLiteral("themeRow"));
        setText(name);
        setAccessibleName(name);
        setProperty("active", active);
        setFont(SemanticFont::font(SemanticFont::Role::caption));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() fill
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width is nominal, since long names are elided and the size policy lets the row grow. The
    // extra 6 in height matches the 3-pixel insets above and below the content.
    QSize sizeHint() const override { return {120, std::max(fontMetrics().height(), 10) + 6}; }
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            QColor hover = palette().color(QPalette::WindowText);
            hover.setAlphaF(isDown() ? 0.10f : 0.06f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        const QRectF content = QRectF(rect()).adjusted(6, 3, -6, -3);
        double x = content.left();
        const double centreY = content.center().y();
        for (const QColor &dot : {m_dots.first, m_dots.second}) {
            const QRectF circle(x, centreY - 4, 8, 8);
            painter.setPen(QPen(QColor(255, 255, 255, 51), 0.5));
            painter.setBrush(dot);
            painter.drawEllipse(circle);
            x += 8 + 2;
        }
        // The loop leaves x 2 past the second dot; this widens the gap to 6. With content starting
        // at 6, the dots span 6 to 14 and 16 to 24, and the name starts at 30.
        x += 6 - 2;
        const bool active = property("active").toBool();
        const double checkWidth = active ? 12 : 0;
        // In a row 200 wide the name gets 164, or 146 when 12 for the tick and a gap of 6 are set
        // aside. The floor of 0 covers rows too narrow for even that.
        const double nameWidth = std::max(0.0, content.right() - x - checkWidth - (active ? 6 : 0));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(x, content.top(), nameWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, int(nameWidth)));
        if (active) {
            QFont bold = font();
            bold.setPixelSize(9);
            bold.setBold(true);
            painter.setFont(bold);
            const QColor green = SignalColors::readableOn(SignalColors::green(), SignalColors::window(palette()),
                                                          ColorContrast::iconMinimum);
            painter.setPen(QPen(green, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QRectF mark(content.right() - 9, centreY - 4, 9, 8);
            QPainterPath tick;
            tick.moveTo(mark.left(), mark.center().y());
            tick.lineTo(mark.left() + mark.width() * 0.38, mark.bottom());
            tick.lineTo(mark.right(), mark.top());
            // Without this the open path would be filled with the second dot's colour, which is
            // still set as the brush.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        }
    }

private:
    std::pair<QColor, QColor> m_dots;
};

} // namespace

QuickSettingsThemePicker::QuickSettingsThemePicker(AppearanceThemeLibrary &library, QWidget *parent)
    : QWidget(parent), m_library(library)
{
    using InspectorCards::Tone;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(InspectorCards::label(tr("Themes"), SemanticFont::Role::caption, Tone::secondary, QFont::DemiBold));
    header->addStretch(1);
    m_addButton = new InspectorCards::ToneSymbolButton(QStringLiteral("plus.circle"), Tone::secondary,
                                                       tr("Save current appearance as a theme"), this);
    m_addButton->setIconSize(QSize(14, 14));
    header->addWidget(m_addButton);
    column->addLayout(header);
    connect(m_addButton, &QToolButton::clicked, this, [this] { setSaveFieldShown(!m_showSaveField); });

    m_saveRow = new QWidget(this);
    auto *saveRow = new QHBoxLayout(m_saveRow);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->setSpacing(6);
    m_nameField = new QLineEdit(m_saveRow);
    m_nameField->setPlaceholderText(tr("Name"));
    m_nameField->setAccessibleName(tr("Name"));
    m_nameField->setFont(SemanticFont::font(SemanticFont::Role::caption));
    m_saveButton = new QPushButton(tr("Save"), m_saveRow);
    m_saveButton->setAccessibleName(tr("Save"));
    m_saveButton->setEnabled(false);
    saveRow->addWidget(m_nameField, 1);
    saveRow->addWidget(m_saveButton);
    column->addWidget(m_saveRow);
    m_saveRow->hide();
    connect(m_nameField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_saveButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_nameField, &QLineEdit::returnPressed, this, &QuickSettingsThemePicker::saveTheme);
    connect(m_saveButton, &QPushButton::clicked, this, &QuickSettingsThemePicker::saveTheme);

    m_emptyLabel = InspectorCards::label(tr("No saved themes"), SemanticFont::Role::caption, Tone::tertiary);
    column->addWidget(m_emptyLabel);
    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addLayout(m_list);

    connect(&m_library, &AppearanceThemeLibrary::themeBundlesChanged, this, &QuickSettingsThemePicker::rebuildRows);
    connect(&m_library, &AppearanceThemeLibrary::activeThemeIDChanged, this, &QuickSettingsThemePicker::rebuildRows);
    // The mode decides which variant of a theme the dots are taken from, so a switch of mode needs
    // new rows too.
    connect(&m_library, &AppearanceThemeLibrary::activeModeChanged, this, &QuickSettingsThemePicker::rebuildRows);
    rebuildRows();
}

std::pair<QColor, QColor> QuickSettingsThemePicker::dotColors(const AppearanceThemeBundle &bundle,
                                                               AppearanceThemeMode mode)
{
    // The first dot is the window backdrop and the second the page paper. Components out of range
    // are clamped, and alpha is left at its default of 1.
    const AppearanceTheme &theme = bundle.variant(mode);
    return {QuickSettingsDisplay::displayColor(theme.windowBackdropRed, theme.windowBackdropGreen,
                                               theme.windowBackdropBlue),
            QuickSettingsDisplay::displayColor(theme.pagePaperBackgroundRed, theme.pagePaperBackgroundGreen,
                                               theme.pagePaperBackgroundBlue)};
}

void QuickSettingsThemePicker::setSaveFieldShown(bool shown)
{
    // The flag, not isVisible(), drives the plus button's toggle, since isVisible() is also false
    // while a parent is hidden. Hiding keeps typed text, so a half-entered name is there when the
    // field reopens.
    m_showSaveField = shown;
    m_saveRow->setVisible(shown);
    if (shown)
        m_nameField->setFocus();
}

void QuickSettingsThemePicker::saveTheme()
{
    assertMainThread();
    const QString name = m_nameField->text().trimmed();
    // Return reaches this even while the Save button is disabled, so a blank name has to be
    // stopped here too.
    if (name.isEmpty())
        return;
    m_library.saveCurrentAsTheme(name);
    // Clearing also fires textChanged, which disables the Save button again for the next time.
    m_nameField->clear();
    setSaveFieldShown(false);
}

void QuickSettingsThemePicker::rebuildRows()
{
    assertMainThread();
    // A row may be the sender of the click that led here: let it go later.
    for (QAbstractButton *row : std::as_const(m_rows)) {
        // Deletion waits for the event loop, so the old row is taken out of the layout and hidden
        // now to keep it from showing beside its replacement.
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();

    const AppearanceThemeMode mode = m_library.activeMode();
    const std::optional<QUuid> activeID = m_library.activeThemeID();
    for (const AppearanceThemeBundle &bundle : m_library.themeBundles()) {
        // With no active theme the empty optional equals no id, and no row gets a tick.
        auto *row = new ThemeRow(bundle.name, dotColors(bundle, mode), activeID == bundle.id, this);
        // Only the id is captured, by value, because the bundle reference ends with this pass of
        // the loop; the mode is asked for at the time of the click.
        const QUuid id = bundle.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            assertMainThread();
            m_library.applyTheme(id, m_library.activeMode());
        });
        m_list->addWidget(row);
        // Shown now rather than on the next turn of the event loop.
        row->show();
        m_rows.append(row);
    }
    m_emptyLabel->setVisible(m_rows.isEmpty());
}
