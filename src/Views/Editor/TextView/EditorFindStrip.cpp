/*
 * Builds a find and replace bar and turns its fields, arrows and buttons into calls on
 * EditorTextBridge, which gets the query and replacement as they read at that moment. The widgets
 * themselves hold the state: query(), replacement() and showsReplace() read it straight from them.
 * Edits by the user go out through stateEdited and a wish to close through dismissed; the strip
 * does not hide itself. An owner writes state in through setState, which raises m_settingState so
 * that its own writes neither report an edit nor start a search.
 */
#include "EditorFindStrip.h"

#include "EditorTextBridge.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/KeyboardReturn.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Platform/Widgets/SearchField.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *makeSearchField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    SearchField::setUp(field, placeholder);
    field->setFixedHeight(28);
    // Without the symbol the field gets no leading button at all, rather than an empty one.
    if (!SystemSymbolIcons::icon(QStringLiteral("magnifyingglass")).isNull()) {
        // Drawn as a button of the field: named, it puts the keyboard in the field.
        QAction *glass = field->addAction(QIcon(), QLineEdit::LeadingPosition);
        // Built from the placeholder, so a later accessible name on the field does not alter it:
        // the replace field is named "Replace with", its button "Go to Replace".
        glass->setText(QObject::tr("Go to %1").arg(placeholder));
        QObject::connect(glass, &QAction::triggered, field, [field] {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        });
        // In the field's placeholder colour, which reads on it in every look.
        PaletteFollowing::follow(field, [field, glass] {
            glass->setIcon(SystemSymbolIcons::tintedIcon(QStringLiteral("magnifyingglass"),
                                                         field->palette().color(QPalette::PlaceholderText)));
        });
    }
    return field;
}

// Falls back to the style's own arrow when the symbol has no icon, so the button never ends up
// blank. The title serves as both tooltip and accessible name, since the button shows no text.
QToolButton *makeArrowButton(const QString &symbol, Qt::ArrowType arrow, const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    if (SystemSymbolIcons::icon(symbol).isNull()) {
        button->setArrowType(arrow);
    } else {
        // In the button's text colour of the moment: a theme switch tints it anew.
        PaletteFollowing::follow(button, [button, symbol] {
            button->setIcon(SystemSymbolIcons::tintedIcon(symbol, button->palette().color(QPalette::ButtonText)));
        });
    }
    button->setToolTip(title);
    button->setAccessibleName(title);
    return button;
}

} // namespace

EditorFindStrip::EditorFindStrip(QWidget *parent, Kind kind)
    : QWidget(parent)
    , m_kind(kind)
{
    // The fills in paintEvent are partly transparent and the pane has rounded corners, so what
    // lies behind must show through.
    setAttribute(Qt::WA_TranslucentBackground);
    KeyboardReturn::keepFor(this);
    auto *outer = new QVBoxLayout(this);
    if (kind == Kind::pane)
        outer->setContentsMargins(10, 8, 10, 8);
    else
        outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(8);

    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(8);
    m_findField = makeSearchField(tr("Find"), this);
    m_previousButton = makeArrowButton(QStringLiteral("chevron.up"), Qt::UpArrow, tr("Previous Match"), this);
    m_nextButton = makeArrowButton(QStringLiteral("chevron.down"), Qt::DownArrow, tr("Next Match"), this);
    m_replaceToggle = new QCheckBox(tr("Replace"), this);
    // The toggle, the field and the button all read "Replace", and "Done" is
    // shown elsewhere in the window: their accessible names say which is which.
    m_replaceToggle->setAccessibleName(tr("Show Replace"));
    m_doneButton = new QPushButton(tr("Done"), this);
    m_doneButton->setAccessibleName(tr("Close Find"));
    // In a dialog, an auto-default button could be pressed by Return while a field is being typed
    // in.
    m_doneButton->setAutoDefault(false);
    // In the accent of the moment.
    PaletteFollowing::follow(m_doneButton, [button = m_doneButton] {
        // Only Button and ButtonText are overwritten. The roles they are derived from stay as they
        // were, so running this again does not build on its own result.
        QPalette prominent = button->palette();
        prominent.setColor(QPalette::Button, prominent.color(QPalette::Highlight));
        prominent.setColor(QPalette::ButtonText, prominent.color(QPalette::HighlightedText));
        button->setPalette(prominent);
    });
    findRow->addWidget(m_findField, 1);
    findRow->addWidget(m_previousButton);
    findRow->addWidget(m_nextButton);
    findRow->addWidget(m_replaceToggle);
    findRow->addWidget(m_doneButton);
    outer->addLayout(findRow);

    m_replaceRow = new QWidget(this);
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(8);
    m_replaceField = makeSearchField(tr("Replace"), m_replaceRow);
    m_replaceField->setAccessibleName(tr("Replace with"));
    m_replaceButton = new QPushButton(tr("Replace"), m_replaceRow);
    m_replaceAllButton = new QPushButton(tr("Replace All"), m_replaceRow);
    for (QPushButton *button : {m_replaceButton, m_replaceAllButton})
        button->setAutoDefault(false);
    replaceRow->addWidget(m_replaceField, 1);
    replaceRow->addWidget(m_replaceButton);
    replaceRow->addWidget(m_replaceAllButton);
    outer->addWidget(m_replaceRow);
    // Matches the toggle, which starts unchecked and so emits nothing that would hide the row.
    m_replaceRow->setVisible(false);

    connect(m_findField, &QLineEdit::textChanged, this, &EditorFindStrip::queryEdited);
    connect(m_replaceField, &QLineEdit::textChanged, this, [this] {
        if (!m_settingState)
            emit stateEdited();
    });
    connect(m_previousButton, &QToolButton::clicked, this, [this] { findFromField(false); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { findFromField(true); });
    // The row follows the toggle even during setState; only the report of an edit is held back.
    connect(m_replaceToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_replaceRow->setVisible(on);
        if (!m_settingState)
            emit stateEdited();
    });
    connect(m_replaceButton, &QPushButton::clicked, this,
            [this] { EditorTextBridge::replaceCurrent(query(), replacement()); });
    connect(m_replaceAllButton, &QPushButton::clicked, this,
            [this] { EditorTextBridge::replaceAll(query(), replacement()); });
    connect(m_doneButton, &QPushButton::clicked, this, &EditorFindStrip::dismissed);
}

QString EditorFindStrip::query() const { return m_findField->text(); }
QString EditorFindStrip::replacement() const { return m_replaceField->text(); }
bool EditorFindStrip::showsReplace() const { return m_replaceToggle->isChecked(); }

// The flag must span all the writes, because textChanged and toggled are delivered before the
// setters return. A text that already matches is not set again, as setText would move the cursor
// to the end and drop the selection under someone typing.
void EditorFindStrip::setState(const QString &query, const QString &replacement, bool showsReplace)
{
    m_settingState = true;
    if (m_findField->text() != query)
        m_findField->setText(query);
    if (m_replaceField->text() != replacement)
        m_replaceField->setText(replacement);
    m_replaceToggle->setChecked(showsReplace);
    m_replaceRow->setVisible(showsReplace);
    m_settingState = false;
}

// Trimming only decides whether to search; the query is passed on as typed. Two spaces do nothing,
// while " cat" is searched with its leading space.
void EditorFindStrip::findFromField(bool forward)
{
    // A blank query searches nothing and does not beep.
    if (query().trimmed().isEmpty())
        return;
    EditorTextBridge::find(query(), forward);
}

// Listeners hear of the new query before the search runs. Only a pane searches forward at each
// edit; the floating window waits for an arrow button. Emptying the field reports the edit without
// searching.
void EditorFindStrip::queryEdited()
{
    if (m_settingState)
        return;
    emit stateEdited();
    if (m_kind == Kind::pane && !query().isEmpty())
        EditorTextBridge::find(query(), true);
}

void EditorFindStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field is in its window only after this turn of the event loop.
    QTimer::singleShot(0, m_findField, [field = m_findField] {
        if (field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void EditorFindStrip::keyPressEvent(QKeyEvent *event)
{
    // Left unused by the field or button that has the keyboard.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit dismissed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorFindStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_kind == Kind::floatingWindow) {
        // A strip across the window on the regular material, with a line along its bottom.
        QColor material = palette().color(QPalette::Window);
        material.setAlphaF(0.9f);
        painter.fillRect(rect(), material);
        QColor hairline = palette().color(QPalette::WindowText);
        hairline.setAlphaF(0.08f);
        // The last pixel row: at a height of 48 the line is drawn at y = 47.
        painter.fillRect(QRect(0, height() - 1, width(), 1), hairline);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // widget. At a width of 200 the path runs from 0.5 to 199.5 and the stroke covers 0 to 200, so
    // no edge is cut off or blurred over two pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.86f);
    painter.fillPath(shape, material);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.12f);
    painter.strokePath(shape, QPen(outline, 1));
}
