#pragma once

#include "QuillsteadAvailableUpdate.h"

#include <QObject>

#include <optional>

// The update offer the main windows show. The manager behind it links the
// network library, which loads once the first window has painted
// (NetworkServices).
class QuillsteadUpdateChecker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const std::optional<QuillsteadAvailableUpdate> &availableUpdate() const = 0;
    // The once-per-run check.
    virtual void checkForUpdatesOnceNetworkIsReady() = 0;
    // Opens the offer's download page in the browser; without an offer, or
    // for an address that is not https, does nothing.
    virtual void openDownloadPage() const = 0;

signals:
    void availableUpdateChanged();
    void lastCheckErrorChanged();
    // A check ended, with an offer, with none, or with a failure.
    void checkFinished();
};
