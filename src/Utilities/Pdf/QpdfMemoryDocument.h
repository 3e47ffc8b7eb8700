#pragma once

#include <QByteArray>

#include <optional>

// libqpdf's C interface: its C++ headers do not build as C++20 with clang,
// and the C layer turns every exception into an error code.
#include <qpdf/qpdf-c.h>

// A PDF libqpdf parsed from bytes in memory. Every error is silenced here and
// checked by the user; recovered damage is fine and its warnings never reach
// the terminal.
class QpdfMemoryDocument {
public:
    explicit QpdfMemoryDocument(const QByteArray &bytes);
    ~QpdfMemoryDocument();
    QpdfMemoryDocument(const QpdfMemoryDocument &) = delete;
    QpdfMemoryDocument &operator=(const QpdfMemoryDocument &) = delete;

    qpdf_data data() const { return m_data; }
    bool isRead() const { return m_read; }
    // Clears the error it reports.
    bool takeError() const;
    // A stream's data with its filters undone; absent when it is no stream
    // or they cannot be.
    std::optional<QByteArray> streamData(qpdf_oh stream) const;

    enum class Streams {
        // Streams written anew compressed; the others copied as they stand.
        compressed,
        // Stream data copied as it stands, for changes to dictionaries only.
        asTheyStand,
    };
    // The whole file written anew; absent when writing fails.
    std::optional<QByteArray> written(Streams streams) const;

protected:
    qpdf_data m_data;

private:
    bool m_read = false;
};
