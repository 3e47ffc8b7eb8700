/*
 * Turns notifications posted anywhere in the app into edits of one text view. The install methods
 * pair each notification name with a Route, which says whom a post may address and in which modes,
 * and an Action, which reads the payload and calls the editing helpers. Posts arrive in deliver,
 * which decides whether this editor is meant, runs the action, then sees to focus and the
 * selection snapshot. Payloads are read through the small typed readers at the top, which give an
 * empty optional for a value of the wrong type. The observers' ids are kept so that they are
 * registered once and can be taken down again.
 */
#include "EditorCommandRouter.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Formatting/EditorFormattingCommands.h"
#include "EditorSelectionSnapshotPost.h"
#include "EditorTextBridge.h"
#include "Views/Editor/TextView/TextServices/ListContinuationHelper.h"
#include "Views/Editor/Objects/EditorChartCommands.h"
#include "Views/Editor/Objects/EditorImageCommands.h"
#include "QuillsteadTextView.h"
#include "RichTextViewCoordinator.h"
#include "Views/Editor/Tables/TableEditing.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeActions.h"
#include "Views/Editor/Objects/ShapePickerPanelController.h"

#include "Models/Editor/EditorMode.h"
#include "Models/ShapeEngine/ShapeInsertion.h"
#include "Models/ShapeEngine/ShapeOrder.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTextCursor>

#include <cmath>

namespace {

namespace Key = EditorFormatNotifications::UserInfoKey;
using CharacterFormatting::CaseChange;
using CharacterFormatting::FontTrait;

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Narrower than isNumber: a double is refused even when it holds a whole value such as 4.0.
bool isInteger(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// NaN and infinity are numbers here and pass through; callers that must not get them use
// finiteNumber.
std::optional<double> numberValue(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

// The value under `key` when it holds exactly a T, never a conversion.
template <typename T>
std::optional<T> exactValue(const QVariantMap &userInfo, const QString &key)
{
    // A missing key gives an invalid QVariant, whose type matches no T, so absent and wrongly
    // typed values end the same way. An int 1 is therefore not taken as the bool true.
    const QVariant value = userInfo.value(key);
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return value.value<T>();
}

std::optional<bool> boolValue(const QVariantMap &userInfo, const QString &key)
{
    return exactValue<bool>(userInfo, key);
}

std::optional<QString> stringValue(const QVariantMap &userInfo, const QString &key)
{
    return exactValue<QString>(userInfo, key);
}

std::optional<QByteArray> dataValue(const QVariantMap &userInfo, const QString &key)
{
    return exactValue<QByteArray>(userInfo, key);
}

// A colour crosses from the post into the work as its sRGB components.
std::optional<QColor> colorValue(const QVariantMap &userInfo, const QString &key)
{
    // A QColor can be present and still be invalid, as a default-made one is; that counts as no
    // colour. A colour held as HSV or CMYK comes out as RGB, with its alpha kept.
    const std::optional<QColor> color = exactValue<QColor>(userInfo, key);
    if (!color || !color->isValid())
        return std::nullopt;
    const QColor rgb = color->toRgb();
    return QColor::fromRgbF(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

// A list of at most 256 stops at finite positions from 0 to 10,000 points,
// each a number or a map with a known alignment; anything else is no value.
std::optional<QList<ParagraphFormatting::TabStop>> tabStopsValue(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(Key::tabStops);
    // An empty list comes back as a value holding no stops, which callers can tell from a missing
    // key.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() > 256)
        return std::nullopt;
    QList<ParagraphFormatting::TabStop> stops;
    for (const QVariant &entry : list) {
        ParagraphFormatting::TabStop stop;
        // An entry that is a plain number is its own position, and its stop keeps the type a new
        // TabStop starts with. For a map, the position is replaced by the one stored inside.
        QVariant position = entry;
        if (entry.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = entry.toMap();
            const QVariant alignment = map.value(Key::tabStopAlignment);
            // In a map the alignment is required: a missing one, or a name that tabTypeNamed does
            // not know, voids the whole list.
            stop.type = alignment.typeId() == QMetaType::QString
                ? ParagraphFormatting::tabTypeNamed(alignment.toString())
                : std::nullopt;
            if (!stop.type)
                return std::nullopt;
            position = map.value(Key::tabStopPosition);
        }
        if (!isNumber(position) || !std::isfinite(position.toDouble()) || position.toDouble() < 0
            || position.toDouble() > 10000)
            return std::nullopt;
        stop.position = position.toDouble();
        stops.append(stop);
    }
    return stops;
}

// Each field is read on its own, so a key that is missing or wrongly typed leaves just that field
// empty and the others still count.
ParagraphFormatting::ParagraphMetrics metricsValue(const QVariantMap &userInfo)
{
    ParagraphFormatting::ParagraphMetrics metrics;
    metrics.lineSpacing = numberValue(userInfo, Key::lineSpacing);
    metrics.paragraphSpacingBefore = numberValue(userInfo, Key::paragraphSpacingBefore);
    metrics.paragraphSpacingAfter = numberValue(userInfo, Key::paragraphSpacingAfter);
    metrics.firstLineHeadIndent = numberValue(userInfo, Key::firstLineHeadIndent);
    metrics.headIndent = numberValue(userInfo, Key::headIndent);
    metrics.tailIndent = numberValue(userInfo, Key::tailIndent);
    metrics.defaultTabInterval = numberValue(userInfo, Key::defaultTabInterval);
    metrics.tabStops = tabStopsValue(userInfo);
    metrics.hyphenationFactor = numberValue(userInfo, Key::hyphenationFactor);
    metrics.keepsLinesTogether = boolValue(userInfo, Key::keepsLinesTogether);
    metrics.keepWithNext = boolValue(userInfo, Key::keepWithNext);
    metrics.widowControl = boolValue(userInfo, Key::widowControl);
    return metrics;
}

// Reads a table's row or column count. A missing or non-integer value means 3, and the rest is
// held between -1 and 1000: 5000 becomes 1000, -7 becomes -1, and 0 stays 0.
int countValue(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    if (!isInteger(value))
        return 3;
    // A negative count stays negative, so nothing is inserted.
    return int(std::clamp<qlonglong>(value.toLongLong(), -1, 1000));
}

// The accent of new shapes, as the system blue of the appearance shown.
QColor systemBlue(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a window colour in the darker half counts as a dark
    // appearance and gets the lighter blue.
    return palette.color(QPalette::Window).lightness() < 128 ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

// Needed where a number is clamped afterwards: NaN compares false with both limits, so std::clamp
// would hand it on unchanged.
std::optional<double> finiteNumber(const QVariantMap &userInfo, const QString &key)
{
    const std::optional<double> number = numberValue(userInfo, key);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

void beep()
{
    UserInteraction::current().beep();
}

} // namespace

EditorCommandRouter::EditorCommandRouter(RichTextViewCoordinator *coordinator)
    : QObject(coordinator)
    , m_coordinator(coordinator)
{
}

EditorCommandRouter::~EditorCommandRouter()
{
    removeFormatObservers();
}

// Reads any id stored as a QUuid, not just a note's: the image and chart commands use it for
// picture, chart and point ids. An id stored as text is not parsed and counts as absent.
std::optional<QUuid> EditorCommandRouter::targetNoteID(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    if (value.metaType().id() != QMetaType::QUuid)
        return std::nullopt;
    return value.toUuid();
}

// Route and action are captured by value because posts arrive long after the install method, with
// its local routes, has returned. The id is kept for removeFormatObservers.
void EditorCommandRouter::observe(const QString &name, Route route, Action action)
{
    // The router is the receiver, so an observer never outlives its editor.
    m_observers.append(NotificationCenter::defaultCenter().addObserver(
        name, this, [this, route, action](const Notification &notification) {
            deliver(route, action, notification);
        }));
}

// Runs one post through its checks in a fixed order: whether the payload is acceptable, whether
// there is a view, whether the post is meant for this editor, and whether the mode allows it. Just
// the last of these beeps; the others return in silence, since with several editors open a post
// reaches routers it is not meant for.
void EditorCommandRouter::deliver(const Route &route, const Action &action, const Notification &notification)
{
    const QVariantMap &userInfo = notification.userInfo;
    assertMainThread();
    std::optional<QUuid> target;
    if (route.target == Target::note) {
        // The keys are tried in order and the first one holding a QUuid wins; a route without keys
        // of its own uses the general one. A value of another type is passed over, and if no key
        // fits, the post is handled as one that names no note.
        for (const QString &key : route.targetKeys.isEmpty() ? QStringList{Key::targetNoteID} : route.targetKeys) {
            if ((target = targetNoteID(userInfo, key)))
                break;
        }
    }
    // The route's own payload check comes before everything that can be noticed, so a post without
    // a usable value neither beeps nor moves the focus nor posts a snapshot.
    if (!m_coordinator || (route.accepts && !route.accepts(userInfo)))
        return;
    QuillsteadTextView *view = m_coordinator->textView();
    if (!view)
        return;
    // A post that names a note is settled here: a matching editor goes on even when it is not the
    // active one, as both checks below apply to posts without a target.
    if (target && *target != m_coordinator->parent().noteID)
        return;
    const bool lastFocused = route.target == Target::lastFocused || route.lastFocusedOnly;
    // Without a target, the active document's editor takes the post. Routes to the last focused
    // editor skip this, since the focus may meanwhile be in a panel or another window.
    if (!target && route.target != Target::lastFocused && !EditorTextBridge::isActiveDocumentTextView(view))
        return;
    // When no text view is on record as last focused, this check lets the post through.
    if (!target && lastFocused && EditorTextBridge::textView() && EditorTextBridge::textView() != view)
        return;
    // Comes after the addressing checks, so that editors the post is not meant for do not beep as
    // well.
    if (route.richOnly && !EditorModes::isRich(m_coordinator->parent().editorMode)) {
        beep();
        return;
    }
    // The last argument says whether the post named this note; the font command uses it to decide
    // about the default font.
    action(view, userInfo, target.has_value());
    // The action may have run a modal panel; the editor may be gone since.
    if (!m_coordinator || !m_coordinator->textView())
        return;
    // A card's field being typed in keeps the keyboard; its buttons and
    // menus hand it back to the text.
    const QWidget *focused = QApplication::focusWidget();
    // Both halves are needed. A field may have the focus while a command comes from a menu, and
    // then the text does get the focus; the card's own buttons give it back too, because no field
    // is being typed in.
    const bool typingInCard = notification.sender == EditorFormatNotifications::inspectorCardSender()
        && (qobject_cast<const QLineEdit *>(focused) || qobject_cast<const QAbstractSpinBox *>(focused));
    if (route.focusAfter && !typingInCard)
        view->setFocus(Qt::OtherFocusReason);
    // Comes last, so the snapshot is taken once the action's edits and the focus change are done.
    if (route.snapshotAfter)
        postEditorSelectionSnapshot(view);
}

// The flag keeps a second call from registering everything twice. With two observers for bold, one
// post would toggle it on and straight off again.
void EditorCommandRouter::installFormatObserversIfNeeded()
{
    if (m_didInstall)
        return;
    m_didInstall = true;
    installCharacterCommands();
    installParagraphCommands();
    installInsertionCommands();
    installImageCommands();
    installChartCommands();
    installShapeCommands();
    installShapeInspectorCommands();
}

// Clearing the ids keeps them from being removed twice, as the destructor calls this too, and
// resetting the flag lets the observers be installed again.
void EditorCommandRouter::removeFormatObservers()
{
    for (const quint64 id : std::as_const(m_observers))
        NotificationCenter::defaultCenter().removeObserver(id);
    m_observers.clear();
    m_didInstall = false;
}

void EditorCommandRouter::installCharacterCommands()
{
    // Used by the commands that may name a note and otherwise go to the active editor; outside
    // rich text they beep.
    const Route rich{Target::note, true};
    observe(EditorFormatNotifications::bold, rich, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        EditorFormattingCommands::toggleFontTrait(view, FontTrait::bold);
    });
    observe(EditorFormatNotifications::italic, rich, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        EditorFormattingCommands::toggleFontTrait(view, FontTrait::italic);
    });
    observe(EditorFormatNotifications::underline, rich, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        EditorFormattingCommands::toggleUnderline(view);
    });
    observe(EditorFormatNotifications::strikethrough, rich, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        EditorFormattingCommands::toggleStrikethrough(view);
    });
    const std::pair<QString, Qt::Alignment> alignments[] = {
        {EditorFormatNotifications::alignLeft, Qt::AlignLeft},
        {EditorFormatNotifications::alignCenter, Qt::AlignHCenter},
        {EditorFormatNotifications::alignRight, Qt::AlignRight},
        {EditorFormatNotifications::alignJustified, Qt::AlignJustify},
    };
    for (const auto &[name, alignment] : alignments) {
        // The init-capture copies the alignment out of the local table, which no longer exists
        // when a post arrives.
        observe(name, rich, [alignment = alignment](QuillsteadTextView *view, const QVariantMap &, bool) {
            EditorFormattingCommands::setAlignment(view, alignment);
        });
    }

    // Dictation has no Linux counterpart: the command only focuses the view.
    observe(EditorFormatNotifications::startDictation, Route{Target::none, false},
            [](QuillsteadTextView *view, const QVariantMap &, bool) { view->setFocus(Qt::OtherFocusReason); });

    // Open to every mode, unlike bold or colour.
    observe(EditorFormatNotifications::setFont, Route{Target::note, false},
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool targeted) {
                // Name and size are read apart, so a post may carry one without the other; the
                // missing one is passed on empty.
                EditorFormattingCommands::applyRequestedFont(view, stringValue(userInfo, Key::fontName),
                                                             numberValue(userInfo, Key::fontSize));
                // Only an untargeted choice (the active editor's font menu) becomes the default font.
                if (!targeted)
                    QuillsteadTextView::storeEditorFontDefaults(view);
            });
    observe(EditorFormatNotifications::setForegroundNSColor, rich,
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                if (const std::optional<QColor> color = colorValue(userInfo, Key::foregroundNSColor))
                    EditorFormattingCommands::setForegroundColor(view, *color);
            });
    observe(EditorFormatNotifications::setHighlightNSColor, rich,
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const QVariant value = userInfo.value(Key::highlightNSColor);
                // The null check has to come first: colorValue gives the same empty result for a
                // null, which asks for no highlight, and for a value that is not a colour, which
                // should change nothing.
                if (EditorFormatNotifications::isNullValue(value))
                    EditorFormattingCommands::setHighlight(view, std::nullopt);
                else if (const std::optional<QColor> color = colorValue(userInfo, Key::highlightNSColor))
                    EditorFormattingCommands::setHighlight(view, color);
            });

    const std::pair<QString, CaseChange> cases[] = {
        {AppCommandEvents::makeUppercase, CaseChange::uppercase},
        {AppCommandEvents::makeLowercase, CaseChange::lowercase},
        {AppCommandEvents::capitalize, CaseChange::capitalize},
    };
    for (const auto &[name, change] : cases) {
        // Changing case alters the characters themselves and not their formatting, so it is not
        // limited to rich text. It takes no target and goes to the active editor.
        observe(name, Route{Target::none, false}, [change = change](QuillsteadTextView *view, const QVariantMap &, bool) {
            EditorFormattingCommands::changeCase(view, change);
        });
    }

    // Links live only in rich text; another mode would drop them when saving.
    observe(AppCommandEvents::insertEditLink, Route{Target::none, true, true, false},
            [](QuillsteadTextView *view, const QVariantMap &, bool) {
                // The link at the selection is looked up before the panel opens, so that its
                // address can be shown for editing; without one the field starts empty.
                const std::optional<EditorFormattingCommands::LinkRun> current = EditorFormattingCommands::linkAt(view);
                const std::optional<QString> url = UserInteraction::current().editLink(
                    UserInteraction::LinkPanel{QStringLiteral("Link"), current ? current->url : QString()});
                // No value from the panel leaves the link as it is. An empty string is still a
                // value and is passed on to setLink.
                if (url && view)
                    EditorFormattingCommands::setLink(view, *url);
            });
}

void EditorCommandRouter::installParagraphCommands()
{
    const Route rich{Target::note, true};
    observe(EditorFormatNotifications::bulletList, rich, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        ListContinuationHelper::toggleList(view, EditorListStyle::disc);
    });
    observe(EditorFormatNotifications::numberedList, rich, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        ListContinuationHelper::toggleList(view, EditorListStyle::decimal);
    });
    observe(EditorFormatNotifications::setListStyle, rich,
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const std::optional<QString> raw = stringValue(userInfo, Key::listStyle);
                // A missing or unknown style name does nothing, as there is no default list style
                // to fall back on.
                if (const std::optional<EditorListStyle> style = raw ? EditorListStyles::fromRawValue(*raw) : std::nullopt)
                    ListContinuationHelper::toggleList(view, *style);
            });
    observe(EditorFormatNotifications::setCustomBullet, rich,
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const std::optional<QString> character = stringValue(userInfo, Key::customBulletCharacter);
                // The character is required, the colour is not: without a valid one,
                // toggleCustomBullet gets an empty optional.
                if (character && !character->isEmpty())
                    ListContinuationHelper::toggleCustomBullet(view, *character, colorValue(userInfo, Key::customBulletColor));
            });
    observe(EditorFormatNotifications::removeCustomBullet, rich,
            [](QuillsteadTextView *view, const QVariantMap &, bool) { ListContinuationHelper::removeAnyCustomBullet(view); });
    // Takes no target and runs in every mode, unlike the list commands above.
    observe(AppCommandEvents::insertPageBreak, Route{Target::none, false},
            [](QuillsteadTextView *view, const QVariantMap &, bool) { EditorFormattingCommands::insertPageBreak(view); });

    // Shared by the paragraph style commands below, each of which keeps its own copy. The font
    // name is read from the coordinator's inputs when the post arrives, so a font chosen after the
    // observers were installed is the one used.
    const auto applyRole = [this](QuillsteadTextView *view, EditorParagraphStyleRole role) {
        if (!m_coordinator)
            return;
        const RichTextViewCoordinator::Inputs &inputs = m_coordinator->parent();
        EditorFormattingCommands::applyParagraphRole(view, role, inputs.fontName);
    };
    observe(EditorFormatNotifications::paragraphBody, rich,
            [applyRole](QuillsteadTextView *view, const QVariantMap &, bool) { applyRole(view, EditorParagraphStyleRole::body); });
    observe(EditorFormatNotifications::paragraphHeading, rich, [applyRole](QuillsteadTextView *view, const QVariantMap &, bool) {
        applyRole(view, EditorParagraphStyleRole::heading1);
    });
    observe(EditorFormatNotifications::setParagraphRole, rich,
            [applyRole](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const std::optional<QString> raw = stringValue(userInfo, Key::paragraphRole);
                const std::optional<EditorParagraphStyleRole> role =
                    raw ? EditorParagraphStyleRoles::fromRawValue(*raw) : std::nullopt;
                // Unlike an unknown list style, a missing or unknown role is not ignored: the
                // paragraph becomes body text.
                applyRole(view, role.value_or(EditorParagraphStyleRole::body));
            });
    const QString headingNames[] = {AppCommandEvents::applyHeading1, AppCommandEvents::applyHeading2,
                                    AppCommandEvents::applyHeading3, AppCommandEvents::applyHeading4,
                                    AppCommandEvents::applyHeading5, AppCommandEvents::applyHeading6};
    for (int level = 1; level <= 6; ++level) {
        // Names and roles are paired by position: level 1 takes entry 0 of both lists and level 6
        // takes entry 5. The two must keep the same order, and headingCases must hold at least six
        // roles.
        const EditorParagraphStyleRole role = EditorParagraphStyleRoles::headingCases().at(level - 1);
        observe(headingNames[level - 1], Route{Target::none, true},
                [applyRole, role](QuillsteadTextView *view, const QVariantMap &, bool) { applyRole(view, role); });
    }

    observe(EditorFormatNotifications::setParagraphMetrics, rich,
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                EditorFormattingCommands::applyParagraphMetrics(view, metricsValue(userInfo));
            });
    observe(EditorFormatNotifications::setParagraphBackgroundColor, rich,
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                // A missing or invalid colour is passed on as an empty optional, whereas the text
                // colour command does nothing in that case.
                EditorFormattingCommands::applyParagraphBackground(view, colorValue(userInfo, Key::paragraphBackgroundColor));
            });
}

void EditorCommandRouter::installInsertionCommands()
{
    // Both save only in rich text, so the other modes refuse them with a beep.
    observe(AppCommandEvents::insertImage, Route{Target::none, true}, [](QuillsteadTextView *view, const QVariantMap &, bool) {
        UserInteraction::FilePanel panel;
        panel.title = QStringLiteral("Insert Image");
        panel.nameFilters = {QStringLiteral("Images (*.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp)")};
        // The panel is asked for a single file, and just the first path is used. An empty list, as
        // when nothing was chosen, leaves the note alone.
        const QStringList chosen = UserInteraction::current().chooseOpenFiles(panel, false);
        if (chosen.isEmpty() || !view)
            return;
        // A file that does not decode as an image (or is too large to) is
        // refused, saying why; its bytes would be kept as a picture that never shows.
        view->insertChosenPicture(chosen.first(), [](const Error &error) {
            UserInteraction::current().showAlert(
                {QStringLiteral("Unable to Insert Image"), error.message, UserInteraction::AlertStyle::Warning});
        });
    });
    observe(AppCommandEvents::insertTable, Route{Target::none, true},
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const int rows = countValue(userInfo, AppCommandEvents::UserInfoKey::tableRows);
                const int cols = countValue(userInfo, AppCommandEvents::UserInfoKey::tableCols);
                // Too large a table is refused with a beep before the document is touched. The
                // product cannot overflow, as countValue holds each side to 1000 and so the
                // product to 1,000,000. The sign checks keep -1 times -1 from counting as one
                // cell; negative counts go on to insertTable, which ignores them without a sound.
                if (rows > 0 && cols > 0 && rows * cols > TableEngine::maximumNewTableCells) {
                    beep();
                    return;
                }
                TableEngine::insertTable(rows, cols, view, TableEngine::TableStyle::standard());
            });
}

void EditorCommandRouter::installImageCommands()
{
    // The inspector's image card sends these; the editor keeps its focus where it was.
    const Route image{Target::note, true, false, true};
    // The picture's id is optional: a post without one hands the command an empty id. The lambda
    // holds no state and is copied into each handler below.
    const auto pictureID = [](const QVariantMap &userInfo) {
        return targetNoteID(userInfo, Key::imageAttachmentID);
    };
    observe(EditorFormatNotifications::setImageSize, image,
            [pictureID](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                // Width, height and the aspect lock are independent; whichever the post leaves out
                // arrives empty.
                EditorImageCommands::setImageSize(view, pictureID(userInfo), numberValue(userInfo, Key::imageWidth),
                                                  numberValue(userInfo, Key::imageHeight),
                                                  boolValue(userInfo, Key::imageAspectLocked));
            });
    observe(EditorFormatNotifications::setImageWrapMode, image,
            [pictureID](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const std::optional<QString> raw = stringValue(userInfo, Key::imageWrapMode);
                // A wrap mode that is missing or not a known stored text leaves the picture as it
                // is.
                if (const std::optional<QuillNoteImageWrapMode> mode =
                        raw ? QuillNoteImageWrapModes::fromStoredText(*raw) : std::nullopt)
                    EditorImageCommands::applyImageWrapMode(view, pictureID(userInfo), *mode);
            });
    observe(EditorFormatNotifications::resetSelectedImageSize, image,
            [pictureID](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                EditorImageCommands::resetSelectedImageSize(view, pictureID(userInfo));
            });
    observe(EditorFormatNotifications::replaceSelectedImage, image,
            [pictureID](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                // The bytes must be stored as a QByteArray; anything else reaches the command as
                // an empty optional.
                EditorImageCommands::replaceSelectedImage(view, pictureID(userInfo),
                                                          dataValue(userInfo, Key::replacementImageData));
            });
    observe(EditorFormatNotifications::removeSelectedImage, image,
            [pictureID](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                EditorImageCommands::removeSelectedImage(view, pictureID(userInfo));
            });
}

void EditorCommandRouter::installChartCommands()
{
    observe(AppCommandEvents::insertChart, Route{Target::none, true},
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                const std::optional<QString> raw = stringValue(userInfo, AppCommandEvents::UserInfoKey::chartKind);
                const std::optional<QXChartKind> kind = raw ? QXChartKinds::fromStoredText(*raw) : std::nullopt;
                // A missing or unknown kind still inserts a chart, as a bar chart.
                EditorChartCommands::insertChart(view, kind.value_or(QXChartKind::bar));
            });
    observe(EditorFormatNotifications::updateSelectedChart, Route{Target::note, true},
            [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
                // Takes a payload colour to the chart model's own colour type. An absent or
                // invalid colour stays empty and does not become black.
                const auto color = [&userInfo](const QString &key) -> std::optional<QXChartRGBAColor> {
                    const std::optional<QColor> value = colorValue(userInfo, key);
                    return value ? std::optional(EditorChartCommands::chartColor(*value)) : std::nullopt;
                };
                // Fields the post lacks stay empty, so a change of title alone carries nothing but
                // the title. The point's id goes with the point's colour, to say which point is
                // meant.
                EditorChartCommands::ChartUpdate update;
                update.title = stringValue(userInfo, Key::chartTitle);
                update.caption = stringValue(userInfo, Key::chartCaption);
                update.backgroundColor = color(Key::chartBackgroundColor);
                update.pointID = targetNoteID(userInfo, Key::chartPointID);
                update.pointColor = color(Key::chartPointColor);
                update.width = numberValue(userInfo, Key::chartWidth);
                update.height = numberValue(userInfo, Key::chartHeight);
                EditorChartCommands::updateSelectedChart(view, targetNoteID(userInfo, Key::chartID), update);
            });
}

void EditorCommandRouter::installShapeCommands()
{
    // The picker goes to the editor that last took focus, for its note. Shapes
    // live only beside rich text: the other modes save the text alone, so the
    // next edit would drop them; both commands beep there.
    observe(AppCommandEvents::openShapePicker, Route{Target::lastFocused, true, false, false},
            [this](QuillsteadTextView *, const QVariantMap &, bool) {
                if (m_coordinator)
                    ShapePickerPanelController::shared().present(m_coordinator->parent().noteID);
            });
    Route insert{Target::note, true};
    // Both keys for a note's id are accepted, the app command's own first. If a post carries the
    // two with different ids, the first decides.
    insert.targetKeys = {AppCommandEvents::UserInfoKey::targetNoteID, Key::targetNoteID};
    // Matters for posts that name no note: the editor must then be the active one and, where a
    // last focused one is known, that one too.
    insert.lastFocusedOnly = true;
    observe(AppCommandEvents::insertShape, insert, [](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
        const std::optional<QString> raw = stringValue(userInfo, AppCommandEvents::UserInfoKey::shapeType);
        // A shape type that is missing or unknown becomes a rectangle.
        const QuillNoteShapeType type =
            (raw ? QuillNoteShapeTypes::fromRawValue(*raw) : std::nullopt).value_or(QuillNoteShapeType::rectangle);
        // The part of the document on show, in document coordinates, so that the new shape can be
        // placed by what the user sees. The viewport's size is in screen pixels and has to be
        // divided by the zoom: 800 by 600 at zoom 2 shows 400 by 300.
        const QRectF visible(view->documentPoint(QPointF()), QSizeF(view->viewport()->size()) / view->visualZoom());
        NoteShapesLayer *layer = view->shapesLayer();
        // Has to come before makeShape, which reads the same list and must see it as makeRoom
        // leaves it.
        ShapeOrder::makeRoom(layer->shapes(), 1);
        const QuillNoteShape shape = ShapeInsertion::makeShape(type, visible, layer->shapes(),
                                                               systemBlue(view->palette()),
                                                               view->palette().color(QPalette::Text));
        // The shape joins the list before it is selected, as the selection refers to it by id. The
        // change is announced last, when list and selection agree.
        layer->shapes().append(shape);
        // The new shape alone is selected, whatever was before.
        layer->setSelection(shape.id, {});
        layer->shapesDidChange();
    });
}

void EditorCommandRouter::installShapeInspectorCommands()
{
    namespace Inspector = EditorShapeInspectorNotifications;
    namespace InspectorKey = EditorShapeInspectorNotifications::UserInfoKey;
    // Builds the route shared by the shape inspector's commands, which differ in the payload they
    // accept. These are not limited to rich text, so they do not beep in other modes.
    const auto route = [](std::function<bool(const QVariantMap &)> accepts) {
        Route shapes{Target::note, false};
        shapes.targetKeys = {InspectorKey::targetNoteID, Key::targetNoteID};
        shapes.accepts = std::move(accepts);
        return shapes;
    };
    // These checks are what lets the bodies below dereference their values without testing them.
    // Each must read the same key with the same reader as the body it guards; if one side changes,
    // the other has to follow.
    const auto hasColor = [](const QVariantMap &userInfo) { return colorValue(userInfo, InspectorKey::color).has_value(); };
    const auto hasNumber = [](const QVariantMap &userInfo) {
        return finiteNumber(userInfo, InspectorKey::number).has_value();
    };
    const auto hasAlignment = [](const QVariantMap &userInfo) {
        const std::optional<QString> raw = stringValue(userInfo, InspectorKey::alignment);
        // A name that is no known alignment is refused here, so the body can look it up again and
        // rely on a result.
        return raw && ShapeTextAlignments::fromRawValue(*raw);
    };
    // Every body acts on the selected shapes; with none it changes and records nothing.
    using Body = std::function<void(NoteShapesLayer *, const QVariantMap &)>;
    // Wraps a body that works on the layer as an action that works on the view, and skips it when
    // no shape is selected. The body is copied into the action, since it is called long after this
    // method returns.
    const auto onSelection = [](Body body) {
        return [body](QuillsteadTextView *view, const QVariantMap &userInfo, bool) {
            NoteShapesLayer *layer = view->shapesLayer();
            if (!layer->selectedShapes().isEmpty())
                body(layer, userInfo);
        };
    };
    const std::pair<QString, ShapeActions::ColorTarget> colors[] = {
        {Inspector::setFillColor, ShapeActions::ColorTarget::fill},
        {Inspector::setStrokeColor, ShapeActions::ColorTarget::stroke},
        {Inspector::setTextColor, ShapeActions::ColorTarget::text},
    };
    for (const auto &[name, target] : colors) {
        observe(name, route(hasColor), onSelection([target = target](NoteShapesLayer *layer, const QVariantMap &userInfo) {
                    // The same reader as in hasColor, so the value is there. The last argument is
                    // true for the text colour alone.
                    ShapeActions::setColor(layer, target, *colorValue(userInfo, InspectorKey::color),
                                           target == ShapeActions::ColorTarget::text);
                }));
    }
    // Must be used just in commands routed with hasNumber, as it dereferences without a check.
    const auto number = [](const QVariantMap &userInfo) { return *finiteNumber(userInfo, InspectorKey::number); };
    // A negative width becomes 0.
    observe(Inspector::setStrokeWidth, route(hasNumber), onSelection([number](NoteShapesLayer *layer, const QVariantMap &u) {
                ShapeActions::setStrokeWidth(layer, std::max(0.0, number(u)));
            }));
    // Held to the range from 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
    observe(Inspector::setOpacity, route(hasNumber), onSelection([number](NoteShapesLayer *layer, const QVariantMap &u) {
                ShapeActions::setOpacity(layer, std::clamp(number(u), 0.0, 1.0));
            }));
    // Any finite angle is passed on as it came; 450 is not reduced to 90 here.
    observe(Inspector::setRotation, route(hasNumber), onSelection([number](NoteShapesLayer *layer, const QVariantMap &u) {
                ShapeActions::setRotation(layer, number(u));
            }));
    // Sizes below 8 are raised to 8, so 5 becomes 8; the same lower limit is also given to
    // setTextSize.
    observe(Inspector::setTextSize, route(hasNumber), onSelection([number](NoteShapesLayer *layer, const QVariantMap &u) {
                ShapeActions::setTextSize(layer, std::max(8.0, number(u)), 8);
            }));
    observe(Inspector::setTextAlignment, route(hasAlignment),
            onSelection([](NoteShapesLayer *layer, const QVariantMap &userInfo) {
                ShapeActions::setTextAlignment(
                    layer, *ShapeTextAlignments::fromRawValue(*stringValue(userInfo, InspectorKey::alignment)));
            }));
    // The placement is not clamped here, unlike the opacity.
    observe(Inspector::setConnectorPlacement, route(hasNumber),
            onSelection([number](NoteShapesLayer *layer, const QVariantMap &u) {
                ShapeActions::setConnectorPlacement(layer, number(u));
            }));
    // These commands need no value from the post, so plain function pointers will do and a new one
    // takes just a line in this table.
    const std::pair<QString, void (*)(NoteShapesLayer *)> operations[] = {
        {Inspector::detachConnector, ShapeActions::detachConnectors},
        {Inspector::toggleLock, ShapeActions::toggleLock},
        {Inspector::bringToFront, ShapeActions::bringToFront},
        {Inspector::sendToBack, ShapeActions::sendToBack},
        {Inspector::duplicate, ShapeActions::duplicate},
        {Inspector::deleteShapes, ShapeActions::deleteWithConnectors},
    };
    for (const auto &[name, operation] : operations) {
        // A null check makes the route accept every payload; an empty selection still stops the
        // operation in onSelection.
        observe(name, route(nullptr), onSelection([operation = operation](NoteShapesLayer *layer, const QVariantMap &) {
                    operation(layer);
                }));
    }
}
