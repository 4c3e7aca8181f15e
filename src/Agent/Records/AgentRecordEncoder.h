#pragma once

#include "Platform/Files/JsonCoding.h"

#include <QByteArray>

// Encodes a store's records one at a time, each as the bytes it takes inside its list in the
// store's file (pretty, keys sorted, indented as a member of a list of the file's object), from
// its "{" to its "}". The store keeps these bytes, so that a save writes the records that did
// not change as they stand.
class AgentRecordEncoder
{
public:
    AgentRecordEncoder();

    template<typename Record> QByteArray encode(const Record &record)
    {
        // room for a record like the one before, so that most take one allocation
        m_writer.reserve(m_lastSize + ExtraRoom);
        record.write(m_writer);
        QByteArray bytes = m_writer.take();
        // the separator the writer put before the record: a comma after the first, a line break
        // and the indentation
        bytes.remove(0, bytes.indexOf('{'));
        m_lastSize = bytes.size();
        return bytes;
    }

private:
    static constexpr qsizetype ExtraRoom = 64;

    JsonCoding::PrettyWriter m_writer; // inside a list inside an object
    qsizetype m_lastSize = 512;
};
