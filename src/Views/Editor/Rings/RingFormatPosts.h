#pragma once

class QColor;
struct CustomBullet;

// The editor commands the picker rings send. None names a target note, so the
// active document text view performs them.
namespace RingFormatPosts {

void postForegroundColor(const QColor &color);
// The bullet's mark, and its colour when it has all four components.
void postCustomBullet(const CustomBullet &bullet);
void postRemoveCustomBullet();

} // namespace RingFormatPosts
