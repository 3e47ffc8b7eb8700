#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the inspector shows them, in the user's locale and time zone.
namespace InspectorDates {

// The date with abbreviated month names, then the short time ("Mar 1, 2024 9:00 AM").
QString mediumDateShortTime(const QDateTime &date);
// The locale's short date and short time.
QString shortDateShortTime(const QDateTime &date);
QString shortTime(const QDateTime &date);
// "Today", "Yesterday", else the abbreviated month and day ("MMM d").
QString dayString(const QDateTime &date, const QDate &today = QDate::currentDate());

} // namespace InspectorDates
