/*
 * Checks 3D sound by playing a constant signal and reading the mixed output, so that each output
 * sample is the gain itself, scaled by 10000. The fixture adds a 3D primary buffer and its
 * listener to the base test device; a test places a source and the listener, calls Step to mix a
 * frame, and compares left with right. Other tests cover deferred settings, refused arguments,
 * which interfaces a buffer gives out, and the reverb property sets. DSoundOutput's switches are
 * static, so a test that flips one sets it back.
 */
#include "DirectSoundTestDevice.h"

namespace {

class Sound3DTest : public DirectSoundTestDevice {
protected:
    // The base comes first because it provides m_directSound. The primary must be made with
    // DSBCAPS_CTRL3D, or it would give out no listener.
    void SetUp() override
    {
        DirectSoundTestDevice::SetUp();
        DSBUFFERDESC desc{};
        desc.dwSize = DSBUFFERDESC_RecordSize;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        ASSERT_EQ(m_directSound->CreateSoundBuffer(&desc, m_primary.Out(), nullptr), DS_OK);
        ASSERT_EQ(m_primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(m_listener.Out())),
                  DS_OK);
    }

    // Released in the reverse of the order they were made, and before the base takes down the
    // device they came from.
    void TearDown() override
    {
        m_listener.Reset();
        m_primary.Reset();
        DirectSoundTestDevice::TearDown();
    }

    // A playing looped 3D buffer of a constant 10000, and its 3D face.
    ComPtr<IDirectSound3DBuffer> Play3D(DWORD flags, ComPtr<IDirectSoundBuffer>& buffer)
    {
        // The samples are all equal, so neither the loop point nor the play position shows in the
        // output. The caller's reference receives the buffer, and its 3D face is the result.
        buffer = MakeBuffer16(std::vector<std::int16_t>(64, 10000), 1, OutputRate, DSBCAPS_CTRL3D | flags);
        ComPtr<IDirectSound3DBuffer> face;
        // EXPECT is used because the ASSERT macros work only in functions returning void; most
        // callers therefore test the returned face themselves before using it.
        EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(face.Out())), DS_OK);
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        return face;
    }

    ComPtr<IDirectSoundBuffer> m_primary;
    ComPtr<IDirectSound3DListener> m_listener;
};

TEST_F(Sound3DTest, GainAndPanFollowTheSourceAgainstTheListener)
{
    // With a minimum distance of 1, the gain is 1 / (1 + rolloff * (d - 1)): at distance 2 it is
    // 0.5, or 0.333 with rolloff 2. Past the maximum the distance counts as the maximum, so 10
    // with a maximum of 4 gives 1/4. Muting begins only beyond the maximum, not at it.
    struct Case {
        const char* name;
        D3DVECTOR position;
        DWORD flags;
        float maxDistance;
        float rolloff;
        D3DVECTOR front; // the listener's, top +y
        std::int16_t left;
        std::int16_t right;
    };
    const D3DVECTOR ahead{0, 0, 1};
    // The ear nearer the source keeps the full gain, while the far one fits the square root of 1 -
    // |x| / d. For (-1, 0, -1), d is 1.414, so left is 0.7071 and right is 0.7071 * 0.5412 =
    // 0.3827. Facing +x with +y up, the listener's right is -z, which puts a source at +z on the
    // left.
    const Case cases[] = {
        {"at the listener", {0, 0, 0}, 0, 1e9f, 1, ahead, 10000, 10000},
        {"ahead at the minimum distance", {0, 0, 1}, 0, 1e9f, 1, ahead, 10000, 10000},
        {"ahead at twice the minimum", {0, 0, 2}, 0, 1e9f, 1, ahead, 5000, 5000},
        {"rolloff 2 at twice the minimum", {0, 0, 2}, 0, 1e9f, 2, ahead, 3333, 3333},
        {"rolloff 0 far away", {0, 0, 50}, 0, 1e9f, 0, ahead, 10000, 10000},
        {"behind at twice the minimum", {0, 0, -2}, 0, 1e9f, 1, ahead, 5000, 5000},
        {"to the right", {1, 0, 0}, 0, 1e9f, 1, ahead, 0, 10000},
        {"to the left", {-1, 0, 0}, 0, 1e9f, 1, ahead, 10000, 0},
        {"behind on the left", {-1, 0, -1}, 0, 1e9f, 1, ahead, 7071, 3827},
        {"ahead of a listener facing +x is on its left", {0, 0, 1}, 0, 1e9f, 1, {1, 0, 0}, 10000, 0},
        {"beyond the maximum", {0, 0, 10}, 0, 4, 1, ahead, 2500, 2500},
        {"beyond the maximum, muted", {0, 0, 10}, DSBCAPS_MUTE3DATMAXDISTANCE, 4, 1, ahead, 0, 0},
        {"at the maximum, muted", {0, 0, 4}, DSBCAPS_MUTE3DATMAXDISTANCE, 4, 1, ahead, 2500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listener settings carry over from case to case, so each case sets both the orientation
        // and the rolloff.
        ASSERT_EQ(m_listener->SetOrientation(c.front.x, c.front.y, c.front.z, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(m_listener->SetRolloffFactor(c.rolloff, DS3D_IMMEDIATE), DS_OK);
        // Declared inside the loop so that the buffer is released before the next case; two
        // sources playing together would add up in the output.
        ComPtr<IDirectSoundBuffer> buffer;
        auto face = Play3D(c.flags, buffer);
        ASSERT_TRUE(face);
        ASSERT_EQ(face->SetMaxDistance(c.maxDistance, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(face->SetPosition(c.position.x, c.position.y, c.position.z, DS3D_IMMEDIATE), DS_OK);
        auto out = Step(1);
        // One unit of tolerance allows for rounding of the gain to a 16-bit sample.
        EXPECT_NEAR(out[0], c.left, 1);
        EXPECT_NEAR(out[1], c.right, 1);
    }
}

TEST_F(Sound3DTest, TheConeAttenuatesWhatFacesAway)
{
    struct Case {
        const char* name;
        D3DVECTOR orientation;
        std::int16_t level;
    };
    // The source sits ahead of the listener at the minimum distance; cones of 90 and 180
    // degrees with -20 dB outside.
    const Case cases[] = {
        {"facing the listener", {0, 0, -1}, 10000},
        {"facing away", {0, 0, 1}, 1000},
        {"between the two cones, half way in decibels", {1, 0, -1}, 3162},
        {"on the outside cone's edge", {1, 0, 0}, 1000},
        {"no orientation: no cone", {0, 0, 0}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IDirectSoundBuffer> buffer;
        auto face = Play3D(0, buffer);
        ASSERT_TRUE(face);
        ASSERT_EQ(face->SetPosition(0, 0, 1, DS3D_DEFERRED), DS_OK);
        // These are full angles, so the edges lie 0 and 90 degrees from the cone's axis. The
        // orientation (1, 0, -1) is 45 degrees off the direction to the listener, half way
        // between, which gives -10 dB: a factor of 0.3162, or 3162.
        ASSERT_EQ(face->SetConeAngles(0, 180, DS3D_DEFERRED), DS_OK);
        // The volume is in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, hence the
        // level of 1000 outside the cone.
        ASSERT_EQ(face->SetConeOutsideVolume(-2000, DS3D_DEFERRED), DS_OK);
        ASSERT_EQ(face->SetConeOrientation(c.orientation.x, c.orientation.y, c.orientation.z, DS3D_DEFERRED), DS_OK);
        // One commit on the listener applies the deferred settings of the buffer too, so the
        // source never sounds with half of them in place.
        ASSERT_EQ(m_listener->CommitDeferredSettings(), DS_OK);
        auto out = Step(1);
        EXPECT_NEAR(out[0], c.level, 2);
        EXPECT_NEAR(out[1], c.level, 2);
    }
}

TEST_F(Sound3DTest, DeferredSettingsWaitForTheCommit)
{
    ComPtr<IDirectSoundBuffer> buffer;
    auto face = Play3D(0, buffer);
    ASSERT_TRUE(face);
    ASSERT_EQ(face->SetPosition(0, 0, 2, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(m_listener->SetPosition(0, 0, -2, DS3D_DEFERRED), DS_OK);
    // Source and listener both still sound from the origin, so the gain is full, even though
    // GetPosition already returns the deferred value.
    EXPECT_EQ(Step(1)[0], 10000);
    D3DVECTOR position{};
    ASSERT_EQ(face->GetPosition(&position), DS_OK);
    EXPECT_EQ(position.z, 2.0f) << "reads give what was set";

    ASSERT_EQ(m_listener->CommitDeferredSettings(), DS_OK);
    // After the commit the source is at z = 2 and the listener at z = -2: distance 4, gain 1/4.
    EXPECT_NEAR(Step(1)[0], 2500, 1);

    // SetAllParameters replaces everything at once.
    DS3DBUFFER all{};
    all.dwSize = sizeof all;
    // dwSize must be filled in before the call. Reading the current values first lets the test
    // change two fields and keep the others.
    ASSERT_EQ(face->GetAllParameters(&all), DS_OK);
    all.vPosition = {0, 0, -2};
    all.flMinDistance = 2;
    ASSERT_EQ(face->SetAllParameters(&all, DS3D_IMMEDIATE), DS_OK);
    // The source now stands where the listener is, at z = -2, so the gain is full again.
    EXPECT_EQ(Step(1)[0], 10000);
    DS3DLISTENER listener{};
    listener.dwSize = sizeof listener;
    ASSERT_EQ(m_listener->GetAllParameters(&listener), DS_OK);
    EXPECT_EQ(listener.vPosition.z, -2.0f);
    EXPECT_EQ(listener.flRolloffFactor, 1.0f);

    // Each call breaks one rule: a record size short of the structure's 64 bytes, a mode past the
    // last one (2), an apply flag that is neither immediate (0) nor deferred (1), and a rolloff
    // above the maximum of 10.
    all.dwSize = 60;
    EXPECT_EQ(face->SetAllParameters(&all, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(face->SetMode(3, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(face->SetPosition(0, 0, 0, 2), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_listener->SetRolloffFactor(11, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(Sound3DTest, DisabledAndHeadRelativeModes)
{
    ComPtr<IDirectSoundBuffer> buffer;
    auto face = Play3D(0, buffer);
    ASSERT_TRUE(face);
    ASSERT_EQ(m_listener->SetPosition(10, 0, 0, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(face->SetPosition(0, 0, 4, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(face->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
    auto out = Step(1);
    // Disabled 3D processing ignores the distance, which would otherwise be about 10.8 and bring
    // the level far down.
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], 10000);

    // Head-relative: the position is in the listener's own axes, wherever it stands.
    ASSERT_EQ(face->SetPosition(2, 0, 0, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(face->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
    out = Step(1);
    // Two units to the listener's right gives half gain in the right ear only. Taken as a world
    // position, the source would be 8 units to the left of a listener at x = 10.
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], 5000, 1);
}

TEST_F(Sound3DTest, InterfacesOfThePrimaryAndOfBuffers)
{
    // A 2D buffer has no 3D face; every buffer has a property set.
    auto flat = MakeBuffer16(std::vector<std::int16_t>(64, 0), 1, OutputRate);
    ComPtr<IDirectSound3DBuffer> none;
    EXPECT_EQ(flat->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(none.Out())), DSERR_NOINTERFACE);
    ComPtr<IKsPropertySet> properties;
    ASSERT_EQ(flat->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(properties.Out())), DS_OK);
    ComPtr<IDirectSoundBuffer> back;
    ASSERT_EQ(properties->QueryInterface(IID_IDirectSoundBuffer, reinterpret_cast<void**>(back.Out())), DS_OK);
    // Going from the buffer to its property set and back must give the same pointer, since they
    // are faces of one object.
    EXPECT_EQ(back.Get(), flat.Get());

    // The same primary buffer comes back; without 3D control it has no listener.
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    ComPtr<IDirectSoundBuffer> again;
    ASSERT_EQ(m_directSound->CreateSoundBuffer(&desc, again.Out(), nullptr), DS_OK);
    EXPECT_EQ(again.Get(), m_primary.Get());

    // A second DirectSound object has a primary of its own, which can be made without 3D control
    // while the fixture's keeps its listener.
    ComPtr<IDirectSound> other;
    ASSERT_EQ(DirectSoundCreate(nullptr, other.Out(), nullptr), DS_OK);
    ComPtr<IDirectSoundBuffer> flatPrimary;
    ASSERT_EQ(other->CreateSoundBuffer(&desc, flatPrimary.Out(), nullptr), DS_OK);
    ComPtr<IDirectSound3DListener> noListener;
    EXPECT_EQ(flatPrimary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(noListener.Out())),
              DSERR_NOINTERFACE);
    ComPtr<IDirectSound3DListener> taken;
    // With the listener switched off, even a primary made with 3D control answers that it has
    // none.
    DSoundOutput::SetListenerAvailable(false);
    EXPECT_EQ(m_primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(taken.Out())),
              DSERR_NOINTERFACE);
    DSoundOutput::SetListenerAvailable(true);
    EXPECT_EQ(flatPrimary->Play(0, 0, 0), DSERR_INVALIDPARAM) << "the primary only plays looping";
    EXPECT_EQ(flatPrimary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    WAVEFORMATEX format = Format(2, 22050);
    // Changing the primary's format needs priority level or higher, and exclusive is above it.
    EXPECT_EQ(flatPrimary->SetFormat(&format), DSERR_PRIOLEVELNEEDED) << "no cooperative level set";
    ASSERT_EQ(other->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    ASSERT_EQ(flatPrimary->SetFormat(&format), DS_OK);
    WAVEFORMATEX read{};
    ASSERT_EQ(flatPrimary->GetFormat(&read, sizeof read, nullptr), DS_OK);
    EXPECT_EQ(read.wBitsPerSample, 16);
    // 22050 frames of 2 channels at 2 bytes each make 88200 bytes a second.
    EXPECT_EQ(read.nAvgBytesPerSec, 88200u);
}

TEST_F(Sound3DTest, ReverbPropertySetsAnswerAsTheLayerIsTold)
{
    ComPtr<IDirectSoundBuffer> buffer;
    auto face = Play3D(0, buffer);
    ComPtr<IKsPropertySet> properties;
    ASSERT_EQ(buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(properties.Out())), DS_OK);
    // Starts nonzero so that the check after the failed query shows the call itself wrote 0.
    ULONG support = 7;
    EXPECT_EQ(properties->QuerySupport(DSPROPSETID_EAX_ReverbProperties, 0, &support), DSERR_UNSUPPORTED);
    EXPECT_EQ(support, 0u);
    float mix = 0.5f;
    EXPECT_EQ(properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0, &mix, sizeof mix),
              DSERR_UNSUPPORTED);

    // The property set obtained earlier follows the switch, with no need to query the buffer for
    // it again.
    DSoundOutput::SetReverbSupported(true);
    for (const GUID* set : {&DSPROPSETID_EAX_ReverbProperties, &DSPROPSETID_EAXBUFFER_ReverbProperties}) {
        ASSERT_EQ(properties->QuerySupport(*set, 0, &support), DS_OK);
        EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    }
    ASSERT_EQ(properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0, &mix, sizeof mix), DS_OK);
    float read = 0;
    ULONG bytes = 0;
    ASSERT_EQ(properties->Get(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0, &read, sizeof read, &bytes),
              DS_OK);
    EXPECT_EQ(bytes, sizeof read);
    EXPECT_EQ(read, 0.5f);
    // Even with reverb on, a GUID that names no property set is still unsupported.
    EXPECT_EQ(properties->QuerySupport(IID_IDirectSound, 0, &support), DSERR_UNSUPPORTED);
    DSoundOutput::SetReverbSupported(false);
}

} // namespace
