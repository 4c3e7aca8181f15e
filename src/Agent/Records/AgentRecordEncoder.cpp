#include "AgentRecordEncoder.h"

using namespace Qt::Literals::StringLiterals;

AgentRecordEncoder::AgentRecordEncoder()
{
    // the depth of a list's members in the file: { "list" : [ … ] }
    m_writer.beginObject();
    m_writer.key("list"_L1);
    m_writer.beginArray();
    m_writer.take();
}
