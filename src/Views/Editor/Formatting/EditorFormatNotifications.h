#pragma once

#include "Utilities/Text/EditorSelectionSnapshotNotifications.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The editor's command-bus vocabulary. Senders (menus, the formatting toolbar,
// the inspector, the rings) post these names on NotificationCenter::defaultCenter()
// and never touch text; the editor bridge of the note a post names performs it.
// A post carrying UserInfoKey::targetNoteID (a QUuid) reaches only the editors of
// that note; without one, only the active document text view acts. The strings
// are a contract with every sender and observer: never change one.
namespace EditorFormatNotifications {

inline const QString bold = QStringLiteral("Quillstead.EditorFormat.Bold");
inline const QString italic = QStringLiteral("Quillstead.EditorFormat.Italic");
inline const QString underline = QStringLiteral("Quillstead.EditorFormat.Underline");
inline const QString strikethrough = QStringLiteral("Quillstead.EditorFormat.Strikethrough");
inline const QString alignLeft = QStringLiteral("Quillstead.EditorFormat.AlignLeft");
inline const QString alignCenter = QStringLiteral("Quillstead.EditorFormat.AlignCenter");
inline const QString alignRight = QStringLiteral("Quillstead.EditorFormat.AlignRight");
inline const QString alignJustified = QStringLiteral("Quillstead.EditorFormat.AlignJustified");
inline const QString bulletList = QStringLiteral("Quillstead.EditorFormat.BulletList");
inline const QString numberedList = QStringLiteral("Quillstead.EditorFormat.NumberedList");
// User info: UserInfoKey::listStyle, an EditorListStyle raw value.
inline const QString setListStyle = QStringLiteral("Quillstead.EditorFormat.SetListStyle");
inline const QString paragraphBody = QStringLiteral("Quillstead.EditorFormat.ParagraphBody");
inline const QString paragraphHeading = QStringLiteral("Quillstead.EditorFormat.ParagraphHeading");
// User info: UserInfoKey::paragraphRole, "Body" or "Heading 1" … "Heading 6".
inline const QString setParagraphRole = QStringLiteral("Quillstead.EditorFormat.SetParagraphRole");
// User info: UserInfoKey::customBulletCharacter and, optionally, customBulletColor.
inline const QString setCustomBullet = QStringLiteral("Quillstead.EditorFormat.SetCustomBullet");
inline const QString removeCustomBullet = QStringLiteral("Quillstead.EditorFormat.RemoveCustomBullet");
// User info: UserInfoKey::fontName and/or fontSize.
inline const QString setFont = QStringLiteral("Quillstead.EditorFormat.SetFont");
// User info: UserInfoKey::foregroundNSColor (QColor).
inline const QString setForegroundNSColor = QStringLiteral("Quillstead.EditorFormat.ForegroundNSColor");
// User info: UserInfoKey::highlightNSColor, a QColor to set or nullValue() to clear.
inline const QString setHighlightNSColor = QStringLiteral("Quillstead.EditorFormat.HighlightNSColor");
// User info: any subset of the paragraph metric keys below.
inline const QString setParagraphMetrics = QStringLiteral("Quillstead.EditorFormat.SetParagraphMetrics");
// User info: UserInfoKey::paragraphBackgroundColor, a QColor to set; anything else clears.
inline const QString setParagraphBackgroundColor = QStringLiteral("Quillstead.EditorFormat.SetParagraphBackgroundColor");
inline const QString setImageSize = QStringLiteral("Quillstead.EditorFormat.SetImageSize");
inline const QString setImageWrapMode = QStringLiteral("Quillstead.EditorFormat.SetImageWrapMode");
inline const QString removeSelectedImage = QStringLiteral("Quillstead.EditorFormat.RemoveSelectedImage");
inline const QString resetSelectedImageSize = QStringLiteral("Quillstead.EditorFormat.ResetSelectedImageSize");
inline const QString replaceSelectedImage = QStringLiteral("Quillstead.EditorFormat.ReplaceSelectedImage");
inline const QString updateSelectedChart = QStringLiteral("Quillstead.EditorFormat.UpdateSelectedChart");
inline const QString startDictation = QStringLiteral("Quillstead.EditorFormat.StartDictation");

// Every name above, in declaration order.
inline const QStringList &allNames()
{
    static const QStringList names{bold, italic, underline, strikethrough, alignLeft, alignCenter, alignRight,
                                   alignJustified, bulletList, numberedList, setListStyle, paragraphBody,
                                   paragraphHeading, setParagraphRole, setCustomBullet, removeCustomBullet, setFont,
                                   setForegroundNSColor, setHighlightNSColor, setParagraphMetrics,
                                   setParagraphBackgroundColor, setImageSize, setImageWrapMode, removeSelectedImage,
                                   resetSelectedImageSize, replaceSelectedImage, updateSelectedChart, startDictation};
    return names;
}

// The sender of every post made by an inspector card. The editor acts on it
// without taking the keyboard while a field of the card is being typed in.
inline QObject *inspectorCardSender()
{
    static QObject sender;
    return &sender;
}

// The value a sender puts under a colour key to say "clear" (the highlight, the
// paragraph background), distinct from the key being absent.
inline QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

inline bool isNullValue(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

// User-info keys. Colours travel as QColor, UUIDs as QUuid, numbers as double,
// switches as bool; a value of another type counts as absent.
namespace UserInfoKey {
inline const QString targetNoteID = QStringLiteral("Quillstead.targetNoteID");
inline const QString listStyle = QStringLiteral("Quillstead.listStyle");
inline const QString customBulletCharacter = QStringLiteral("Quillstead.customBulletCharacter");
inline const QString customBulletColor = QStringLiteral("Quillstead.customBulletColor");
inline const QString paragraphRole = QStringLiteral("Quillstead.paragraphRole");
inline const QString fontName = QStringLiteral("Quillstead.fontName");
inline const QString fontSize = QStringLiteral("Quillstead.fontSize");
inline const QString foregroundNSColor = QStringLiteral("Quillstead.foregroundNSColor");
inline const QString highlightNSColor = QStringLiteral("Quillstead.highlightNSColor");
inline const QString paragraphBackgroundColor = QStringLiteral("Quillstead.paragraphBackgroundColor");
inline const QString lineSpacing = QStringLiteral("Quillstead.lineSpacing");
inline const QString paragraphSpacingBefore = QStringLiteral("Quillstead.paragraphSpacingBefore");
inline const QString paragraphSpacingAfter = QStringLiteral("Quillstead.paragraphSpacingAfter");
inline const QString firstLineHeadIndent = QStringLiteral("Quillstead.firstLineHeadIndent");
inline const QString headIndent = QStringLiteral("Quillstead.headIndent");
inline const QString tailIndent = QStringLiteral("Quillstead.tailIndent");
inline const QString defaultTabInterval = QStringLiteral("Quillstead.defaultTabInterval");
// The paragraph's tab stops, a list. Each entry is a position in points from
// the text's left edge (a left stop, or the stop already there as it is), or a
// map of tabStopPosition and tabStopAlignment ("left", "center", "right" or "decimal").
inline const QString tabStops = QStringLiteral("Quillstead.tabStops");
inline const QString tabStopPosition = QStringLiteral("Quillstead.tabStopPosition");
inline const QString tabStopAlignment = QStringLiteral("Quillstead.tabStopAlignment");
inline const QString hyphenationFactor = QStringLiteral("Quillstead.hyphenationFactor");
inline const QString keepsLinesTogether = QStringLiteral("Quillstead.keepsLinesTogether");
inline const QString keepWithNext = QStringLiteral("Quillstead.keepWithNext");
inline const QString widowControl = QStringLiteral("Quillstead.widowControl");
inline const QString imageAttachmentID = QStringLiteral("Quillstead.imageAttachmentID");
inline const QString imageWidth = QStringLiteral("Quillstead.imageWidth");
inline const QString imageHeight = QStringLiteral("Quillstead.imageHeight");
inline const QString imageAspectLocked = QStringLiteral("Quillstead.imageAspectLocked");
inline const QString imageWrapMode = QStringLiteral("Quillstead.imageWrapMode");
inline const QString replacementImageData = QStringLiteral("Quillstead.replacementImageData");
inline const QString chartID = QStringLiteral("Quillstead.chartID");
inline const QString chartTitle = QStringLiteral("Quillstead.chartTitle");
inline const QString chartCaption = QStringLiteral("Quillstead.chartCaption");
inline const QString chartBackgroundColor = QStringLiteral("Quillstead.chartBackgroundColor");
inline const QString chartPointID = QStringLiteral("Quillstead.chartPointID");
inline const QString chartPointColor = QStringLiteral("Quillstead.chartPointColor");
inline const QString chartWidth = QStringLiteral("Quillstead.chartWidth");
inline const QString chartHeight = QStringLiteral("Quillstead.chartHeight");
} // namespace UserInfoKey

} // namespace EditorFormatNotifications

// The shape commands of the inspector's Shape tab, aimed at one note.
namespace EditorShapeInspectorNotifications {

inline const QString setFillColor = QStringLiteral("Quillstead.ShapeInspector.SetFillColor");
inline const QString setStrokeColor = QStringLiteral("Quillstead.ShapeInspector.SetStrokeColor");
inline const QString setTextColor = QStringLiteral("Quillstead.ShapeInspector.SetTextColor");
inline const QString setStrokeWidth = QStringLiteral("Quillstead.ShapeInspector.SetStrokeWidth");
inline const QString setOpacity = QStringLiteral("Quillstead.ShapeInspector.SetOpacity");
inline const QString setRotation = QStringLiteral("Quillstead.ShapeInspector.SetRotation");
inline const QString setTextSize = QStringLiteral("Quillstead.ShapeInspector.SetTextSize");
inline const QString setTextAlignment = QStringLiteral("Quillstead.ShapeInspector.SetTextAlignment");
inline const QString setConnectorPlacement = QStringLiteral("Quillstead.ShapeInspector.SetConnectorPlacement");
inline const QString detachConnector = QStringLiteral("Quillstead.ShapeInspector.DetachConnector");
inline const QString toggleLock = QStringLiteral("Quillstead.ShapeInspector.ToggleLock");
inline const QString bringToFront = QStringLiteral("Quillstead.ShapeInspector.BringToFront");
inline const QString sendToBack = QStringLiteral("Quillstead.ShapeInspector.SendToBack");
inline const QString duplicate = QStringLiteral("Quillstead.ShapeInspector.Duplicate");
// Named for the command; `delete` is reserved in C++.
inline const QString deleteShapes = QStringLiteral("Quillstead.ShapeInspector.Delete");

inline const QStringList &allNames()
{
    static const QStringList names{setFillColor, setStrokeColor, setTextColor, setStrokeWidth, setOpacity,
                                   setRotation, setTextSize, setTextAlignment, setConnectorPlacement,
                                   detachConnector, toggleLock, bringToFront, sendToBack, duplicate, deleteShapes};
    return names;
}

namespace UserInfoKey {
// Read before EditorFormatNotifications::UserInfoKey::targetNoteID.
inline const QString targetNoteID = QStringLiteral("Quillstead.shapeInspector.targetNoteID");
inline const QString color = QStringLiteral("Quillstead.shapeInspector.color");
inline const QString number = QStringLiteral("Quillstead.shapeInspector.number");
inline const QString alignment = QStringLiteral("Quillstead.shapeInspector.alignment");
} // namespace UserInfoKey

} // namespace EditorShapeInspectorNotifications

// Posted by the note text view after every change of its shapes or their selection.
namespace EditorShapeSelectionSnapshotNotifications {
inline const QString didChange = QStringLiteral("Quillstead.EditorShapeSelectionSnapshot.DidChange");
}
