/*
 * Builds a scratch-text pad in which the text, title and look mode live in the shared preferences,
 * while the colours, glass settings and presets live in the window's scene storage. Typing
 * restarts a timer whose timeout stores the text; pasting and clearing store at once. A change of
 * a preference comes back through one valueChanged handler, which reloads the text or calls
 * applyAppearance, and the m_writingText flag keeps the pad from reacting to its own writes. Quick
 * settings take a similar round trip: the overlay is filled from the scene, its edits are written
 * back, and applyAppearance then reads the scene again.
 */
#include "QuillClipboardView.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/JsonCodec.h"
#include "Platform/HandedOverMimeData.h"
#include "Platform/MainThread.h"
#include "Platform/SelectionHandOver.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/FocusChain.h"
#include "State/Workspace/AppState.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/PasteboardHandOver.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/Text/LineWrapChoice.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Views/QuickSettings/QuickSettingsToolbarConfigurator.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/QuickSettings/WindowLocalEditorQuickSettingsOverlay.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString defaultTitle = QStringLiteral("Quillstead Clipboard");
const QString presetsKey = QStringLiteral("clipboard.quicksettings.presets");
const QString shieldEnabledKey = QStringLiteral("clipboard.quicksettings.shieldEnabled");
const QString quillEnabledKey = QStringLiteral("clipboard.quicksettings.quillEnabled");
const QString quillStrengthKey = QStringLiteral("clipboard.quicksettings.quillStrength");
const QString paneLockedKey = QStringLiteral("clipboard.quicksettings.paneLocked");
// This and cursorKey are prefixes, not whole keys: storedColor and storeColor append the component
// name to them.
const QString backgroundKey = QStringLiteral("clipboard.quicksettings.background");
const QString cursorKey = QStringLiteral("clipboard.quicksettings.cursor");
constexpr qreal sheetRadius = 10;

double clamped01(double value)
{
    // std::clamp would hand NaN back unchanged, so anything not finite becomes 0 first. 1.7 gives
    // 1, but infinity gives 0.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// The four components of a colour kept as "<prefix>Red", "Green", "Blue", "Alpha".
QColor storedColor(const SceneStorage &scene, const QString &prefix)
{
    // Each component falls back to 1.0, so a colour that was never stored reads as opaque white.
    return QColor::fromRgbF(float(clamped01(scene.doubleValue(prefix + QStringLiteral("Red"), 1.0))),
                            float(clamped01(scene.doubleValue(prefix + QStringLiteral("Green"), 1.0))),
                            float(clamped01(scene.doubleValue(prefix + QStringLiteral("Blue"), 1.0))),
                            float(clamped01(scene.doubleValue(prefix + QStringLiteral("Alpha"), 1.0))));
}

// Writes the components as they come; the limiting to 0..1 happens in storedColor when they are
// read. The suffixes here must stay the same as the ones there.
void storeColor(const SceneStorage &scene, const QString &prefix, double red, double green, double blue, double alpha)
{
    scene.setDouble(prefix + QStringLiteral("Red"), red);
    scene.setDouble(prefix + QStringLiteral("Green"), green);
    scene.setDouble(prefix + QStringLiteral("Blue"), blue);
    scene.setDouble(prefix + QStringLiteral("Alpha"), alpha);
}

// Text pasted into the pad joins the paragraph at the caret; no paragraph may
// grow past what lays out at once. The breaks are part of the paste's undo
// step, and the caret is shown only after them: showing it lays its paragraph out.
class PadTextEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab leave the pad's text.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (bool forward = true; FocusChain::leavesTextArea(event, forward)) {
            // The base class is named on purpose: QPlainTextEdit's own override refuses to move
            // the focus while Tab types into editable text.
            QWidget::focusNextPrevChild(forward);
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    // Qt calls this for its own paste and for a drop into the text. The header's Paste button goes
    // through addPastedText instead, so a rule about pasted text has to hold in both places.
    void insertFromMimeData(const QMimeData *source) override
    {
        if (isReadOnly() || !source->hasText())
            return;
        const QString text = source->text();
        // Checked before the edit block opens, so a refused paste leaves the text, the selection
        // and the undo history as they were.
        if (PastedTextCap::refuse(text.size(), false))
            return;
        QTextCursor cursor = textCursor();
        // Taken before the insertion, which replaces the selection and starts at its lower end.
        // With 10 to 15 selected and 4 characters pasted, the range checked for long paragraphs is
        // 10 to 14.
        const int from = cursor.selectionStart();
        cursor.beginEditBlock();
        cursor.insertText(text);
        ParagraphLength::breakLongParagraphs(*document(), from, cursor.position());
        cursor.endEditBlock();
        setTextCursor(cursor);
    }
};

// The rounded sheet the text lies on: glass, then the paper, then its edge.
class ClipboardSheet final : public QWidget {
public:
    using QWidget::QWidget;

    // These values hold until applyAppearance sets the fields from the scene and calls update();
    // setting a field does not repaint by itself.
    bool glass = true;
    double glassStrength = 0.92;
    QColor paper = Qt::white;
    // An alpha of 31 out of 255 is about 0.12, the same edge sheetBorderColor gives for the light
    // look.
    QColor border = QColor(0, 0, 0, 31);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel makes
        // the edge cover the pixel from 0 to 1, instead of being half cut off by the widget's
        // bounds.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), sheetRadius, sheetRadius);
        if (glass)
            GlassPainter::paint(painter, shape, palette(), 1.0);
        // Laid over the glass, so the paper's alpha decides how much of the glass shows through.
        painter.fillPath(shape, paper);
        painter.strokePath(shape, QPen(border, 1));
    }
};

// A segmented picker whose chosen segment stands out in either look. The
// colours are spelled out: a style sheet reads a palette only once.
QString segmentStyleSheet(const QPalette &palette)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 6px; }"
                          "QPushButton:checked { background: %4; color: %5; }")
        .arg(palette.color(QPalette::Button).name(), palette.color(QPalette::ButtonText).name(),
             palette.color(QPalette::Mid).name(), palette.color(QPalette::Highlight).name(),
             palette.color(QPalette::HighlightedText).name());
}

} // namespace

// These words are both the stored preference and the labels of the segments. Changing or
// translating one would leave preferences already stored matching no mode.
QString QuillClipboardView::rawValue(ClipboardAppearanceMode mode)
{
    switch (mode) {
    case ClipboardAppearanceMode::system:
        return QStringLiteral("System");
    case ClipboardAppearanceMode::light:
        return QStringLiteral("Light");
    case ClipboardAppearanceMode::dark:
        return QStringLiteral("Dark");
    }
    return {};
}

// Searches through rawValue, so the two directions cannot drift apart. A new mode must be added to
// this list as well as to the one in buildHeader.
std::optional<QuillClipboardView::ClipboardAppearanceMode> QuillClipboardView::appearanceMode(const QString &raw)
{
    for (ClipboardAppearanceMode mode :
         {ClipboardAppearanceMode::system, ClipboardAppearanceMode::light, ClipboardAppearanceMode::dark}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

// The order matters: the widgets come first, then the timer and overlay that the handlers use,
// then the connection to the preferences, and last the first load, which calls the handlers by
// hand because values already stored announce no change.
QuillClipboardView::QuillClipboardView(AppState *appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_scene(SceneIdentifiers::quillClipboard),
      m_presetCollection(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::editor))
{
    assertMainThread();
    setObjectName(QStringLiteral("QuillClipboardView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(buildHeader());
    layout->addWidget(buildSheet(), 1);

    // The editor's textChanged handler, connected in buildSheet, uses this timer without a null
    // check, so nothing may change the editor's text before this point.
    m_textSaveTimer = new QTimer(this);
    // Starting a running timer restarts it, so the delay counts from the last change and a burst
    // of typing leads to one write.
    m_textSaveTimer->setSingleShot(true);
    m_textSaveTimer->setInterval(textSaveDelayMs);
    connect(m_textSaveTimer, &QTimer::timeout, this, &QuillClipboardView::storeText);
    connect(&ApplicationTermination::shared(), &ApplicationTermination::willTerminate, this, &QuillClipboardView::flushText);

    m_overlay = new WindowLocalEditorQuickSettingsOverlay(appState, {}, this);
    connect(m_overlay, &WindowLocalEditorQuickSettingsOverlay::valuesEdited, this, &QuillClipboardView::quickSettingsEdited);
    connect(m_overlay, &WindowLocalEditorQuickSettingsOverlay::dismissed, this, [this] { setShowQuickSettings(false); });
    m_toolbarConfigurator = new QuickSettingsToolbarConfigurator(
        {QStringLiteral("Quillstead.ClipboardToolbar"), QStringLiteral("Quillstead.ClipboardQuickSettings")}, this);
    connect(m_toolbarConfigurator, &QuickSettingsToolbarConfigurator::toggled, this,
            [this] { setShowQuickSettings(!m_showQuickSettings); });

    // This also hears the pad's own writes. For the text, m_writingText stops the reload; for the
    // title, applyAppearance finds the field already equal and leaves it alone.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == textKey)
            storedTextChanged();
        else if (key == titleKey || key == appearanceModeKey)
            applyAppearance();
    });
    storedTextChanged();
    loadPresetCollectionIfNeeded();
    applyAppearance();
}

QuillClipboardView::~QuillClipboardView()
{
    // The editor and the timer are child widgets and objects that the base class destructor
    // deletes later, so they can still be used here.
    flushText();
}

QWidget *QuillClipboardView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_titleField = new QLineEdit(header);
    m_titleField->setPlaceholderText(tr("Clipboard name"));
    m_titleField->setAccessibleName(m_titleField->placeholderText());
    m_titleField->setMinimumWidth(100);
    m_titleField->setMaximumWidth(220);
    // textEdited fires for the user's typing but not for setText, so applyAppearance can fill the
    // field without the title being written back.
    connect(m_titleField, &QLineEdit::textEdited, this,
            [](const QString &title) { UserDefaults::standard().setString(titleKey, title); });
    row->addWidget(m_titleField, 1);
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *segments = new QWidget(header);
    segments->setFixedWidth(170);
    segments->setToolTip(tr("Clipboard appearance: System, Light, or Dark mode"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_appearanceGroup = new QButtonGroup(segments);
    for (ClipboardAppearanceMode mode :
         {ClipboardAppearanceMode::system, ClipboardAppearanceMode::light, ClipboardAppearanceMode::dark}) {
        auto *segment = new QPushButton(rawValue(mode), segments);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setAccessibleName(segment->text());
        segment->setToolTip(segments->toolTip());
        // The enum's number serves as the button's id: idClicked casts it back to a mode, and
        // applyAppearance and appearanceSegment look segments up by it.
        m_appearanceGroup->addButton(segment, int(mode));
        segmentRow->addWidget(segment);
    }
    // A click only stores the mode. The look follows when the preference reports its change, and
    // setChecked in applyAppearance does not emit idClicked, so no loop arises.
    connect(m_appearanceGroup, &QButtonGroup::idClicked, this, [](int id) {
        UserDefaults::standard().setString(appearanceModeKey, rawValue(ClipboardAppearanceMode(id)));
    });
    row->addWidget(segments);

    const auto addButton = [this, header, row](const QString &title, void (QuillClipboardView::*action)()) {
        auto *button = new QPushButton(title, header);
        button->setAccessibleName(title);
        button->setAutoDefault(false);
        // As wide as the label, so the row and the default title fit the pad's first width.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(title) + 14);
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
        // button() searches this list, which holds the action buttons but not the appearance
        // segments.
        m_buttons.append(button);
        return button;
    };
    addButton(tr("Paste"), &QuillClipboardView::pasteFromSystemClipboard);
    addButton(tr("Copy All"), &QuillClipboardView::copyAllToSystemClipboard);
    QPushButton *save = addButton(tr("Save as Note"), &QuillClipboardView::saveAsNewNote);
    save->setDefault(true);
    addButton(tr("Clear"), &QuillClipboardView::clearWithConfirmation);
    return header;
}

QWidget *QuillClipboardView::buildSheet()
{
    auto *sheet = new ClipboardSheet(this);
    // Kept as a plain QWidget because ClipboardSheet is local to this source; applyAppearance
    // casts it back and relies on this being the type assigned.
    m_sheet = sheet;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(8, 8, 8, 8);
    m_textEditor = new PadTextEdit(sheet);
    m_textEditor->setAccessibleName(tr("Clipboard text"));
    m_textEditor->setFrameShape(QFrame::NoFrame);
    // The viewport and the style sheet both leave the background unpainted, so that the sheet's
    // glass and paper show behind the text.
    m_textEditor->viewport()->setAutoFillBackground(false);
    m_textEditor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QPlainTextEdit *editor = m_textEditor;
    LineWrapChoice::install(editor->document(), [editor](QTextOption::WrapMode mode, bool) { editor->setWordWrapMode(mode); });
    layout->addWidget(m_textEditor);
    connect(m_textEditor, &QPlainTextEdit::textChanged, this, [this] {
        // Reading and storing a long text on every keystroke would stall the
        // window; the text is stored once typing pauses.
        if (!m_writingText)
            m_textSaveTimer->start();
    });
    return sheet;
}

QPushButton *QuillClipboardView::appearanceSegment(ClipboardAppearanceMode mode) const
{
    return qobject_cast<QPushButton *>(m_appearanceGroup->button(int(mode)));
}

// Compares with the visible label, which is translated, so the caller must pass the translated
// title. Gives null when no button bears it.
QPushButton *QuillClipboardView::button(const QString &title) const
{
    const auto found = std::find_if(m_buttons.begin(), m_buttons.end(),
                                    [&title](const QPushButton *button) { return button->text() == title; });
    return found == m_buttons.end() ? nullptr : *found;
}

// The raw text ends paragraphs with U+2029, which becomes a line feed here so that the stored text
// splits into the same paragraphs when it is loaded again. Each call copies the whole text.
QString QuillClipboardView::clipboardText() const
{
    // The raw text: the plain form would turn no-break spaces into spaces.
    return m_textEditor->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void QuillClipboardView::flushText()
{
    // A running timer is the mark of typing not yet stored. With none waiting, nothing is written,
    // so a text that was merely split into shorter paragraphs for display does not replace the
    // stored one.
    if (m_textSaveTimer->isActive())
        storeText();
}

void QuillClipboardView::storeText()
{
    m_textSaveTimer->stop();
    // Raised during the write so that the change it reports does not reach the editor as a reload,
    // which would cost the user the caret and the undo history. The old value returns when the
    // scope ends.
    const QScopedValueRollback<bool> writing(m_writingText, true);
    UserDefaults::standard().setString(textKey, clipboardText());
}

// Replaces the whole text and stores it without delay. setPlainText also clears the undo history,
// so the user cannot undo this. The text is not split here; a caller with long paragraphs must
// bound it first.
void QuillClipboardView::setClipboardText(const QString &text)
{
    // The new text is stored below, so a write still waiting for the old one has nothing left to
    // do.
    m_textSaveTimer->stop();
    {
        const QScopedValueRollback<bool> writing(m_writingText, true);
        m_textEditor->setPlainText(text);
        UserDefaults::standard().setString(textKey, text);
    }
}

void QuillClipboardView::appendToClipboardText(const QString &text)
{
    // Appended where the text ends, so a long pad is not laid out again.
    m_textSaveTimer->stop();
    const QScopedValueRollback<bool> writing(m_writingText, true);
    QTextCursor cursor(m_textEditor->document());
    cursor.movePosition(QTextCursor::End);
    // An insertion through a cursor keeps the undo history, which setPlainText would clear.
    cursor.insertText(text);
    // Stores the full text read back from the document, so typing whose timer was stopped above is
    // included.
    UserDefaults::standard().setString(textKey, clipboardText());
}

void QuillClipboardView::storedTextChanged()
{
    if (m_writingText)
        return;
    // Shown as pasting it would leave it; stored so only once it is edited.
    const QString stored = ParagraphLength::bounded(UserDefaults::standard().stringValue(textKey, QString()));
    // Setting an equal text again would still reset the caret and the undo history.
    if (stored == clipboardText())
        return;
    // setPlainText emits textChanged; with the flag up, that starts no timer, so a text that was
    // only loaded is not written back.
    const QScopedValueRollback<bool> writing(m_writingText, true);
    // A text written elsewhere takes the place of typing that was still waiting; a timeout after
    // this would only store the loaded text.
    m_textSaveTimer->stop();
    m_textEditor->setPlainText(stored);
}

QString QuillClipboardView::clipboardPlainText(const QMimeData *mime, PasteboardRichText::Read *read)
{
    // On this return and the next one `read` is left as the caller made it, since no rich text was
    // looked at.
    if (!mime)
        return {};
    if (mime->hasText())
        return mime->text();
    // Read through a document that loads no file or network resource.
    // Its pictures are never read: the pad keeps the text alone.
    PasteboardRichText::Read rich =
        PasteboardRichText::read(PasteboardRichText::offer(mime), PasteboardRichText::Pictures::LeftOut);
    // Worked out before the move below, which takes the document out of `rich`.
    const QString plain = rich.document ? DeferredRichContent::plainText(*rich.document) : QString();
    if (read)
        *read = std::move(rich);
    return plain;
}

void QuillClipboardView::pasteFromSystemClipboard()
{
    const std::optional<SelectionHandOver::Source> source = SelectionHandOver::clipboard(QClipboard::Clipboard);
    if (!source) {
        PasteboardRichText::Read read;
        const QString plain = clipboardPlainText(QGuiApplication::clipboard()->mimeData(), &read);
        addPastedText(plain, read);
        return;
    }
    // Another program's clipboard is handed over and read beside the main
    // thread: Qt reads it on the main thread, seconds for a large one.
    struct Pasted {
        QString plain;
        PasteboardRichText::Read read;
        // Text larger than the pad takes was not handed over.
        bool textOverBound = false;
    };
    using Taken = Result<Pasted, SelectionHandOver::Failure>;
    DetachedWork::run(
        this,
        [from = *source]() -> Taken {
            // Evaluated inside the work, so this names the thread doing the reading and not the
            // main one. The work captures the source by value and uses no member or widget;
            // clipboardPlainText is static, which lets it be called here.
            const auto mime = PasteboardHandOver::read(from, QThread::currentThread());
            if (!mime)
                return mime.error();
            Pasted pasted;
            pasted.textOverBound = HandedOverMimeData::isOverBound(mime->get(), QStringLiteral("text/plain"));
            pasted.plain = clipboardPlainText(mime->get(), &pasted.read);
            // The document read stays here; that one was read is all the pad needs.
            if (pasted.read.document)
                pasted.read = {};
            return pasted;
        },
        [this](Taken &&taken) {
            if (!taken) {
                PasteboardHandOver::tell(taken.error(), PasteboardHandOver::From::clipboard);
                return;
            }
            // The real length is not known, because the text was not handed over. The smallest
            // count above plainNoteCharacters is passed so that the usual refusal applies.
            if (taken->textOverBound && PastedTextCap::refuse(PastedTextCap::plainNoteCharacters + 1, false))
                return;
            addPastedText(taken->plain, taken->read);
        },
        BackgroundPriority::Wait::user);
}

// Both ways of pasting end here. The checks come before any change, so a paste that is blank or
// refused leaves the pad as it was.
void QuillClipboardView::addPastedText(const QString &plain, const PasteboardRichText::Read &read)
{
    if (plain.trimmed().isEmpty()) {
        // Blank text may mean that the rich text was cut while being read. If there is a message
        // for that, the user gets it; otherwise a beep says there was nothing to paste.
        if (!PasteboardRichText::cutMessage(read, false).isEmpty())
            PasteboardRichText::tellCut(read, false);
        else
            UserInteraction::current().beep();
        return;
    }
    if (PastedTextCap::refuse(plain.size(), false))
        return;
    const QString incoming = ParagraphLength::bounded(plain);
    // Both branches below stop the save timer, so typing that is still waiting is written first.
    flushText();
    // A pad holding nothing but white space counts as empty and is replaced. Otherwise a blank
    // line separates the two: "a" followed by a paste of "b" gives "a", an empty line, "b".
    if (clipboardText().trimmed().isEmpty())
        setClipboardText(incoming);
    else
        appendToClipboardText(QStringLiteral("\n\n") + incoming);
}

void QuillClipboardView::copyAllToSystemClipboard()
{
    const QString trimmed = clipboardText().trimmed();
    // Returns before touching the system clipboard, so a blank pad does not wipe what the user
    // copied elsewhere.
    if (trimmed.isEmpty()) {
        UserInteraction::current().beep();
        return;
    }
    QGuiApplication::clipboard()->setText(trimmed);
}

void QuillClipboardView::saveAsNewNote()
{
    const QString text = clipboardText().trimmed();
    // m_appState is a QPointer and turns null if the application state is destroyed before the
    // pad.
    if (text.isEmpty() || !m_appState) {
        UserInteraction::current().beep();
        return;
    }
    // The limit depends on whether notes are edited as rich text, so a text that the pad accepted
    // can still be refused as a note.
    if (PastedTextCap::refuse(text.size(), EditorPaneSettings::editsRichText()))
        return;
    const QString title = UserDefaults::standard().stringValue(titleKey, defaultTitle).trimmed();
    const Result<NoteRecord> note = m_appState->importPlainTextIntoCurrentProject(text, title);
    // On success the new note is selected; either way the pad keeps its text.
    if (note)
        m_appState->selectNote(note->id);
    else
        UserInteraction::current().beep();
}

void QuillClipboardView::clearWithConfirmation()
{
    UserInteraction::Confirmation confirmation;
    confirmation.title = tr("Clear Clipboard?");
    confirmation.message = tr("Are you sure you want to clear this clipboard?");
    confirmation.confirmLabel = tr("Clear");
    confirmation.cancelLabel = tr("Cancel");
    confirmation.destructive = true;
    // Clearing stores the empty text at once and drops the undo history, which is why the question
    // comes first.
    if (UserInteraction::current().confirm(confirmation))
        setClipboardText(QString());
}

WindowColorScheme::Scheme QuillClipboardView::effectiveColorScheme() const
{
    // An unknown stored word gives an empty optional, which equals neither mode below, so it acts
    // like "System". A stored "dark" in lower case therefore follows the application.
    const std::optional<ClipboardAppearanceMode> mode =
        appearanceMode(UserDefaults::standard().stringValue(appearanceModeKey, rawValue(ClipboardAppearanceMode::system)));
    if (mode == ClipboardAppearanceMode::light)
        return WindowColorScheme::Scheme::light;
    if (mode == ClipboardAppearanceMode::dark)
        return WindowColorScheme::Scheme::dark;
    return WindowColorScheme::applicationScheme();
}

QColor QuillClipboardView::paperColor() const
{
    const bool dark = effectiveColorScheme() == WindowColorScheme::Scheme::dark;
    if (m_scene.boolValue(quillEnabledKey, true)) {
        QColor paper = dark ? QColor(Qt::black) : QColor(Qt::white);
        // The strength is the paper's opacity: at 0.92, 8 percent of what lies beneath shows
        // through. A strength that is not finite becomes 0 and leaves the paper fully clear.
        paper.setAlphaF(float(clamped01(m_scene.doubleValue(quillStrengthKey, 0.92))));
        return paper;
    }
    return dark ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor(Qt::white);
}

QColor QuillClipboardView::clipboardBackgroundColor() const
{
    if (m_scene.boolValue(quillEnabledKey, true))
        return Qt::transparent;
    return storedColor(m_scene, backgroundKey);
}

QColor QuillClipboardView::textColor() const
{
    return effectiveColorScheme() == WindowColorScheme::Scheme::dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor QuillClipboardView::sheetBorderColor() const
{
    return effectiveColorScheme() == WindowColorScheme::Scheme::dark ? QColor::fromRgbF(1, 1, 1, 0.15f)
                                                                     : QColor::fromRgbF(0, 0, 0, 0.12f);
}

void QuillClipboardView::applyAppearance()
{
    // setPalette delivers its PaletteChange before it returns, so changeEvent sees this flag still
    // raised. Without it, each palette set here would call this method again from within itself.
    const QScopedValueRollback<bool> applying(m_applyingAppearance, true);
    // The palette change this makes must not read as a change of the system's.
    // In the application's look the pad takes no palette of its own, so it
    // follows a theme switch; in the other look it holds that look's. The
    // window's chrome (its toolbar) takes the pad's look.
    const WindowColorScheme::Scheme scheme = effectiveColorScheme();
    const QPalette look = scheme == WindowColorScheme::applicationScheme() ? QPalette() : WindowColorScheme::palette(scheme);
    // When the pad is itself the window, the call below already covers it.
    if (window() != this)
        window()->setPalette(look);
    setPalette(look);
    // Read after the pad's palette is set, so the editor's copy starts from the new look and just
    // the text colour is replaced.
    QPalette text = m_textEditor->palette();
    text.setColor(QPalette::Text, textColor());
    m_textEditor->setPalette(text);

    const QString title = UserDefaults::standard().stringValue(titleKey, defaultTitle);
    // While the user types a title, the field already matches the stored one. Skipping setText
    // then keeps the caret from jumping to the start.
    if (m_titleField->text() != title) {
        m_titleField->setText(title);
        // A title wider than the field shows its beginning.
        m_titleField->setCursorPosition(0);
    }
    const std::optional<ClipboardAppearanceMode> mode =
        appearanceMode(UserDefaults::standard().stringValue(appearanceModeKey, rawValue(ClipboardAppearanceMode::system)));
    // A raw value of no mode selects no segment.
    m_appearanceGroup->setExclusive(false);
    // Also depends on the new palette, so it must come after setPalette.
    const QString segmentStyle = segmentStyleSheet(palette());
    for (QAbstractButton *segment : m_appearanceGroup->buttons()) {
        // The group is not exclusive during this loop because an exclusive group does not let its
        // checked button be unchecked. With "Dark" stored, ids 0 and 1 go off and 2 goes on; with
        // an unknown word all three go off.
        segment->setChecked(mode && m_appearanceGroup->id(segment) == int(*mode));
        segment->setStyleSheet(segmentStyle);
    }
    m_appearanceGroup->setExclusive(true);

    auto *sheet = static_cast<ClipboardSheet *>(m_sheet);
    sheet->glass = m_scene.boolValue(quillEnabledKey, true);
    sheet->paper = paperColor();
    sheet->border = sheetBorderColor();
    sheet->update();
    update();
}

void QuillClipboardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // "System" follows the application's look live; the other looks leave
    // it, or come back to it, when the application's look changes.
    if ((event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) && !m_applyingAppearance)
        applyAppearance();
}

void QuillClipboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The pad may be built before it is placed in its main window, so the toolbar is attached on
    // showing. The look is applied again below for the same reason: window() may now be a
    // different widget, which needs the palette too.
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window()))
        m_toolbarConfigurator->attachToolbarIfNeeded(mainWindow);
    applyAppearance();
}

void QuillClipboardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_scene.boolValue(quillEnabledKey, true)) {
        // Glass: the window's material shows, with no colour of the view's own.
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The stored colour may be translucent, in which case it blends with the window colour painted
    // just before.
    painter.fillRect(rect(), clipboardBackgroundColor());
}

void QuillClipboardView::loadPresetCollectionIfNeeded()
{
    const std::optional<QByteArray> data = m_scene.dataValue(presetsKey);
    const std::optional<QJsonObject> object = data ? JsonCodec::parseObject(*data) : std::nullopt;
    // With nothing stored, or with data that does not parse or does not form a collection, the
    // default presets set by the constructor stay in place.
    if (!object)
        return;
    if (Result<PanePresetCollection> collection = PanePresetCollection::fromJson(*object))
        m_presetCollection = collection.value();
}

void QuillClipboardView::persistPresetCollection()
{
    m_scene.setData(presetsKey, JsonCodec::compactBytes(m_presetCollection.toJson()));
}

// Reads the scene afresh on each call, for hiding as well as showing, so the overlay's values
// match what is stored. The toolbar's open state is set in the same step to stay in line with
// m_showQuickSettings.
void QuillClipboardView::setShowQuickSettings(bool show)
{
    m_showQuickSettings = show;
    m_toolbarConfigurator->setOpen(show);
    const QColor cursor = storedColor(m_scene, cursorKey);
    const QColor background = storedColor(m_scene, backgroundKey);
    const double storedStrength =
        m_scene.doubleValue(WindowLocalEditorQuickSettingsOverlay::shieldStrengthKey, 1.0);
    // A strength that is not finite falls back to full here, whereas clamped01 would turn it into
    // 0.
    const double shieldStrength = std::isfinite(storedStrength) ? storedStrength : 1.0;
    m_overlay->setValues({m_presetCollection,
                          m_scene.boolValue(shieldEnabledKey, true),
                          m_scene.boolValue(quillEnabledKey, true),
                          m_scene.doubleValue(quillStrengthKey, 0.92),
                          CodableRGBAColor::fromColor(background),
                          m_scene.boolValue(paneLockedKey, false),
                          cursor,
                          shieldStrength});
    m_overlay->setVisible(show);
    if (show)
        m_overlay->raise();
}

void QuillClipboardView::quickSettingsEdited()
{
    const WindowLocalEditorQuickSettingsOverlay::Values &values = m_overlay->values();
    // This runs for each edit in the overlay, so the presets are turned into JSON only when they
    // differ.
    if (values.presetCollection != m_presetCollection) {
        m_presetCollection = values.presetCollection;
        persistPresetCollection();
    }
    m_scene.setBool(shieldEnabledKey, values.shieldEnabled);
    m_scene.setDouble(WindowLocalEditorQuickSettingsOverlay::shieldStrengthKey, values.shieldStrength);
    m_scene.setBool(quillEnabledKey, values.quillEnabled);
    m_scene.setDouble(quillStrengthKey, values.quillStrength);
    m_scene.setBool(paneLockedKey, values.paneLocked);
    const CodableRGBAColor &background = values.backgroundColor;
    storeColor(m_scene, backgroundKey, background.red, background.green, background.blue, background.alpha);
    const QColor cursor = values.cursorColor.toRgb();
    storeColor(m_scene, cursorKey, cursor.redF(), cursor.greenF(), cursor.blueF(), cursor.alphaF());
    // Must follow the writes above, because applyAppearance takes the glass and the paper from the
    // scene and not from these values.
    applyAppearance();
}
