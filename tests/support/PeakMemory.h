#pragma once

#include <QFile>

#include <algorithm>

// How far the process's resident memory rose at its highest since this was
// made: the kernel's peak is set back to what is resident now, so an
// earlier, higher peak hides nothing.
class PeakMemory final {
public:
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_start = m_reset ? status("VmRSS:") : status("VmHWM:");
    }
    // In MiB. Where the peak cannot be set back, the rise past the earlier peak.
    double risenMiB() const { return std::max<qint64>(0, status("VmHWM:") - m_start) / 1024.0; }

private:
    // A field of /proc/self/status, in KiB.
    static qint64 status(const char *field)
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
        }
        return 0;
    }

    bool m_reset = false;
    qint64 m_start = 0;
};
