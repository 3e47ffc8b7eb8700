/*
 * Wraps one libqpdf handle from parse to cleanup. Failures stay pending on the handle until
 * takeError collects them, and results are copied out of the library's buffers.
 */
#include "QpdfMemoryDocument.h"

#include <cstdlib>

QpdfMemoryDocument::QpdfMemoryDocument(const QByteArray &bytes)
    : m_data(qpdf_init())
{
    qpdf_silence_errors(m_data);
    qpdf_set_suppress_warnings(m_data, QPDF_TRUE);
    // Warnings have a bit of their own, so a file recovered with warnings alone counts as read.
    // libqpdf reads from this buffer in place, so the caller's bytes must outlive the object.
    m_read = !(qpdf_read_memory(m_data, "PDF", bytes.constData(), bytes.size(), nullptr) & QPDF_ERRORS);
}

QpdfMemoryDocument::~QpdfMemoryDocument()
{
    // An error left pending would be printed by the cleanup.
    takeError();
    qpdf_cleanup(&m_data);
}

bool QpdfMemoryDocument::takeError() const
{
    return qpdf_has_error(m_data) && qpdf_get_error(m_data);
}

std::optional<QByteArray> QpdfMemoryDocument::streamData(qpdf_oh stream) const
{
    if (!qpdf_oh_is_stream(m_data, stream))
        return std::nullopt;
    unsigned char *buffer = nullptr;
    size_t length = 0;
    QPDF_BOOL filtered = QPDF_FALSE;
    const bool failed = qpdf_oh_get_stream_data(m_data, stream, qpdf_dl_generalized, &filtered, &buffer, &length) & QPDF_ERRORS;
    const QByteArray data(reinterpret_cast<const char *>(buffer), qsizetype(length));
    std::free(buffer);
    // Unfiltered data is still encoded, so it counts as a failure too. The error is cleared so
    // that a later takeError does not report it.
    if (failed || !filtered) {
        takeError();
        return std::nullopt;
    }
    return data;
}

std::optional<QByteArray> QpdfMemoryDocument::written(Streams streams) const
{
    if (qpdf_init_write_memory(m_data) & QPDF_ERRORS)
        return std::nullopt;
    // Undoing and redoing the filters of every picture, font and page would
    // cost more than the rest of the write.
    qpdf_set_decode_level(m_data, qpdf_dl_none);
    qpdf_set_compress_streams(m_data, streams == Streams::compressed ? QPDF_TRUE : QPDF_FALSE);
    if (qpdf_write(m_data) & QPDF_ERRORS)
        return std::nullopt;
    // The buffer belongs to the handle, hence the copy.
    return QByteArray(reinterpret_cast<const char *>(qpdf_get_buffer(m_data)), qsizetype(qpdf_get_buffer_length(m_data)));
}
