/*
 * Turns a count or read that does not fit into the load exception.
 */
#include "world3d/db/DbReader.h"

#include "foundation/Exception.h"

std::size_t CDbReader::Count(std::size_t minimumSize)
{
    const std::size_t count = U32();
    // Dividing avoids the overflow that count * minimumSize could meet.
    if (minimumSize != 0 && count > Left() / minimumSize)
        throw Tarnwel::CException("Load, invalid .db file");
    return count;
}

void CDbReader::Check()
{
    if (m_bytes.Failed())
        throw Tarnwel::CException("Load, invalid .db file");
}
