#pragma once

#include "Agent/Records/AgentRecordEncoder.h"

#include <QByteArray>
#include <QList>
#include <utility>
#include <vector>

// One list of a store's records, each with the bytes it takes in the store's file (see
// AgentRecordEncoder), so that a save encodes only the records that changed and writes the
// others as they stand.
//
// Changes are made in place and remembered until commit(); rollback() undoes them in reverse
// order, records and bytes alike. A store changes a record or two of thousands, writes the file,
// and commits or, when the write failed, rolls back: nothing else is copied.
template<typename Record> class StoredRecordList
{
public:
    StoredRecordList() = default;
    // `encoded`: the bytes of each record, or nothing known (any other size). Bytes that do not
    // own their data have to outlive the list.
    explicit StoredRecordList(QList<Record> records, QList<QByteArray> encoded = {})
        : m_records(std::move(records))
        , m_encoded(std::move(encoded))
    {
        if (m_encoded.size() != m_records.size())
            forgetEncoded();
    }

    const QList<Record> &records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    const Record &at(qsizetype index) const { return m_records.at(index); }

    void replace(qsizetype index, Record record)
    {
        m_journal.push_back({Change::Replaced, index,
                             std::exchange(m_records[index], std::move(record)),
                             std::exchange(m_encoded[index], QByteArray())});
    }
    void append(Record record)
    {
        m_records.append(std::move(record));
        m_encoded.append(QByteArray());
        m_journal.push_back({Change::Appended, m_records.size() - 1, {}, {}});
    }
    void removeAt(qsizetype index)
    {
        m_journal.push_back(
            {Change::Removed, index, m_records.takeAt(index), m_encoded.takeAt(index)});
    }
    template<typename Predicate> void removeIf(Predicate matches)
    {
        for (qsizetype index = m_records.size(); index-- > 0;) {
            if (matches(std::as_const(m_records).at(index)))
                removeAt(index);
        }
    }

    // The changes since the last commit stay.
    void commit() { m_journal.clear(); }
    // The changes since the last commit are undone.
    void rollback()
    {
        for (auto change = m_journal.rbegin(); change != m_journal.rend(); ++change) {
            switch (change->kind) {
            case Change::Replaced:
                m_records[change->index] = std::move(change->record);
                m_encoded[change->index] = std::move(change->encoded);
                break;
            case Change::Appended:
                m_records.removeLast();
                m_encoded.removeLast();
                break;
            case Change::Removed:
                m_records.insert(change->index, std::move(change->record));
                m_encoded.insert(change->index, std::move(change->encoded));
                break;
            }
        }
        m_journal.clear();
    }

    // The bytes of every record, in order; those not known yet are encoded now and kept.
    const QList<QByteArray> &encoded()
    {
        AgentRecordEncoder encoder;
        for (qsizetype index = 0; index < m_records.size(); ++index) {
            if (m_encoded.at(index).isEmpty())
                m_encoded[index] = encoder.encode(m_records.at(index));
        }
        return m_encoded;
    }
    // Every record is encoded anew at the next save.
    void forgetEncoded() { m_encoded = QList<QByteArray>(m_records.size()); }

private:
    struct Change
    {
        enum Kind { Replaced, Appended, Removed } kind;
        qsizetype index;
        Record record; // Replaced: the record before; Removed: the record removed
        QByteArray encoded; // its bytes
    };

    QList<Record> m_records;
    QList<QByteArray> m_encoded; // one per record; empty: not known
    std::vector<Change> m_journal;
};
