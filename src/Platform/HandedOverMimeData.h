#pragma once

#include "Platform/SelectionHandOver.h"

#include <QMimeData>
#include <QStringList>

// What another program's clipboard or drop handed over, read as Qt's own
// clipboard data is: every type offered, the bytes of those taken, their
// text decoded as Qt decodes it. A type not taken holds nothing; one offered
// larger than it was taken up to says so, for a reader to tell it as too
// large. Made on any thread; the reader that takes it owns it.
class HandedOverMimeData final : public QMimeData {
    Q_OBJECT
public:
    explicit HandedOverMimeData(const SelectionHandOver::Contents &contents);

    QStringList formats() const override;
    bool hasFormat(const QString &type) const override;

    // Whether `mime` is one of these and `type` was offered larger than taken.
    static bool isOverBound(const QMimeData *mime, const QString &type);

private:
    QStringList m_offered;
    QStringList m_overBound;
};
