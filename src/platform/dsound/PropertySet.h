#pragma once

// The IKsPropertySet face of a secondary buffer: it lives inside the buffer and counts its
// references on it. It knows the two EAX 1.0 reverb sets only, and answers them as
// unsupported unless the layer is told otherwise (DSoundOutput::SetReverbSupported); a
// supported set keeps what is written to it.

#include "platform/dsound/DirectSound.h"

#include <map>
#include <utility>
#include <vector>

namespace DSoundDetail {

class PropertySet final : public IKsPropertySet {
public:
    explicit PropertySet(IDirectSoundBuffer& owner) : m_owner(owner) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Get(REFGUID set, ULONG id, LPVOID instanceData, ULONG instanceLength, LPVOID propertyData, ULONG dataLength,
                ULONG* bytesReturned) override;
    HRESULT Set(REFGUID set, ULONG id, LPVOID instanceData, ULONG instanceLength, LPVOID propertyData,
                ULONG dataLength) override;
    HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) override;

private:
    // 0 for the listener reverb set, 1 for the buffer reverb set, -1 for any other.
    static int SetIndex(REFGUID set);

    IDirectSoundBuffer& m_owner;
    std::map<std::pair<int, ULONG>, std::vector<BYTE>> m_values;
};

} // namespace DSoundDetail
