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
//
// Object types (QTextFormat::ObjectType of the U+FFFC character):
// ImageObject for QuillNoteImageAttachment, ChartObject for QXChartAttachment.
namespace TextFormatProperties {

enum Property : int {
    ChartBlockData = QTextFormat::UserProperty + 1,
    AutoTagBaseFontSize = QTextFormat::UserProperty + 2,
    Attachment = QTextFormat::UserProperty + 3,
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
