/*
 * Turns a date-time into display text: the value is moved to local time first, then formatted by
 * the system locale, apart from the fixed words for the current and previous day.
 */
#include "InspectorDates.h"

#include <QLocale>
#include <QRegularExpression>

namespace InspectorDates {

namespace {

// The locale's long date without the weekday, its month names abbreviated:
// the locale's own order and separators at a medium length.
QString mediumDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Takes the weekday together with the punctuation beside it, whether it leads or trails:
    // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", and the next replacement makes that "MMM d,
    // yyyy". A lone "d" is too short to match.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*|\\s*[,.]?\\s*d{4}"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace

QString mediumDateShortTime(const QDateTime &date)
{
    const QLocale locale = QLocale::system();
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), mediumDateFormat(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString shortDateShortTime(const QDateTime &date)
{
    return QLocale::system().toString(date.toLocalTime(), QLocale::ShortFormat);
}

QString shortTime(const QDateTime &date)
{
    return QLocale::system().toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QString dayString(const QDateTime &date, const QDate &today)
{
    // The day is read after the conversion, so an evening in UTC can already be tomorrow here.
    const QDate day = date.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return QLocale::system().toString(day, QStringLiteral("MMM d"));
}

} // namespace InspectorDates
