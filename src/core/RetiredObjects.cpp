#include "core/RetiredObjects.h"

void CRetiredObjects::DeleteAll()
{
    // A deletion may retire more (a module deletes its interface, whose areas go): the depth
    // stays raised meanwhile, so that those wait for this loop rather than a nested one.
    ++m_depth;
    while (!m_objects.empty()) {
        std::vector<std::unique_ptr<Object>> batch;
        batch.swap(m_objects);
        for (std::unique_ptr<Object>& object : batch)
            object.reset();
    }
    --m_depth;
}
