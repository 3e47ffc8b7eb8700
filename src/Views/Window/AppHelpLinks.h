#pragma once

#include <QUrl>

// Pages of the product's web site that the application links to.
namespace AppHelpLinks {

inline QUrl guide()
{
    return QUrl(QStringLiteral("https://quillstead.app/guide.html"));
}

inline QUrl support()
{
    return QUrl(QStringLiteral("https://quillstead.app/support.html"));
}

} // namespace AppHelpLinks
