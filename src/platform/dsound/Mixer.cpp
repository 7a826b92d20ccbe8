/*
 * Turns the playing voices into one 16-bit stereo stream. The output calls Mix, which works in
 * small chunks under the lock; MixVoice picks the loop for the voice's format, and MixFrames
 * resamples and adds into a shared float sum. Gains are worked out beforehand by Place, whenever a
 * control or the listener changes, so the inner loop only multiplies. Events for play positions
 * are set from the distance the cursor moved, and fed voices are asked for another block when
 * theirs runs out.
 */
#include "platform/dsound/Mixer.h"

#include "platform/dsound/Placement3D.h"
#include "platform/win32/Events.h"

#include <algorithm>
#include <cmath>

namespace DSoundDetail {

namespace {

constexpr DWORD DefaultOutputRate = 48000;
// Positions are 32.32 fixed point with the whole frame in the upper half, so frame 1.5 is
// 0x180000000.
constexpr int FractionBits = 32;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;
constexpr float FractionScale = 1.0f / 4294967296.0f;

// One sample of a frame as a 16-bit value: 8-bit PCM is unsigned around 128.
template <int Bits>
float Sample(const BYTE* frame, int channel)
{
    // Brings 8-bit samples to the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if constexpr (Bits == 8) {
        return (static_cast<float>(frame[channel]) - 128.0f) * 256.0f;
    } else {
        // Joined from bytes, low one first, so the data needs no alignment. The cast restores the
        // sign: FF FF is 65535 and becomes -1.
        const BYTE* p = frame + 2 * channel;
        return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
    }
}

// Mixes into sum until frames are done or a one-shot voice reaches its end; returns the
// frames mixed. The frame after the last is the first for a looping voice and the last
// itself otherwise, so a one-shot voice holds its final value while it interpolates.
template <int Bits, int Channels>
std::size_t MixFrames(Voice& voice, float* sum, std::size_t frames, std::uint64_t step)
{
    const BYTE* data = voice.data;
    const std::uint64_t end = std::uint64_t{voice.frames} << FractionBits;
    const std::size_t blockAlign = voice.blockAlign;
    const float left = voice.gainLeft;
    const float right = voice.gainRight;
    std::uint64_t position = voice.position;
    std::size_t i = 0;
    for (; i < frames; ++i) {
        if (position >= end) {
            if (!voice.looping)
                break;
            // The remainder keeps the fraction over the loop point and also covers a step longer
            // than the buffer. It needs a voice with at least one frame, which MixVoice ensures.
            position %= end;
        }
        std::uint32_t index = static_cast<std::uint32_t>(position >> FractionBits);
        std::uint32_t nextIndex = index + 1 < voice.frames ? index + 1 : (voice.looping ? 0 : index);
        float fraction = static_cast<float>(position & FractionMask) * FractionScale;
        const BYTE* a = data + index * blockAlign;
        const BYTE* b = data + nextIndex * blockAlign;
        float sampleLeft = Sample<Bits>(a, 0);
        // Halfway between samples of 100 and 200 the fraction is 0.5 and the result 150.
        sampleLeft += (Sample<Bits>(b, 0) - sampleLeft) * fraction;
        float sampleRight = sampleLeft;
        if constexpr (Channels == 2) {
            sampleRight = Sample<Bits>(a, 1);
            sampleRight += (Sample<Bits>(b, 1) - sampleRight) * fraction;
        }
        sum[2 * i] += sampleLeft * left;
        sum[2 * i + 1] += sampleRight * right;
        position += step;
    }
    // May lie at or past the end, even for a looping voice; the wrap is left to the next call.
    voice.position = position;
    return i;
}

} // namespace

Mixer& Mixer::Get()
{
    // Never destroyed, so that DirectSound objects released by other static destructors
    // (the sound library's global manager) still find it.
    static Mixer& mixer = *new Mixer;
    return mixer;
}

Mixer::Mixer() : m_listener(DefaultListener()), m_outputRate(DefaultOutputRate) {}

// The list keeps the address, so the voice must not move and must be removed before it is
// destroyed.
void Mixer::Add(Voice& voice) { m_voices.push_back(&voice); }

void Mixer::Remove(Voice& voice) { std::erase(m_voices, &voice); }

void Mixer::Place(Voice& voice) const
{
    float gain = GainOfHundredthsDb(voice.volume);
    // A placed 3D voice ignores its pan. With 3D mode disabled it is treated as a plain stereo
    // voice.
    if (voice.is3D && voice.params3D.dwMode != DS3DMODE_DISABLE) {
        StereoGain placed = Place3D(voice.params3D, m_listener, voice.muteAtMaxDistance);
        voice.gainLeft = gain * placed.left;
        voice.gainRight = gain * placed.right;
        return;
    }
    // A pan attenuates the other side by its value: -10000 silences the right.
    voice.gainLeft = gain * (voice.pan > 0 ? GainOfHundredthsDb(-voice.pan) : 1.0f);
    voice.gainRight = gain * (voice.pan < 0 ? GainOfHundredthsDb(voice.pan) : 1.0f);
}

void Mixer::SetListener(const DS3DLISTENER& listener)
{
    m_listener = listener;
    for (Voice* voice : m_voices)
        if (voice->is3D)
            Place(*voice);
}

void Mixer::CommitDeferred()
{
    for (Voice* voice : m_voices) {
        if (!voice->hasDeferred3D)
            continue;
        voice->params3D = voice->deferred3D;
        voice->hasDeferred3D = false;
        Place(*voice);
    }
}

void Mixer::Mix(std::int16_t* out, std::size_t frames)
{
    // Held for the whole request, so changes to voices made under the lock take effect between
    // calls and not inside a block.
    std::lock_guard<std::mutex> hold(m_lock);
    const DWORD outputRate = GetOutputRate();
    const float master = GetMasterGain();
    float sum[2 * ChunkFrames];
    for (std::size_t done = 0; done < frames;) {
        std::size_t count = std::min(ChunkFrames, frames - done);
        // Voices add to the sum, so each chunk has to start from silence.
        std::fill(sum, sum + 2 * count, 0.0f);
        for (Voice* voice : m_voices)
            if (voice->playing)
                MixVoice(*voice, sum, count, outputRate);
        for (std::size_t i = 0; i < 2 * count; ++i) {
            // Saturates after the master gain: two voices at 30000 add up to 60000 and come out as
            // 32767 at full gain, where a bare conversion would not fit the type.
            float value = std::clamp(sum[i] * master, -32768.0f, 32767.0f);
            out[2 * done + i] = static_cast<std::int16_t>(std::lrint(value));
        }
        done += count;
    }
    // Counted once the samples are written, so the clock moves by whole requests and not by
    // chunks.
    m_framesMixed.fetch_add(frames, std::memory_order_release);
}

void Mixer::MixVoice(Voice& voice, float* sum, std::size_t frames, DWORD outputRate)
{
    for (std::size_t done = 0; done < frames;) {
        // After this check the voice has data and at least one frame, as MixFrames requires.
        if ((voice.frames == 0 || !voice.data) && !Feed(voice)) {
            voice.playing = false;
            return;
        }
        // Source frames per output frame: 24000 Hz into 48000 Hz gives 0.5, or 0x80000000. Worked
        // out on each pass because a feed may have changed the voice.
        std::uint64_t step = (std::uint64_t{voice.frequency} << FractionBits) / outputRate;
        std::size_t mixed = 0;
        bool stereo = voice.channels == 2;
        float* at = sum + 2 * done;
        const std::size_t left = frames - done;
        const std::uint64_t start = voice.position;
        if (voice.bits == 8)
            mixed = stereo ? MixFrames<8, 2>(voice, at, left, step) : MixFrames<8, 1>(voice, at, left, step);
        else
            mixed = stereo ? MixFrames<16, 2>(voice, at, left, step) : MixFrames<16, 1>(voice, at, left, step);
        done += mixed;
        const std::uint64_t end = std::uint64_t{voice.frames} << FractionBits;
        // When a one-shot voice runs out before the request is filled, its last step may have
        // overshot, so the travel is cut at the end. From frame 98 of 100 with a step of 3, it
        // counts 2 frames.
        if (!voice.notifications.empty())
            NotifyPassed(voice, start, done == frames || voice.looping ? mixed * step : end - std::min(start, end));
        if (done == frames)
            return;
        if (voice.feed) {
            // Carries the overshoot into the next block, so that blocks join without a jump: 101.5
            // in a block of 100 frames becomes 1.5. The minimum keeps the unsigned value from
            // going below zero.
            voice.position -= std::min(voice.position, end);
            if (Feed(voice))
                continue;
        }
        // A one-shot voice stops with its play cursor at the end.
        NotifyStop(voice);
        voice.playing = false;
        voice.position = end;
        return;
    }
}

void Mixer::NotifyPassed(const Voice& voice, std::uint64_t start, std::uint64_t travelled)
{
    const std::uint64_t end = std::uint64_t{voice.frames} << FractionBits;
    if (end == 0 || travelled == 0)
        return;
    const std::uint64_t stop = start + travelled;
    for (const DSBPOSITIONNOTIFY& entry : voice.notifications) {
        if (entry.dwOffset == DSBPN_OFFSETSTOP)
            continue;
        // The first time the cursor is at the offset after start, a pass later when it was
        // there already.
        std::uint64_t at = std::uint64_t{entry.dwOffset / voice.blockAlign} << FractionBits;
        // In a 100-frame buffer, a move of 20 from frame 90 stops at 110. An offset at frame 5
        // becomes 105 and is reached; one at frame 50 becomes 150 and is not.
        if (at <= start)
            at += ((start - at) / end + 1) * end;
        if (at <= stop)
            SetEvent(entry.hEventNotify);
    }
}

void Mixer::NotifyStop(const Voice& voice)
{
    for (const DSBPOSITIONNOTIFY& entry : voice.notifications)
        if (entry.dwOffset == DSBPN_OFFSETSTOP)
            SetEvent(entry.hEventNotify);
}

// The callback runs with the mixer's lock held and must not take it again.
bool Mixer::Feed(Voice& voice)
{
    if (!voice.feed)
        return false;
    // Cleared first, so a callback that supplies nothing is recognised. The callback may also stop
    // the voice, which counts as having no block.
    voice.data = nullptr;
    voice.frames = 0;
    voice.feed(voice, voice.feedContext);
    return voice.playing && voice.data && voice.frames != 0;
}

void Mixer::SetOutputRate(DWORD rate)
{
    // Waits for a running Mix to finish; the caller must not already hold the lock.
    std::lock_guard<std::mutex> hold(m_lock);
    m_outputRate.store(rate, std::memory_order_relaxed);
}

void Mixer::SetMasterGain(float gain) { m_masterGain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed); }

} // namespace DSoundDetail
