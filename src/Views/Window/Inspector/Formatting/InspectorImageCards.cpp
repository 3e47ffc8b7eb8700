/*
 * Shows the selected image's size, wrap mode and position in two cards and turns the user's edits
 * into editor posts. update copies a snapshot into m_info and the widgets, and the size, wrap,
 * reset and remove posts take the image id from that copy. Replacing an image takes longer: a file
 * panel, a read beside the main thread, then a check that the same note is still selected. That
 * path therefore works on ids captured when the button was pressed.
 */
#include "InspectorImageCards.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/SemanticFont.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Process/DetachedWork.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Window/Inspector/InspectorCards.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

namespace Key = EditorFormatNotifications::UserInfoKey;
using InspectorControls::wholeNumberString;

QString pixels(double value)
{
    return wholeNumberString(value, QStringLiteral(" px"));
}

QString imageNameFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

QString InspectorImageCards::wrapExplanation(QuillNoteImageWrapMode mode)
{
    switch (mode) {
    case QuillNoteImageWrapMode::behindText:
    case QuillNoteImageWrapMode::inFrontOfText:
        return QStringLiteral("Drag the image on the page to reposition it within the page margins.");
    case QuillNoteImageWrapMode::topAndBottom:
        return QStringLiteral("Image is kept on its own line and the text resumes below it.");
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // enum. With no default label, compilers can warn when a new mode is not handled.
    case QuillNoteImageWrapMode::inlineWithText:
        break;
    }
    return QStringLiteral("Image stays in the text flow and moves with surrounding text.");
}

InspectorImageCards::InspectorImageCards(const AppState *appState, QObject *parent) : QObject(parent), m_appState(appState)
{
    m_styleCard = InspectorCards::sectionCard(QStringLiteral("Image"));
    // Requests stay within 60 to 2400 for the width and 48 to 2400 for the height, in steps of 4:
    // a width of 62 steps down to 60, not 58. An image already outside these bounds is still shown
    // with its real size.
    m_width = new InspectorControls::StepperRow(QStringLiteral("Width"), 60, 2400, 4, pixels);
    m_height = new InspectorControls::StepperRow(QStringLiteral("Height"), 48, 2400, 4, pixels);
    m_aspect = new InspectorControls::ToggleRow(QStringLiteral("Keep Aspect Ratio"));
    QWidget *original = InspectorCards::metadataRow(QStringLiteral("Original"), QString());
    // The value label is found by its object name. It must match the name metadataRow gives it, or
    // the pointer is null and update fails when it sets the text.
    m_original = original->findChild<QLabel *>(QStringLiteral("metadataValue"));
    auto *buttons = new QWidget;
    QHBoxLayout *buttonRow = InspectorControls::controlRow(buttons);
    auto *reset = new QPushButton(QStringLiteral("Reset Size"), buttons);
    auto *replace = new QPushButton(QStringLiteral("Replace…"), buttons);
    for (QPushButton *button : {reset, replace}) {
        button->setAccessibleName(button->text());
        buttonRow->addWidget(button);
    }
    auto *remove = new QToolButton;
    remove->setText(QStringLiteral("Remove Image"));
    remove->setAccessibleName(remove->text());
    remove->setAutoRaise(true);
    remove->setObjectName(QStringLiteral("destructive"));
    InspectorCards::makeDestructive(remove);
    for (QWidget *block : {static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_height),
                           static_cast<QWidget *>(m_aspect), original, buttons, static_cast<QWidget *>(remove)})
        m_styleCard->addBlock(block);

    // Each control sends just the property it changes. Even with the aspect ratio locked, no
    // matching height is worked out here for a new width.
    connect(m_width, &InspectorControls::StepperRow::valueRequested, this,
            [this](double width) { postImageSize(width, std::nullopt, std::nullopt); });
    connect(m_height, &InspectorControls::StepperRow::valueRequested, this,
            [this](double height) { postImageSize(std::nullopt, height, std::nullopt); });
    connect(m_aspect, &InspectorControls::ToggleRow::toggledByUser, this,
            [this](bool locked) { postImageSize(std::nullopt, std::nullopt, locked); });
    connect(reset, &QPushButton::clicked, this,
            [this] { postSimpleNotification(EditorFormatNotifications::resetSelectedImageSize); });
    connect(replace, &QPushButton::clicked, this, &InspectorImageCards::replaceSelectedImage);
    connect(remove, &QToolButton::clicked, this,
            [this] { postSimpleNotification(EditorFormatNotifications::removeSelectedImage); });

    m_layoutCard = InspectorCards::sectionCard(QStringLiteral("Text Wrap"));
    m_wrap = new QComboBox;
    m_wrap->setAccessibleName(QStringLiteral("Wrap"));
    // Each entry carries its mode as item data, so choosing and looking up a mode depend on
    // neither the order nor the wording of the list.
    for (QuillNoteImageWrapMode mode : QuillNoteImageWrapModes::all())
        m_wrap->addItem(LabelText::literal(QuillNoteImageWrapModes::storedText(mode)), int(mode));
    QWidget *position = InspectorCards::metadataRow(QStringLiteral("Position"), QString());
    m_position = position->findChild<QLabel *>(QStringLiteral("metadataValue"));
    m_explanation = InspectorCards::label(QString(), SemanticFont::Role::caption, InspectorCards::Tone::secondary);
    m_explanation->setObjectName(QStringLiteral("wrapExplanation"));
    m_explanation->setWordWrap(true);
    for (QWidget *block : {static_cast<QWidget *>(m_wrap), position, static_cast<QWidget *>(m_explanation)})
        m_layoutCard->addBlock(block);
    // activated fires for the user's choice but not for setCurrentIndex, so update can select an
    // entry without posting it back to the editor.
    connect(m_wrap, &QComboBox::activated, this,
            [this](int index) { postImageWrapMode(QuillNoteImageWrapMode(m_wrap->itemData(index).toInt())); });
    // Keeps both cards hidden until a snapshot with an image arrives.
    update(std::nullopt);
}

// Without an image the cards are hidden and m_info keeps the previous one; the id is replaced
// together with the widgets' values on the next image.
void InspectorImageCards::update(const std::optional<SelectedImageInfo> &info)
{
    m_styleCard->setVisible(info.has_value());
    m_layoutCard->setVisible(info.has_value());
    if (!info)
        return;
    m_info = *info;
    m_width->setValue(info->width);
    m_height->setValue(info->height);
    m_aspect->setChecked(info->aspectRatioLocked);
    m_original->setText(wholeNumberString(info->originalWidth, QString()) + QStringLiteral(" × ")
                        + wholeNumberString(info->originalHeight, QString()));
    // findData gives -1 for a mode that is not in the list, which leaves the box with no entry
    // selected.
    m_wrap->setCurrentIndex(m_wrap->findData(int(info->wrapMode)));
    // Offsets may be negative and are cut toward zero: -12.7 and 8.2 show as "-12, 8".
    m_position->setText(wholeNumberString(info->offsetX, QString()) + QStringLiteral(", ")
                        + wholeNumberString(info->offsetY, QString()));
    m_explanation->setText(wrapExplanation(info->wrapMode));
}

// An absent value leaves its key out instead of sending 0 or false, so the receiver can tell an
// untouched property from one that was set.
void InspectorImageCards::postImageSize(std::optional<double> width, std::optional<double> height, std::optional<bool> locked)
{
    QVariantMap userInfo{{Key::imageAttachmentID, QVariant::fromValue(m_info.attachmentID)}};
    if (width)
        userInfo.insert(Key::imageWidth, *width);
    if (height)
        userInfo.insert(Key::imageHeight, *height);
    if (locked)
        userInfo.insert(Key::imageAspectLocked, *locked);
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setImageSize, userInfo);
}

void InspectorImageCards::postSimpleNotification(const QString &name)
{
    InspectorCommandPosts::postFormat(m_appState, name, {{Key::imageAttachmentID, QVariant::fromValue(m_info.attachmentID)}});
}

// The mode travels as its stored text and not as the enum's number, so whoever handles the post
// has to read it back from that text.
void InspectorImageCards::postImageWrapMode(QuillNoteImageWrapMode mode)
{
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setImageWrapMode,
                                      {{Key::imageAttachmentID, QVariant::fromValue(m_info.attachmentID)},
                                       {Key::imageWrapMode, QuillNoteImageWrapModes::storedText(mode)}});
}

void InspectorImageCards::replaceSelectedImage()
{
    // The picture the button was pressed for, in the note it was pressed
    // for, whatever the panel's modal loop and the reading deliver meanwhile.
    const QUuid attachmentID = m_info.attachmentID;
    const std::optional<QUuid> noteID = m_appState ? m_appState->selectedNoteID() : std::nullopt;
    UserInteraction::FilePanel panel;
    panel.nameFilters = {imageNameFilter()};
    const QStringList chosen = UserInteraction::current().chooseOpenFiles(panel, false);
    // A cancelled panel ends here with nothing posted. When several paths come back, just the
    // first is used.
    if (chosen.isEmpty())
        return;
    // Read and checked beside the main thread, as a picture inserted is;
    // refused as Insert Image refuses, saying why.
    DetachedWork::run(
        this, [path = chosen.constFirst()] { return AttachmentManager::imageData(path); },
        [this, attachmentID, noteID](const Result<QByteArray> &png) {
            // A failed read posts nothing, so the image in the note stays as it was.
            if (!png) {
                UserInteraction::current().showAlert(
                    {QStringLiteral("Unable to Replace Image"), png.errorMessage(), UserInteraction::AlertStyle::Warning});
                return;
            }
            // postFormat aims at the note selected when it posts, so after a switch the new
            // picture would be sent to the wrong note. Without an app state both sides are empty,
            // compare equal, and the post goes ahead.
            if (noteID != (m_appState ? m_appState->selectedNoteID() : std::nullopt)) {
                UserInteraction::current().showAlert(
                    {QStringLiteral("Image Not Replaced"),
                     QStringLiteral("Another note was shown before the new picture was read, so the picture was not "
                                    "replaced. Replace it again in the note it is in."),
                     UserInteraction::AlertStyle::Informational});
                return;
            }
            // Uses the captured id, because m_info may by now describe another image selected in
            // the same note.
            InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::replaceSelectedImage,
                                              {{Key::imageAttachmentID, QVariant::fromValue(attachmentID)},
                                               {Key::replacementImageData, *png}});
        },
        BackgroundPriority::Wait::user);
}
