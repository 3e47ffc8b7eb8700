#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QThread>

#include <utility>

// What was worked out from a byte array, remembered for that very array: an
// entry holds its key, so while it is kept those bytes can neither change
// (a writer detaches) nor be freed and their address reused. A copy of the
// same array finds it; equal bytes elsewhere, or an array that does not own
// its bytes, never do. Keeps the latest `count` entries within `budget`
// bytes of keys and values. Main thread only: elsewhere, or with no
// application to say which thread is the main one, nothing is found or kept.
template <typename Value>
class HeldBytesMemo {
public:
    HeldBytesMemo(qsizetype count, qsizetype budget)
        : m_count(count)
        , m_budget(budget)
    {
    }

    // The value kept for `key`, now the latest; null when none is.
    const Value *find(const QByteArray &key)
    {
        if (!isHeld(key) || !onMainThread())
            return nullptr;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).key.constData() == key.constData() && m_entries.at(i).key.size() == key.size()) {
                m_entries.move(i, m_entries.size() - 1);
                return &m_entries.last().value;
            }
        }
        return nullptr;
    }

    // In place of any value kept for `key`. `valueBytes` is what `value`
    // holds beyond the key.
    void remember(const QByteArray &key, Value value, qsizetype valueBytes)
    {
        const qsizetype bytes = key.size() + valueBytes;
        if (!isHeld(key) || !onMainThread() || bytes > m_budget)
            return;
        if (find(key)) {
            m_bytes -= m_entries.last().bytes;
            m_entries.removeLast();
        }
        m_entries.append(Entry{key, std::move(value), bytes});
        m_bytes += bytes;
        while (m_entries.size() > m_count || m_bytes > m_budget) {
            m_bytes -= m_entries.first().bytes;
            m_entries.removeFirst();
        }
    }

private:
    static bool onMainThread()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }

    // Bytes handed in from outside (QByteArray::fromRawData) are not the
    // array's to keep; such an array has no capacity of its own.
    static bool isHeld(const QByteArray &bytes) { return !bytes.isEmpty() && bytes.capacity() > 0; }

    struct Entry {
        QByteArray key;
        Value value;
        qsizetype bytes;
    };
    QList<Entry> m_entries;
    qsizetype m_bytes = 0;
    const qsizetype m_count;
    const qsizetype m_budget;
};
