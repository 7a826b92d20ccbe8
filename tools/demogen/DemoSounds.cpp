/*
 * Synthesises short mono sounds at 22050 samples a second and hands them out as named files. The
 * small Add helpers append to the end of one buffer, so the order of calls is the order in time
 * and the pieces do not overlap. A sound that uses noise makes one generator and passes it along
 * by reference, so successive bursts carry on its sequence instead of restarting it. DemoSounds
 * wraps the effects as WAV and encodes the guard's lines as Vorbis.
 */
#include "demogen/DemoSounds.h"

#include "demogen/DemoSynth.h"

#include "apcenc/ApcEncoder.h"
#include "apcenc/VorbisWriter.h"

#include <numbers>

namespace DemoGen {

namespace {

// One syllable: the tone and two overtones, the pitch gliding down a tenth, under a sine
// envelope, with noise at a twentieth of the level.
void AddSyllable(std::vector<std::int16_t>& out, double pitch, int milliseconds, double level, Noise& noise)
{
    const std::size_t frames = Frames(milliseconds);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(frames);
        const double envelope = std::sin(std::numbers::pi * t);
        // Summed frame by frame, since the pitch moves: 140 hertz glides to about 126 by the end.
        phase += 2.0 * std::numbers::pi * pitch * (1.0 - 0.1 * t) / Rate;
        const double voice = std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase);
        // 1.75 is 1 + 0.5 + 0.25, the partials' weights, which keeps the voice within one before
        // level applies. The sine envelope begins and ends near zero, so a syllable joins the
        // silence around it without a click.
        out.push_back(Clamp(level * envelope * (voice / 1.75 + 0.05 * noise.Next())));
    }
}

void AddSilence(std::vector<std::int16_t>& out, int milliseconds) { out.insert(out.end(), Frames(milliseconds), 0); }

// A burst of noise at level falling away as exp(-fall t) over its length.
void AddBurst(std::vector<std::int16_t>& out, int milliseconds, double level, double fall, Noise& noise)
{
    const std::size_t frames = Frames(milliseconds);
    for (std::size_t i = 0; i < frames; ++i) {
        // The fall is measured over the burst's own length, not in seconds: with a fall of 6 the
        // last frame is near exp(-6), 0.0025 of level, however long the burst. The first frame has
        // the full level, which gives the hard onset.
        const double envelope = std::exp(-fall * static_cast<double>(i) / static_cast<double>(frames));
        out.push_back(Clamp(level * envelope * noise.Next()));
    }
}

// A bell-like note: the tone and its octave decaying over its length.
void AddChime(std::vector<std::int16_t>& out, double pitch, int milliseconds, double level)
{
    const std::size_t frames = Frames(milliseconds);
    for (std::size_t i = 0; i < frames; ++i) {
        // Seconds here, while the decay below runs on the fraction of the length, so a longer note
        // rings longer and still ends near exp(-4), 0.018 of level. The pitch is constant, so the
        // phase can come straight from the time.
        const double t = static_cast<double>(i) / Rate;
        const double decay = std::exp(-4.0 * static_cast<double>(i) / static_cast<double>(frames));
        const double phase = 2.0 * std::numbers::pi * pitch * t;
        out.push_back(Clamp(level * decay * (std::sin(phase) + 0.3 * std::sin(2.0 * phase)) / 1.3));
    }
}

std::vector<std::uint8_t> Wave(const std::vector<std::int16_t>& samples)
{
    return WritePcmWave(PcmWave{Rate, 1, samples});
}

} // namespace

std::vector<std::int16_t> ClickSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    AddBurst(out, 60, 16000.0, 6.0, noise);
    return out;
}

std::vector<std::int16_t> PickUpSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    AddBurst(out, 15, 9000.0, 5.0, noise);
    AddChime(out, 880.0, 120, 9000.0);
    return out;
}

std::vector<std::int16_t> MenuClickSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    // The chime sounds first and the tick follows it, 80 ms in all.
    AddChime(out, 1320.0, 50, 10000.0);
    AddBurst(out, 30, 12000.0, 8.0, noise);
    return out;
}

std::vector<std::int16_t> PageSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    const std::size_t click = Frames(8);
    // A straight-line fall from full level over 8 ms, which with the 142 ms of paper makes 150.
    for (std::size_t i = 0; i < click; ++i)
        out.push_back(Clamp(14000.0 * (1.0 - static_cast<double>(i) / static_cast<double>(click)) * noise.Next()));
    // Paper: noise smoothed a little, so that it hisses rather than crackles.
    const std::size_t frames = Frames(142);
    double smoothed = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(frames);
        smoothed = 0.6 * smoothed + 0.4 * noise.Next();
        out.push_back(Clamp(9000.0 * std::sin(std::numbers::pi * t) * smoothed));
    }
    return out;
}

std::vector<std::int16_t> CharcoalSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    // Three strokes of grainy noise, each swelling and dying away.
    for (int stroke = 0; stroke < 3; ++stroke) {
        const std::size_t frames = Frames(110);
        double smoothed = 0.0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(frames);
            // Only 0.3 of the last value is kept, against 0.6 for the page, so the noise stays
            // rougher.
            smoothed = 0.3 * smoothed + 0.7 * noise.Next();
            out.push_back(Clamp(11000.0 * std::sin(std::numbers::pi * t) * smoothed));
        }
        AddSilence(out, 25);
    }
    return out;
}

std::vector<std::int16_t> SuccessSamples()
{
    std::vector<std::int16_t> out;
    for (double pitch : {523.25, 659.25, 783.99})
        AddChime(out, pitch, 180, 12000.0);
    AddChime(out, 1046.5, 600, 12000.0);
    return out;
}

std::vector<std::int16_t> FailureSamples()
{
    std::vector<std::int16_t> out;
    for (double pitch : {392.0, 311.13})
        AddChime(out, pitch, 260, 11000.0);
    return out;
}

std::vector<std::int16_t> GearSeatSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    // Two dull knocks, the second softer.
    for (double level : {15000.0, 9000.0}) {
        AddBurst(out, 30, level, 9.0, noise);
        AddSilence(out, 40);
    }
    return out;
}

std::vector<std::int16_t> GearTurnSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    // A ratchet: ten ticks in half a second, which loops without a seam.
    for (int tick = 0; tick < 10; ++tick) {
        AddBurst(out, 8, 9000.0, 4.0, noise);
        // 8 ms of tick and 42 of silence make a 50 ms beat; the closing silence keeps that beat
        // when the sound wraps to its start.
        AddSilence(out, 42);
    }
    return out;
}

std::vector<std::int16_t> MurmurSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    const double pitches[] = {140.0, 165.0, 150.0, 175.0, 130.0};
    for (double pitch : pitches) {
        AddSyllable(out, pitch, 160, 9000.0, noise);
        AddSilence(out, 40);
    }
    return out;
}

// An empty list gives 130 ms of silence, the lead-in and the tail.
std::vector<std::int16_t> VoiceSamples(double pitch, const std::vector<int>& syllableMs)
{
    Noise noise;
    std::vector<std::int16_t> out;
    AddSilence(out, 50);
    for (std::size_t i = 0; i < syllableMs.size(); ++i) {
        // Speech rises and falls a little from syllable to syllable.
        const double step = (i % 3 == 1) ? 1.12 : (i % 3 == 2 ? 0.94 : 1.0);
        // With a pitch of 110 the syllables go 110, 123.2, 103.4 and round again.
        AddSyllable(out, pitch * step, syllableMs[i], 12000.0, noise);
        AddSilence(out, 30);
    }
    AddSilence(out, 80);
    return out;
}

std::vector<DemoSound> DemoSounds()
{
    std::vector<DemoSound> sounds = {
        {"wav\\clic_retour.wav", Wave(ClickSamples())},
        {"wav\\Blabla.wav", Wave(MurmurSamples())},
        {"wav\\N_Page.wav", Wave(PageSamples())},
        {"wav\\PrendreItem.wav", Wave(PickUpSamples())},
        {"wav\\Clic_Menu-Tel-Obj.wav", Wave(MenuClickSamples())},
        {"wav\\I_Fusain.wav", Wave(CharcoalSamples())},
        {"wav\\PH_Reussite.wav", Wave(SuccessSamples())},
        {"wav\\PH_Echec.wav", Wave(FailureSamples())},
        {"wav\\PH_EngrenageCalage.wav", Wave(GearSeatSamples())},
        {"wav\\PH_EngrenageTourne_bc.wav", Wave(GearTurnSamples())},
    };
    // The guard's lines, one voice a line, in his low pitch.
    const std::vector<std::vector<int>> lines = {
        {180, 140, 220, 160, 260},
        {150, 200, 170, 240},
        {160, 190, 150, 210, 180, 280},
        {200, 300},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::int16_t> samples = VoiceSamples(110.0, lines[i]);
        std::vector<std::uint8_t> vorbis = EncodeVorbis(samples, 1, Rate);
        // One failed line drops the WAV files too, so the caller gets the full set or nothing.
        if (vorbis.empty())
            return {};
        // The numbers follow the order of lines, so moving an entry changes which file it becomes;
        // index 0 gives "01" and index 9 would give "10".
        const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        sounds.push_back({"OGG\\Guard" + number + ".ogg", std::move(vorbis)});
    }
    return sounds;
}

} // namespace DemoGen
