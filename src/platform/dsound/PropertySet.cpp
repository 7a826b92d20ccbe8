/*
 * Stores property values as raw bytes under the pair of set index and property id, and hands them
 * back without interpreting them. Each property call first needs a known set and reverb support
 * switched on in OutputDevice. Reference counting and interface lookup go to the owning buffer.
 */
#include "platform/dsound/PropertySet.h"

#include "platform/dsound/OutputDevice.h"

#include <algorithm>
#include <cstring>

namespace DSoundDetail {

HRESULT PropertySet::QueryInterface(REFIID riid, void** object) { return m_owner.QueryInterface(riid, object); }

ULONG PropertySet::AddRef() { return m_owner.AddRef(); }

ULONG PropertySet::Release() { return m_owner.Release(); }

int PropertySet::SetIndex(REFGUID set)
{
    if (set == DSPROPSETID_EAX_ReverbProperties)
        return 0;
    if (set == DSPROPSETID_EAXBUFFER_ReverbProperties)
        return 1;
    return -1;
}

HRESULT PropertySet::Get(REFGUID set, ULONG id, LPVOID instanceData, ULONG instanceLength, LPVOID propertyData,
                         ULONG dataLength, ULONG* bytesReturned)
{
    (void)instanceData;
    (void)instanceLength;
    int index = SetIndex(set);
    if (index < 0 || !OutputDevice::Get().IsReverbSupported())
        return DSERR_UNSUPPORTED;
    if (!propertyData || !bytesReturned)
        return DSERR_INVALIDPARAM;
    // A property never written still succeeds, with zero bytes returned.
    auto found = m_values.find({index, id});
    *bytesReturned = 0;
    if (found == m_values.end())
        return DS_OK;
    // A short buffer gets a truncated value without an error: 8 stored bytes read with a length of
    // 4 return the first 4.
    ULONG bytes = std::min<ULONG>(dataLength, static_cast<ULONG>(found->second.size()));
    std::memcpy(propertyData, found->second.data(), bytes);
    *bytesReturned = bytes;
    return DS_OK;
}

HRESULT PropertySet::Set(REFGUID set, ULONG id, LPVOID instanceData, ULONG instanceLength, LPVOID propertyData,
                         ULONG dataLength)
{
    (void)instanceData;
    (void)instanceLength;
    int index = SetIndex(set);
    if (index < 0 || !OutputDevice::Get().IsReverbSupported())
        return DSERR_UNSUPPORTED;
    if (!propertyData && dataLength > 0)
        return DSERR_INVALIDPARAM;
    const BYTE* bytes = static_cast<const BYTE*>(propertyData);
    // The new value replaces the old one whole, length included. A null pointer with length 0
    // stores an empty value.
    m_values[{index, id}].assign(bytes, bytes + dataLength);
    return DS_OK;
}

// The id is not examined: every id of a supported set reports both get and set. Support is zeroed
// before the test, so a refusal also leaves 0 there.
HRESULT PropertySet::QuerySupport(REFGUID set, ULONG id, ULONG* support)
{
    (void)id;
    if (!support)
        return DSERR_INVALIDPARAM;
    *support = 0;
    if (SetIndex(set) < 0 || !OutputDevice::Get().IsReverbSupported())
        return DSERR_UNSUPPORTED;
    *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return DS_OK;
}

} // namespace DSoundDetail
