#pragma once

// The demo's sounds that are made rather than recorded: short syntheses of tones and noise,
// each with the engine name under which the data folder holds it.

#include <cstdint>
#include <string>
#include <vector>

namespace DemoGen {

constexpr std::uint32_t Rate = 22050;

struct DemoSound {
    std::string name; // engine name, "wav\\clic_retour.wav"
    std::vector<std::uint8_t> bytes;
};

// The band's back click: a burst of noise falling away in 60 ms, as a WAV file.
std::vector<std::int16_t> ClickSamples();
// The notebook's page turning: a click, then a rustle of paper rising and falling in 150 ms,
// as a WAV file.
std::vector<std::int16_t> PageSamples();
// The inventory's pick-up: a brush of noise and a short high chime.
std::vector<std::int16_t> PickUpSamples();
// The inventory's menu click: a tick over a brief chime.
std::vector<std::int16_t> MenuClickSamples();
// The notebook's charcoal rubbing a page: three grainy strokes.
std::vector<std::int16_t> CharcoalSamples();
// A puzzle solved: four bell notes rising to the octave.
std::vector<std::int16_t> SuccessSamples();
// A puzzle gone wrong: two bell notes falling.
std::vector<std::int16_t> FailureSamples();
// A gear seated on its board: two dull knocks.
std::vector<std::int16_t> GearSeatSamples();
// The gear train turning: a ratchet's ticks that loop.
std::vector<std::int16_t> GearTurnSamples();
// The voice every line without its own file plays: a murmur of five syllables, as a WAV file.
std::vector<std::int16_t> MurmurSamples();
// A voice of pitch hertz: syllables, one per entry of syllableMs, each a tone with its
// overtones under a rise and fall, with a little breath of noise.
std::vector<std::int16_t> VoiceSamples(double pitch, const std::vector<int>& syllableMs);

// Every generated sound of the demo: the WAV files of the band, the notebook and its puzzles,
// and the guard's voices as Ogg Vorbis ("OGG\\Guard01.ogg" ...), the names the demo's text
// database gives his lines. Empty when an encoder fails.
std::vector<DemoSound> DemoSounds();

} // namespace DemoGen
