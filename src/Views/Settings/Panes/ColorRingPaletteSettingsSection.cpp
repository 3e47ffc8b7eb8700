/*
 * Shows an editable palette and writes each edit back to the preferences. A colour picked in a
 * well goes through setSwatch into m_palette; refresh then brings the preview and the wells up to
 * date, and savePalette stores the whole palette and tells observers. The wells of both rows share
 * one index range, which is also the index into the palette's swatches. Showing the section
 * reloads the stored palette, so the one given to the constructor serves only until then.
 */
#include "ColorRingPaletteSettingsSection.h"

#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsRows.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SemanticFont.h"
#include "Platform/UserDefaults.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// sizeHint and paintEvent both work from these three sizes, so the widget stays as large as what
// it draws.
constexpr int circle = 28;
constexpr int circleSpacing = 8;
constexpr int rowSpacing = 6;

// Clamps every channel to 0…1 before QColor sees it: 1.3 becomes 1.0 and −0.2 becomes 0.0. NaN
// fails both comparisons and becomes 0.0 too.
QColor displayColor(const CodableRGBAColor &swatch)
{
    const auto unit = [](double value) { return value > 1 ? 1.0 : (value >= 0 ? value : 0.0); };
    return QColor::fromRgbF(float(unit(swatch.red)), float(unit(swatch.green)), float(unit(swatch.blue)),
                            float(unit(swatch.alpha)));
}

// The palette as the ring lays it out: rows of six numbered circles.
class PalettePreview final : public QWidget {
public:
    explicit PalettePreview(const ColorRingPalette &palette, QWidget *parent)
        : QWidget(parent), m_palette(palette)
    {
        setObjectName(QStringLiteral("colorRingPreview"));
        setAccessibleName(QStringLiteral("Color Ring preview"));
    }

    // Gaps are counted between circles only, with 4 spare pixels below. Six columns and two rows
    // give 6 × 28 + 5 × 8 = 208 by 2 × 28 + 6 + 4 = 66.
    QSize sizeHint() const override
    {
        const int rows = m_palette.rowCount();
        const int columns = ColorRingPalette::swatchesPerRow;
        return {columns * circle + (columns - 1) * circleSpacing, rows * circle + (rows - 1) * rowSpacing + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont number = font();
        number.setPixelSize(9);
        number.setBold(true);
        painter.setFont(number);
        // Derived from the text colour, so the faint outline contrasts with the background in
        // light and dark themes alike.
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.15f);
        for (int row = 0; row < m_palette.rowCount(); ++row) {
            const QList<CodableRGBAColor> swatches = m_palette.swatchesForRow(row);
            for (int column = 0; column < swatches.size(); ++column) {
                const QRectF bounds(column * (circle + circleSpacing), row * (circle + rowSpacing), circle, circle);
                painter.setPen(Qt::NoPen);
                painter.setBrush(displayColor(swatches.at(column)));
                painter.drawEllipse(bounds);
                painter.setPen(QPen(border, 1));
                painter.setBrush(Qt::NoBrush);
                // The half-pixel inset keeps the 1-pixel pen inside the circle's bounds; centred
                // on the edge, it would spill out and be cut off at the widget's border.
                painter.drawEllipse(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
                const bool dark = ColorRingPaletteSettingsSection::numberIsDark(swatches.at(column));
                painter.setPen(dark ? QColor::fromRgbF(0, 0, 0, 0.7f) : QColor::fromRgbF(1, 1, 1, 0.9f));
                // Numbers restart at 1 in each row, so they name a column and not a palette index.
                painter.drawText(bounds, Qt::AlignCenter, QString::number(column + 1));
            }
        }
    }

private:
    // A reference to the section's own palette: a changed or reassigned palette shows at the next
    // repaint without being handed over again.
    const ColorRingPalette &m_palette;
};

QLabel *rowHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(SemanticFont::font(SemanticFont::Role::subheadline));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// A `perRow` below 1 counts as 1, so each row gets at least one well.
ColorRingPaletteSettingsSection::ColorRingPaletteSettingsSection(int perRow, ColorRingPalette initial, QWidget *parent)
    : QWidget(parent), m_perRow(std::max(1, perRow)), m_palette(std::move(initial))
{
    setObjectName(QStringLiteral("colorRingPaletteSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_preview = new PalettePreview(m_palette, this);
    layout->addWidget(m_preview, 0, Qt::AlignLeft);

    layout->addWidget(rowHeading(QStringLiteral("Row 1"), this));
    m_firstRow = new QVBoxLayout;
    m_firstRow->setSpacing(6);
    layout->addLayout(m_firstRow);
    layout->addWidget(SettingsRows::divider());
    layout->addWidget(rowHeading(QStringLiteral("Row 2"), this));
    m_secondRow = new QVBoxLayout;
    m_secondRow->setSpacing(6);
    layout->addLayout(m_secondRow);

    auto *reset = new QPushButton(QStringLiteral("Reset to Defaults"), this);
    reset->setAccessibleName(reset->text());
    connect(reset, &QPushButton::clicked, this, &ColorRingPaletteSettingsSection::resetToDefaults);
    layout->addWidget(reset, 0, Qt::AlignLeft);

    // The order of these two loops matters: wells are appended as they are made, and refresh takes
    // a well's position in m_wells as its swatch index. With six per row, the first row holds 0…5
    // and the second 6…11.
    for (int i = 0; i < m_perRow; ++i)
        m_firstRow->addWidget(colorPickerRow(i, QStringLiteral("Swatch %1").arg(i + 1)));
    for (int i = 0; i < m_perRow; ++i)
        m_secondRow->addWidget(colorPickerRow(m_perRow + i, QStringLiteral("Swatch %1").arg(i + 1)));
    refresh();
}

// Weighted brightness, with alpha left out. Pure yellow gives 0.299 + 0.587 = 0.886 and a black
// number; pure green gives 0.587, just under the limit, and a white one.
bool ColorRingPaletteSettingsSection::numberIsDark(const CodableRGBAColor &swatch)
{
    return 0.299 * swatch.red + 0.587 * swatch.green + 0.114 * swatch.blue > 0.6;
}

// refresh hides a whole row through the well's parentWidget(), so the well must remain a direct
// child of the row widget.
QWidget *ColorRingPaletteSettingsSection::colorPickerRow(int index, const QString &label)
{
    auto *well = new SettingsColorWell;
    well->setObjectName(QStringLiteral("swatchWell%1").arg(index));
    connect(well, &SettingsColorWell::colorPicked, this, [this, index](const QColor &color) { setSwatch(index, color); });
    m_wells.append(well);
    return SettingsRows::row(label, well);
}

void ColorRingPaletteSettingsSection::refresh()
{
    const qsizetype count = m_palette.swatches.size();
    for (int index = 0; index < m_wells.size(); ++index) {
        // A row is shown only for a swatch the palette has.
        m_wells.at(index)->parentWidget()->setVisible(index < count);
        m_wells.at(index)->setColor(index < count ? displayColor(m_palette.swatches.at(index)) : QColor(Qt::white));
    }
    m_preview->updateGeometry();
    // The hint depends on the palette's row count, so the fixed size is set anew whenever the
    // palette may have changed.
    m_preview->setFixedSize(m_preview->sizeHint());
    m_preview->update();
}

void ColorRingPaletteSettingsSection::setSwatch(int index, const QColor &color)
{
    // An invalid colour is turned down like a bad index: nothing is stored and no notification
    // goes out.
    if (index < 0 || index >= m_palette.swatches.size() || !color.isValid())
        return;
    m_palette.swatches[index] = CodableRGBAColor::fromColor(color);
    refresh();
    savePalette();
}

void ColorRingPaletteSettingsSection::resetToDefaults()
{
    m_palette = ColorRingPalette::defaultPalette();
    refresh();
    savePalette();
}

// Stores before posting, so an observer that reads the preferences in response finds the new
// palette.
void ColorRingPaletteSettingsSection::savePalette()
{
    ColorRingPalette::storeInPreferences(m_palette.toJson());
    NotificationCenter::defaultCenter().post(ColorRingPalette::didChangeNotification);
}

void ColorRingPaletteSettingsSection::loadPalette()
{
    UserDefaults &defaults = UserDefaults::standard();
    const std::optional<QByteArray> stored = defaults.dataValue(ColorRingPalette::preferenceKey);
    // Missing data and data that cannot be decoded both end up as nullopt and take the same
    // branch.
    const std::optional<ColorRingPalette> decoded = stored ? ColorRingPalette::fromJson(*stored) : std::nullopt;
    if (!decoded) {
        // Unreadable data stays stored until the next change overwrites it.
        m_palette = ColorRingPalette::defaultPalette();
    } else {
        // The size test looks at the palette as decoded, before padding. The write goes straight
        // to the preferences and not through savePalette, so filling up a short palette posts no
        // change notification.
        m_palette = decoded->padded();
        if (decoded->swatches.size() < ColorRingPalette::normalCount)
            defaults.setData(ColorRingPalette::preferenceKey, m_palette.toJson());
    }
    refresh();
}

void ColorRingPaletteSettingsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // those keep the palette already in memory.
    if (!event->spontaneous())
        loadPalette();
}
