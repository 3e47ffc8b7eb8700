/*
 * Shows the custom bullets as a list that can be reordered by dragging, with a form below for
 * adding one. The library owns the data: removing, moving and adding go to it, and the rows are
 * rebuilt from it when it signals a change. A drag is the exception, because the view is still
 * handling the drop when the library changes, so that rebuild is queued. The form is built once
 * and then shown or hidden, taking turns with the add button.
 */
#include "BulletLibrarySettingsSection.h"

#include "Platform/Widgets/PlainText.h"

#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsRows.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Models/Editor/CustomBulletLibrary.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for both the item size hint and the list's total height. The two must agree, or the last
// row is cut off or leaves a gap.
constexpr int rowHeight = 44;
constexpr int visibleRows = 12;

// Draws its text elided to the width it gets, so a huge name never widens the row.
class ElidedLabel final : public QLabel {
public:
    // The label starts without visible text; the first resize fills it in. The tooltip is cut to
    // 500 characters, so a very long name cannot produce a huge popup.
    ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(PlainText::toolTip(text.left(500)));
        setMinimumWidth(40);
        // With the Ignored policy the layout disregards the text's own width. The text set during
        // a resize therefore cannot ask for a new width and set off another resize.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Elides from the full name each time, not from the text on show, so widening the row
        // brings letters back. The 2000-character cap bounds the measuring work.
        setText(fontMetrics().elidedText(m_full.left(2000), Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(SemanticFont::font(SemanticFont::Role::caption));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

BulletLibrarySettingsSection::BulletLibrarySettingsSection(QWidget *parent)
    : BulletLibrarySettingsSection(CustomBulletLibrary::shared(), parent)
{
}

// Takes the library as an argument, so the section can run on one other than the shared instance.
// The library is held by reference and must outlive this widget.
BulletLibrarySettingsSection::BulletLibrarySettingsSection(CustomBulletLibrary &library, QWidget *parent)
    : QWidget(parent), m_library(library), m_newColor(palette().color(QPalette::WindowText))
{
    setObjectName(QStringLiteral("bulletLibrarySection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_emptyText = new QLabel(QStringLiteral("No custom bullets yet. Add one below."), this);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setFont(SemanticFont::font(SemanticFont::Role::callout));
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_emptyText);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Custom bullets"));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view has already moved its own row when this arrives; the handler passes the same move
    // on to the library.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                listRowsMoved(start, end, destination);
            });
    layout->addWidget(m_list);

    layout->addWidget(SettingsRows::divider());

    m_addButton = new QPushButton(SystemSymbolIcons::icon(QStringLiteral("plus.circle")),
                                  QStringLiteral("Add Custom Bullet"), this);
    m_addButton->setFlat(true);
    m_addButton->setAccessibleName(m_addButton->text());
    connect(m_addButton, &QPushButton::clicked, this, &BulletLibrarySettingsSection::openAddForm);
    layout->addWidget(m_addButton, 0, Qt::AlignLeft);

    m_form = addBulletForm();
    layout->addWidget(m_form);
    // Needs both the add button and the form to exist, so it comes after they are created.
    showForm(false);

    // Covers changes made here and elsewhere alike. The flag is set only while a drag's move is
    // being passed to the library.
    connect(&m_library, &CustomBulletLibrary::bulletsChanged, this, [this] {
        if (!m_deferRebuild)
            rebuildList();
    });
    rebuildList();
}

// Keeps at most the first two grapheme clusters, so an emoji made of several code points is not
// split. For "abc" the boundaries found are 1 and 2, giving "ab". For "a" the second search
// returns -1 and "a" is kept, and empty text gives an empty result.
QString BulletLibrarySettingsSection::leadingCharacters(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int count = 0; count < 2; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

// Tries the programs in the order listed and returns the first one found on the path. An empty
// result means neither is installed, and the form then disables its viewer button.
QString BulletLibrarySettingsSection::characterViewerProgram()
{
    for (const char *program : {"gnome-characters", "kcharselect"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// The row is made without a parent; setItemWidget hands it to the list, which then owns it.
QWidget *BulletLibrarySettingsSection::bulletRow(const CustomBullet &bullet)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(12);

    auto *mark = new QLabel(bullet.character, row);
    mark->setObjectName(QStringLiteral("bulletCharacter"));
    mark->setTextFormat(Qt::PlainText);
    mark->setFont(SemanticFont::font(SemanticFont::Role::title2));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedWidth(30);
    // Changes a copy of this label's palette, so the colour applies to the mark alone. Without a
    // colour the mark keeps the normal text colour.
    if (const std::optional<QColor> color = bullet.color()) {
        QPalette colored = mark->palette();
        colored.setColor(QPalette::WindowText, *color);
        mark->setPalette(colored);
    }
    layout->addWidget(mark);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *name = new ElidedLabel(bullet.name, row);
    name->setObjectName(QStringLiteral("bulletName"));
    text->addWidget(name);
    if (bullet.colorR) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *dot = new QLabel(row);
        QPixmap swatch(10, 10);
        // A new pixmap has undefined contents, so it is cleared before the dot is drawn; the
        // corners around the circle stay transparent.
        swatch.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is handed to the label.
            QPainter painter(&swatch);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(bullet.color().value_or(palette().color(QPalette::WindowText)));
            painter.drawEllipse(QRectF(0, 0, 10, 10));
        }
        dot->setPixmap(swatch);
        line->addWidget(dot);
        line->addWidget(captionLabel(QStringLiteral("Custom color"), row));
        line->addStretch(1);
        text->addLayout(line);
    }
    layout->addLayout(text, 1);

    auto *trash = new QToolButton(row);
    SettingsRows::showTrash(trash);
    trash->setAutoRaise(true);
    trash->setToolTip(QStringLiteral("Remove custom bullet"));
    trash->setAccessibleName(trash->toolTip());
    // The id is copied for the click handler, because the bullet is a reference into the library's
    // list and may be gone by the time of the click.
    const QUuid id = bullet.id;
    connect(trash, &QToolButton::clicked, this, [this, id] { m_library.removeBullet(id); });
    layout->addWidget(trash);
    return row;
}

// Throws all rows away and makes them again, so any selection in the list is lost. An empty
// library hides the list and shows the hint text instead.
void BulletLibrarySettingsSection::rebuildList()
{
    m_list->clear();
    const QList<CustomBullet> &bullets = m_library.bullets();
    for (const CustomBullet &bullet : bullets) {
        auto *item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, rowHeight));
        // ItemIsDropEnabled is left out on purpose: a dragged row can then land between rows but
        // not on top of one, which would overwrite it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        // Spoken for the row; the row widget draws it.
        item->setData(Qt::AccessibleTextRole, bullet.name);
        m_list->setItemWidget(item, bulletRow(bullet));
    }
    const int count = int(bullets.size());
    m_emptyText->setVisible(count == 0);
    m_list->setVisible(count > 0);
    // The list grows with its content up to the row limit and scrolls beyond it. Three bullets
    // give 3 * 44 = 132 pixels and twenty give 12 * 44 = 528, plus the frame at top and bottom.
    m_list->setFixedHeight(std::min(count, visibleRows) * rowHeight + 2 * m_list->frameWidth());
}

// Both start and end are included, and destination is counted as the rows stood before the move.
// Dragging the first of four rows to just after the third gives start 0, end 0 and destination 3,
// so the library must read destination the same way.
void BulletLibrarySettingsSection::listRowsMoved(int start, int end, int destination)
{
    QList<int> offsets;
    for (int offset = start; offset <= end; ++offset)
        offsets.append(offset);
    // The list is still inside its drop: rebuild once it has finished.
    m_deferRebuild = true;
    m_library.moveBullets(offsets, destination);
    m_deferRebuild = false;
    // Runs from the event loop after the drop has returned. It is queued whether or not the
    // library signalled a change, so the view ends up in the library's order either way.
    QMetaObject::invokeMethod(this, &BulletLibrarySettingsSection::rebuildList, Qt::QueuedConnection);
}

// Creates the form and stores the input widgets in members that the open and save steps use. It
// does not decide visibility; showForm does that.
QWidget *BulletLibrarySettingsSection::addBulletForm()
{
    auto *form = new QFrame(this);
    form->setObjectName(QStringLiteral("addBulletForm"));
    // The selector names this frame, so the background and rounded corners are not passed on to
    // the fields inside it.
    form->setStyleSheet(QStringLiteral("#addBulletForm { background: rgba(128, 128, 128, 0.18); border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto *title = new QLabel(QStringLiteral("New Custom Bullet"), form);
    title->setTextFormat(Qt::PlainText);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    // Stacks a caption over its field and reuses the caption as the accessible name, so the two
    // cannot differ.
    const auto column = [form, fields](const QString &label, QLineEdit *field) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addWidget(captionLabel(label, form));
        stack->addWidget(field);
        field->setAccessibleName(label);
        fields->addLayout(stack);
    };
    m_newCharacter = new QLineEdit(form);
    m_newCharacter->setObjectName(QStringLiteral("newCharacter"));
    m_newCharacter->setPlaceholderText(QStringLiteral("Type or paste"));
    m_newCharacter->setFixedWidth(80);
    m_newCharacter->setToolTip(QStringLiteral(
        "Type a character, paste an emoji, or pick one in your desktop's emoji picker"));
    column(QStringLiteral("Character"), m_newCharacter);
    m_newName = new QLineEdit(form);
    m_newName->setObjectName(QStringLiteral("newName"));
    m_newName->setPlaceholderText(QStringLiteral("e.g. Heart, Flame"));
    m_newName->setFixedWidth(160);
    column(QStringLiteral("Name"), m_newName);
    fields->addStretch(1);
    layout->addLayout(fields);

    auto *colorLine = new QHBoxLayout;
    colorLine->setSpacing(8);
    m_newColorEnabled = new QCheckBox(QStringLiteral("Custom color"), form);
    m_newColorEnabled->setAccessibleName(m_newColorEnabled->text());
    colorLine->addWidget(m_newColorEnabled);
    m_newColorWell = new SettingsColorWell(form);
    m_newColorWell->setAccessibleName(QStringLiteral("Bullet color"));
    m_newColorWell->setFixedSize(42, 24);
    m_newColorWell->setVisible(false);
    // The picked colour is kept in the member as well as in the well, because saving reads the
    // member.
    connect(m_newColorWell, &SettingsColorWell::colorPicked, this, [this](const QColor &color) {
        m_newColor = color;
        m_newColorWell->setColor(color);
    });
    // The well starts hidden to match the unchecked box; from then on each toggle keeps the two in
    // step, including the resets done in code.
    connect(m_newColorEnabled, &QCheckBox::toggled, m_newColorWell, &QWidget::setVisible);
    colorLine->addWidget(m_newColorWell);
    colorLine->addStretch(1);
    layout->addLayout(colorLine);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_save = new QPushButton(QStringLiteral("Save"), form);
    m_save->setDefault(true);
    m_save->setAccessibleName(m_save->text());
    connect(m_save, &QPushButton::clicked, this, &BulletLibrarySettingsSection::saveNewBullet);
    buttons->addWidget(m_save);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, this, &BulletLibrarySettingsSection::cancelAddForm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto *viewer = new QPushButton(SystemSymbolIcons::icon(QStringLiteral("character.textbox")),
                                   QStringLiteral("Character Viewer"), form);
    viewer->setObjectName(QStringLiteral("characterViewer"));
    viewer->setFlat(true);
    viewer->setToolTip(QStringLiteral("Open the Character Viewer to pick emoji or symbols"));
    viewer->setAccessibleName(viewer->text());
    // A fixed, known program started without a shell or arguments.
    const QString program = characterViewerProgram();
    // The lookup happens once, when the form is built, and the click handler keeps its own copy of
    // the path. A program installed later is not noticed by this widget.
    viewer->setEnabled(!program.isEmpty());
    connect(viewer, &QPushButton::clicked, this, [program] { QProcess::startDetached(program, {}); });
    buttons->addWidget(viewer);
    layout->addLayout(buttons);

    // Text made only of spaces counts as empty. The direct call below sets the starting state,
    // since textChanged fires only on a later edit.
    const auto updateSave = [this] { m_save->setEnabled(!m_newCharacter->text().trimmed().isEmpty()); };
    connect(m_newCharacter, &QLineEdit::textChanged, this, updateSave);
    updateSave();
    return form;
}

// The single place where the flag, the form and the add button change together, so either the
// button or the form is offered, not both.
void BulletLibrarySettingsSection::showForm(bool adding)
{
    m_isAddingNew = adding;
    m_form->setVisible(adding);
    m_addButton->setVisible(!adding);
}

// Resets the fields before the form appears, so text left from a cancelled attempt is not seen
// again. The default colour is read from the palette each time, which picks up a theme change
// since the last opening.
void BulletLibrarySettingsSection::openAddForm()
{
    m_newCharacter->clear();
    m_newName->clear();
    m_newColorEnabled->setChecked(false);
    m_newColor = palette().color(QPalette::WindowText);
    m_newColorWell->setColor(m_newColor);
    showForm(true);
    m_newCharacter->setFocus();
}

void BulletLibrarySettingsSection::cancelAddForm()
{
    // The fields keep what was typed until the form is next opened.
    showForm(false);
}

// Repeats the Save button's own condition, so the rule also holds if this is reached another way.
// The form closes and is cleared only after the bullet has been handed over.
void BulletLibrarySettingsSection::saveNewBullet()
{
    if (m_newCharacter->text().trimmed().isEmpty())
        return;
    const QString character = leadingCharacters(m_newCharacter->text());
    if (character.isEmpty())
        return;
    CustomBullet bullet;
    bullet.id = QUuid::createUuid();
    bullet.character = character;
    // An empty name falls back to the character itself, so the row still has a label and
    // accessible text.
    bullet.name = m_newName->text().isEmpty() ? character : m_newName->text();
    // The colour fields are filled only when the box is ticked; otherwise they are left alone.
    // Converting to RGB first gives components from 0 to 1 whatever model the picker used, so
    // opaque red is stored as 1, 0, 0, 1.
    if (m_newColorEnabled->isChecked() && m_newColor.isValid()) {
        const QColor rgb = m_newColor.toRgb();
        bullet.colorR = rgb.redF();
        bullet.colorG = rgb.greenF();
        bullet.colorB = rgb.blueF();
        bullet.colorA = rgb.alphaF();
    }
    // No row is added here; the list catches up through the library's change signal.
    m_library.addBullet(bullet);
    showForm(false);
    m_newCharacter->clear();
    m_newName->clear();
    m_newColorEnabled->setChecked(false);
}
