#pragma once

#include <QString>
#include <QTextFormat>

#include <optional>

// The one registry of this app's own QTextFormat properties and object types.
// Code that needs a custom attribute adds it here, with a fixed id and the
// stable name under which archives store it; ids are never reused, because
// in-memory documents and clipboard data within one run carry them.
//
// | Id                  | Name                                  | Value                                        |
// |---------------------|---------------------------------------|----------------------------------------------|
// | ChartBlockData      | "Quillstead.chartBlockData"           | QByteArray: the chart block JSON laid over a chart's object character |
// | AutoTagBaseFontSize | "com.quillstead.autoTagBaseFontSize"  | double: a tag word's size before enlargement |
// | Attachment          | "Quillstead.attachment"               | TextAttachmentPtr (Models/TextAttachment.h): the live image or chart object; archives write it as an object, never as a property |
// | TextList            | "Quillstead.textList"                 | int on a block: 1 bullet list, 2 numbered list; only marks a list paragraph, the marker is text |
// | DefaultTabInterval  | "Quillstead.defaultTabInterval"       | double on a block: spacing of tab stops after the explicit ones |
// | HyphenationFactor   | "Quillstead.hyphenationFactor"        | double on a block, 0...1; kept, not applied (Qt does not hyphenate) |
// | KeepLinesTogether   | "Quillstead.keepLinesTogether"        | bool on a block: keep rule "keep lines together" |
// | KeepWithNextLevel   | "Quillstead.keepWithNextLevel"        | int on a block: above 0 is the keep rule "keep with next" |
// | WidowControlFactor  | "Quillstead.widowControlFactor"       | double on a block: above 0 is the keep rule "widow control" |
// | LeftList            | "Quillstead.leftList"                 | bool on a block: Return on its empty item ended a list here, so as an empty last line it does not continue the item above |
// | ReplacedByDrawnGrid | (none: never written)                 | QVariantList of (id, value) pairs on a table's or cell's format in a note view: what the drawn-grid form replaced (Models/Tables/TableGridForm.h) |
// | DrawnGlyph          | (none: never written)                 | QString on a picture's format in an exported page: the text the picture draws (an emoji); shown edge to edge without a picture's frame, the text written unseen over it so that it copies out |
// | AnchorNamesHash     | (none: never written)                 | QString beside a list of several anchor names: the names joined, so that Qt's format hash tells such formats apart (Utilities/Formatting/AnchorNames.h) |
// | ShapedApart         | (none: never written)                 | bool on combining marks typed after a space in an exported page: a run of their own, shaped and laid out apart from the space, so that a line breaking between them keeps the marks |
//
// Object types (QTextFormat::ObjectType of the U+FFFC character):
// ImageObject for QuillNoteImageAttachment, ChartObject for QXChartAttachment.
namespace TextFormatProperties {

enum Property : int {
    ChartBlockData = QTextFormat::UserProperty + 1,
    AutoTagBaseFontSize = QTextFormat::UserProperty + 2,
    Attachment = QTextFormat::UserProperty + 3,
    TextList = QTextFormat::UserProperty + 4,
    DefaultTabInterval = QTextFormat::UserProperty + 5,
    HyphenationFactor = QTextFormat::UserProperty + 6,
    KeepLinesTogether = QTextFormat::UserProperty + 7,
    KeepWithNextLevel = QTextFormat::UserProperty + 8,
    WidowControlFactor = QTextFormat::UserProperty + 9,
    LeftList = QTextFormat::UserProperty + 10,
    ReplacedByDrawnGrid = QTextFormat::UserProperty + 11,
    DrawnGlyph = QTextFormat::UserProperty + 12,
    AnchorNamesHash = QTextFormat::UserProperty + 13,
    ShapedApart = QTextFormat::UserProperty + 14,
};

enum ObjectType : int {
    ImageObject = QTextFormat::UserObject + 1,
    ChartObject = QTextFormat::UserObject + 2,
};

// The stable name of a registered property; empty for any other id.
QString name(int propertyId);
// The id registered under a name; absent for names this build does not know.
std::optional<int> id(const QString &name);

} // namespace TextFormatProperties
