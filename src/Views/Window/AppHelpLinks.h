#pragma once

#include <QUrl>

// Pages of the product's web site that the application links to.
namespace AppHelpLinks {

inline QUrl guide()
{
    return QUrl(QStringLiteral("https://quillstead.app/guide.html"));
}

// The charts section of the guide.
inline QUrl charts()
{
    return QUrl(QStringLiteral("https://quillstead.app/guide.html#charts"));
}

inline QUrl support()
{
    return QUrl(QStringLiteral("https://quillstead.app/support.html"));
}

inline QUrl privacy()
{
    return QUrl(QStringLiteral("https://quillstead.app/privacy.html"));
}

// Shows `page` in the user's browser; when no browser can be started, an
// alert names the address so the user can open it by hand.
void open(const QUrl &page);

} // namespace AppHelpLinks
