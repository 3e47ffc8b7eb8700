/*
 * Lets the user create or edit a chart in a modal dialog and hands back the finished block, or
 * nothing when it is cancelled. The view copies the given chart into its own fields and a list of
 * text rows, and the controls write each edit straight into that copy. The row widgets are only a
 * picture of the list and are rebuilt whenever a row is added or removed. Saving parses every row,
 * builds a fresh block and emits it; the dialog stores the block before it closes, so the caller
 * can read it once the modal loop returns.
 */
#include "QXChartEditorPanel.h"

#include "Platform/MainThread.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/AlertTurn.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Views/Window/SignalColors.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace QXChartEditorPanel {

namespace {

// Built on first use, so it can be set or read from other static initialisers. While it tests
// false, runModal() shows the real dialog.
ModalRunner &modalRunner()
{
    static ModalRunner runner;
    return runner;
}

} // namespace

std::optional<QXChartBlock> runModal(QXChartKind initialKind, const std::optional<QXChartBlock> &existing,
                                     QWidget *parentWindow)
{
    assertMainThread();
    if (modalRunner())
        return modalRunner()(initialKind, existing, parentWindow);
    // Any widget may be passed: window() finds its top-level window, which becomes the dialog's
    // parent. With null the dialog has no parent.
    QWidget *window = parentWindow ? parentWindow->window() : nullptr;
    QXChartEditorDialog dialog(initialKind, existing, window);
    // In its turn, as alerts are.
    AlertTurn::exec(dialog, window);
    return dialog.savedBlock();
}

// A runner set here replaces the whole dialog, and its return value becomes runModal()'s. Setting
// an empty one brings the dialog back.
void setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

} // namespace QXChartEditorPanel

namespace {

// A keyboard focus ring's width outside its control, with its halo.
constexpr int rowRingRoom = 4;

QColor toQColor(const QXChartRGBAColor &color)
{
    const QXChartRGBAColor c = color.normalized();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The colour over a checkerboard, so transparency shows.
QIcon swatchIcon(const QXChartRGBAColor &color, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // Grey cells of 6 pixels start at x = 0 in even rows and x = 6 in odd ones, then repeat every
    // 12. At y = 6 the start is (6 / 6) % 2 * 6 = 6.
    for (int y = 0; y < size.height(); y += 6)
        for (int x = (y / 6) % 2 * 6; x < size.width(); x += 12)
            painter.fillRect(x, y, 6, 6, QColor(204, 204, 204));
    // Blends over the grid: an opaque colour hides it, and alpha 0 leaves it fully visible.
    painter.fillRect(pixmap.rect(), toQColor(color));
    painter.setPen(QColor(0, 0, 0, 90));
    // A one-pixel outline falls one pixel beyond the rectangle's right and bottom edges, so the
    // rectangle is shrunk to keep it inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    // Painting has to finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// A symbol in the button's text colour, tinted anew on a theme switch: the
// icon theme draws it for one mode only.
void showSymbol(QAbstractButton *button, const QString &symbol)
{
    PaletteFollowing::follow(button, [button, symbol] {
        button->setIcon(SystemSymbolIcons::tintedIcon(symbol, button->palette().color(QPalette::ButtonText)));
    });
}

// Shows a colour but doesn't hold it: the caller connects the click and must set a new swatch
// after changing the colour. The icon is 12 pixels narrower than the button, so a width of 44
// gives a 32 by 16 swatch.
QPushButton *colorWell(const QXChartRGBAColor &color, int width, const QString &name)
{
    auto *well = new QPushButton;
    well->setObjectName(QStringLiteral("colorWell"));
    well->setFixedWidth(width);
    well->setIconSize(QSize(width - 12, 16));
    well->setIcon(swatchIcon(color, well->iconSize()));
    well->setAccessibleName(name);
    well->setToolTip(name);
    return well;
}

QLabel *captionLabel(const QString &text, bool semibold)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// An existing chart's kind wins over `initialKind`. The fields and rows start from a normalized
// copy, while m_existing keeps the block as given, for the identity and size that commit() carries
// over.
QXChartEditorView::QXChartEditorView(QXChartKind initialKind, const std::optional<QXChartBlock> &existing,
                                     QWidget *parent)
    : QWidget(parent)
    , m_existing(existing)
    , m_kind(initialKind)
    , m_backgroundColor(QXChartBlock::defaultBackgroundColor())
{
    const std::optional<QXChartBlock> normalized = existing ? std::optional(existing->normalized()) : std::nullopt;
    const QList<QXChartDataPoint> points = normalized ? normalized->dataPoints : QXChartBlock::defaultDataPoints();
    if (normalized) {
        m_kind = normalized->kind;
        m_title = normalized->title;
        m_caption = normalized->caption;
        m_backgroundColor = normalized->backgroundColor;
    }
    const auto &palette = QXChartRGBAColor::defaultPointPalette();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QXChartDataPoint &point = points[i];
        // Values are held as text, so half-typed input can stay in a row until commit() parses it.
        // A point without a colour takes one from the palette by position, starting over after the
        // last, and is then saved with that colour.
        m_rows.append({point.id, point.label, valueText(point.value),
                       point.color.value_or(palette[i % palette.size()]).normalized()});
    }

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);

    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(0);
    auto *kindLabel = new QLabel(tr("Chart Type"));
    kindRow->addWidget(kindLabel);
    kindRow->addSpacing(10);
    m_kindGroup = new QButtonGroup(this);
    const QStringList titles = {tr("Bar"), tr("Line"), tr("Pie"), tr("Donut")};
    // The titles are matched to the kinds by position, so both lists must keep the same order and
    // length. The index is also the button's id, which the click handler turns back into a kind.
    const QList<QXChartKind> kinds = QXChartKinds::all();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        auto *button = new QPushButton(titles[i]);
        button->setCheckable(true);
        // Without this, Return on a focused button in a dialog would press that button instead of
        // the default one, Insert or Update.
        button->setAutoDefault(false);
        button->setChecked(kinds[i] == m_kind);
        button->setAccessibleName(titles[i]);
        // The chosen kind filled in the accent colour, in every theme.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { padding: 4px 14px; border: 1px solid palette(mid); border-radius: 5px;"
            " background: palette(button); color: palette(button-text); }"
            "QPushButton:checked { background: palette(highlight); border-color: palette(highlight);"
            " color: palette(highlighted-text); }"));
        m_kindGroup->addButton(button, int(i));
        kindRow->addWidget(button);
    }
    kindRow->addStretch();
    connect(m_kindGroup, &QButtonGroup::idClicked, this, [this, kinds](int id) { m_kind = kinds.at(id); });
    stack->addLayout(kindRow);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    for (auto [placeholder, field] : {std::pair{tr("Title"), &m_title}, std::pair{tr("Caption"), &m_caption}}) {
        auto *edit = new QLineEdit(*field);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        QString *target = field;
        // Writes each keystroke into m_title or m_caption, so commit() never has to ask the line
        // edits. The view is the connection's context, so the handler can't run after those
        // members are gone.
        connect(edit, &QLineEdit::textEdited, this, [target](const QString &text) { *target = text; });
        texts->addWidget(edit);
    }
    stack->addLayout(texts);

    auto *background = new QVBoxLayout;
    background->setSpacing(8);
    background->addWidget(captionLabel(tr("Background"), true));
    auto *control = new QFrame;
    control->setObjectName(QStringLiteral("chartColorControl"));
    control->setAccessibleName(tr("Background"));
    // The id selector limits the tint and the rounded corners to this frame; a bare rule would
    // also reach the label and buttons inside it.
    control->setStyleSheet(QStringLiteral("#chartColorControl { background: rgba(128, 128, 128, 26); border-radius: 8px; }"));
    auto *controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(10, 8, 10, 8);
    controlRow->setSpacing(8);
    controlRow->addWidget(captionLabel(tr("Background"), false));
    controlRow->addStretch();
    m_backgroundWell = colorWell(m_backgroundColor, 44, tr("Background Color"));
    connect(m_backgroundWell, &QPushButton::clicked, this, [this] {
        // Changes the member in place, or leaves it alone when the picker is cancelled; redrawing
        // the swatch is right in both cases.
        chooseColor(tr("Background"), m_backgroundColor);
        m_backgroundWell->setIcon(swatchIcon(m_backgroundColor, m_backgroundWell->iconSize()));
    });
    controlRow->addWidget(m_backgroundWell);
    auto *clear = new QPushButton(tr("Clear"));
    clear->setFlat(true);
    clear->setAutoDefault(false);
    clear->setAccessibleName(tr("Clear"));
    connect(clear, &QPushButton::clicked, this, [this] {
        // Only the opacity goes; red, green and blue stay in the block.
        m_backgroundColor.alpha = 0;
        m_backgroundWell->setIcon(swatchIcon(m_backgroundColor, m_backgroundWell->iconSize()));
    });
    controlRow->addWidget(clear);
    background->addWidget(control);
    stack->addLayout(background);

    auto *data = new QVBoxLayout;
    data->setSpacing(8);
    auto *header = new QHBoxLayout;
    // In step with the rows below, inset by their keyboard rings' room.
    header->setContentsMargins(rowRingRoom, 0, rowRingRoom, 0);
    header->addWidget(captionLabel(tr("Label"), true), 1);
    auto *valueHeader = captionLabel(tr("Value"), true);
    // The widths 104, 48 and 28 repeat those of the value field, colour well and remove button in
    // buildRows(). Change them together, or the headings drift off their columns.
    valueHeader->setFixedWidth(104);
    header->addWidget(valueHeader);
    auto *colorHeader = captionLabel(tr("Color"), true);
    colorHeader->setFixedWidth(48);
    header->addWidget(colorHeader);
    header->addSpacing(28);
    data->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(150);
    // Always shown, so the rows don't change width when they begin to overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(scroll);
    scroll->setAccessibleName(tr("Data Rows"));
    m_rowsHost = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    // Room for a focus ring around the row controls on the scroll area's
    // edges, which would cut it off.
    m_rowsLayout->setContentsMargins(rowRingRoom, rowRingRoom, rowRingRoom, rowRingRoom);
    m_rowsLayout->setSpacing(6);
    // The host must have its layout before this call. It then belongs to the scroll area and stays
    // in place while buildRows() swaps the lines inside it.
    scroll->setWidget(m_rowsHost);
    data->addWidget(scroll, 1);
    auto *add = new QPushButton(tr("Add Row"));
    showSymbol(add, QStringLiteral("plus"));
    add->setAutoDefault(false);
    add->setAccessibleName(tr("Add Row"));
    connect(add, &QPushButton::clicked, this, &QXChartEditorView::addRow);
    data->addWidget(add, 0, Qt::AlignLeft);
    stack->addLayout(data, 1);

    m_errorLabel = captionLabel(QString(), false);
    // Replaces the muted role captionLabel() gave it. Hidden, the label takes no room in the
    // layout until showError() has something to say.
    m_errorLabel->setForegroundRole(QPalette::WindowText);
    SignalColors::keepText(m_errorLabel, SignalColors::red());
    m_errorLabel->hide();
    stack->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setAutoDefault(false);
    cancel->setAccessibleName(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QXChartEditorView::cancelled);
    buttons->addWidget(cancel);
    const QString commitTitle = existing ? tr("Update") : tr("Insert");
    auto *save = new QPushButton(commitTitle);
    save->setDefault(true);
    save->setAccessibleName(commitTitle);
    connect(save, &QPushButton::clicked, this, &QXChartEditorView::commit);
    buttons->addWidget(save);
    stack->addLayout(buttons);

    // Needs both m_rows and m_rowsLayout, so it comes after they are filled and created.
    buildRows();
}

// Throws away all row widgets and makes new ones from m_rows. Typed text survives because each
// edit is already in the list. Rebuilding everything also renumbers the accessible names and
// updates which remove buttons are enabled.
void QXChartEditorView::buildRows()
{
    // takeAt() passes ownership of the item, and deleting an item doesn't delete its widget, so
    // both are deleted. The closing stretch has no widget; deleting null does nothing, and
    // removing the stretch keeps a new one from piling up on each rebuild.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QUuid id = m_rows[i].id;
        const int n = int(i) + 1;
        // Handlers look their row up by id, because an index shifts when an earlier row is removed
        // and a pointer can dangle when the list grows. Null means the row is already gone, as it
        // is between removeRow() and the queued rebuild.
        const auto rowOf = [this, id]() -> QXChartEditorRow * {
            for (QXChartEditorRow &row : m_rows) {
                if (row.id == id)
                    return &row;
            }
            return nullptr;
        };
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *label = new QLineEdit(m_rows[i].label);
        label->setPlaceholderText(tr("Label"));
        label->setAccessibleName(tr("Label %1").arg(n));
        connect(label, &QLineEdit::textEdited, this, [rowOf](const QString &text) {
            if (QXChartEditorRow *row = rowOf())
                row->label = text;
        });
        layout->addWidget(label, 1);
        auto *value = new QLineEdit(m_rows[i].value);
        value->setPlaceholderText(tr("Value"));
        value->setAccessibleName(tr("Value %1").arg(n));
        value->setFont(digits);
        value->setFixedWidth(104);
        connect(value, &QLineEdit::textEdited, this, [rowOf](const QString &text) {
            if (QXChartEditorRow *row = rowOf())
                row->value = text;
        });
        layout->addWidget(value);
        QPushButton *well = colorWell(m_rows[i].color, 48, tr("Color %1").arg(n));
        well->setAutoDefault(false);
        connect(well, &QPushButton::clicked, this, [this, rowOf, well] {
            if (QXChartEditorRow *row = rowOf()) {
                chooseColor(tr("Color"), row->color);
                well->setIcon(swatchIcon(row->color, well->iconSize()));
            }
        });
        layout->addWidget(well);
        auto *remove = new QToolButton;
        showSymbol(remove, QStringLiteral("minus.circle"));
        remove->setAutoRaise(true);
        remove->setFixedWidth(28);
        remove->setToolTip(tr("Remove row"));
        remove->setAccessibleName(tr("Remove row"));
        // The last row can't be removed; removeRow() keeps the same limit.
        remove->setEnabled(m_rows.size() >= 2);
        connect(remove, &QToolButton::clicked, this, [this, id] { removeRow(id); });
        layout->addWidget(remove);
        m_rowsLayout->addWidget(line);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    m_rowsLayout->addStretch();
}

// Label and colour follow the current count, so labels can repeat: with three rows the new one is
// "Item 4", and after removing the first row the next is "Item 4" again. The id tells them apart.
// Rebuilding at once is fine here, since the clicked button lies outside the rows.
void QXChartEditorView::addRow()
{
    const auto &palette = QXChartRGBAColor::defaultPointPalette();
    const qsizetype count = m_rows.size();
    m_rows.append({QUuid::createUuid(), QStringLiteral("Item %1").arg(count + 1), QStringLiteral("0"),
                   palette[count % palette.size()]});
    buildRows();
}

void QXChartEditorView::removeRow(const QUuid &id)
{
    // Checked again here because the old buttons stay clickable until the queued rebuild runs.
    // With two rows, a second click that gets in first finds one row left and does nothing.
    if (m_rows.size() < 2)
        return;
    m_rows.removeIf([&id](const QXChartEditorRow &row) { return row.id == id; });
    // Deferred: the clicked remove button is one of the rows being rebuilt.
    QMetaObject::invokeMethod(this, &QXChartEditorView::buildRows, Qt::QueuedConnection);
}

// Edits `color` in place. A cancelled picker or an invalid colour leaves it as it was.
void QXChartEditorView::chooseColor(const QString &title, QXChartRGBAColor &color)
{
    const std::optional<QColor> picked = UserInteraction::current().chooseColor(toQColor(color), title);
    if (!picked || !picked->isValid())
        return;
    const QColor rgb = picked->toRgb();
    color = QXChartRGBAColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}.normalized();
}

QString QXChartEditorView::valueText(double value)
{
    const double rounded = std::round(value);
    // This is 2^63, one past the largest qint64, hence the strict upper bound: converting a double
    // outside the range is undefined. Larger values, infinities and NaN fall through to the
    // general format.
    constexpr double limit = 9223372036854775808.0;
    if (std::fabs(rounded - value) < 0.001 && rounded >= -limit && rounded < limit)
        return QString::number(qint64(rounded));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> QXChartEditorView::parseValue(const QString &text)
{
    QString trimmed = text.trimmed();
    // Commas count as digit grouping, never as a decimal point: "1,234.5" reads as 1234.5 and
    // "1,5" as 15.
    trimmed.remove(QLatin1Char(','));
    const QByteArray bytes = trimmed.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    // Plain strtod() follows the process locale, and one with a decimal comma would stop at the
    // point in "2.5". The C locale is created once and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The whole text must be used up, so "12abc" is refused though 12 was read. The finite check
    // refuses "inf", "nan" and overflow such as "1e999", which strtod_l() accepts.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Shows what m_errorText holds, so set that first; without a text the label hides. The accessible
// name is kept equal to the message for screen readers.
void QXChartEditorView::showError()
{
    m_errorLabel->setText(m_errorText.value_or(QString()));
    m_errorLabel->setAccessibleName(m_errorLabel->text());
    m_errorLabel->setVisible(m_errorText.has_value());
}

void QXChartEditorView::commit()
{
    QList<QXChartDataPoint> points;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QXChartEditorRow &row = m_rows[i];
        const int n = int(i) + 1;
        const std::optional<double> value = parseValue(row.value);
        // The first row that doesn't parse, an empty one included, ends the commit. Nothing is
        // emitted, so the dialog stays open with all input kept. The number in the message counts
        // from 1, like the rows' accessible names.
        if (!value) {
            m_errorText = QStringLiteral("Row %1 needs a numeric value.").arg(n);
            showError();
            return;
        }
        QString label = row.label.trimmed();
        // A label of nothing but spaces is replaced by position: in the second row it becomes
        // "Item 2".
        if (label.isEmpty())
            label = QStringLiteral("Item %1").arg(n);
        points.append({row.id, label, *value, row.color});
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QXChartBlock block;
    // An edited chart keeps its id, size and creation time, so it remains the same chart to
    // whoever stores it. A new one gets a fresh id, 460 by 300, and equal creation and update
    // times.
    block.id = m_existing ? m_existing->id : QUuid::createUuid();
    block.kind = m_kind;
    block.title = m_title;
    block.caption = m_caption;
    block.dataPoints = points;
    block.width = m_existing ? m_existing->width : 460;
    block.height = m_existing ? m_existing->height : 300;
    block.backgroundColor = m_backgroundColor;
    block.chartColor = QXChartBlock::defaultChartColor();
    block.createdAt = m_existing ? m_existing->createdAt : now;
    block.updatedAt = now;
    // Normalized before it is emitted, so the dialog's caller gets the block in the form meant for
    // storage.
    block.normalizeForPersistence();
    emit saved(block);
}

QXChartEditorDialog::QXChartEditorDialog(QXChartKind initialKind, const std::optional<QXChartBlock> &existing,
                                         QWidget *parent)
    : QDialog(parent)
    , m_view(new QXChartEditorView(initialKind, existing, this))
{
    setWindowTitle(existing ? tr("Edit Chart") : tr("Insert Chart"));
    setWindowModality(Qt::ApplicationModal);
    // The size is fixed, so extra rows scroll inside the view instead of making the dialog grow.
    setFixedSize(560, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // done() finishes once; Escape and the close button reject too.
    connect(m_view, &QXChartEditorView::cancelled, this, &QDialog::reject);
    connect(m_view, &QXChartEditorView::saved, this, [this](const QXChartBlock &block) {
        // Stored before accept(), which ends the modal loop that runModal() waits on. Cancelling
        // never gets here, so m_saved is left unset.
        m_saved = block;
        accept();
    });
}
