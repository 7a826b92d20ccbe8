// The demo inventory screen's generated pictures: every file the screen opens is written, and
// the numerals light the segments of their digit.

#include "demogen/DemoAtelier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the generated pictures without opening the screen: one test walks the list that
// AtelierFiles returns and looks file names up in it, the other asks Numeral for single digits and
// probes the pixels it gets back. The two tests share no state and need no fixture, so either can
// run alone. A miss does not stop the loops, and the messages name the file, or the digit and the
// point, that was wrong.
TEST(DemoAtelierTest, EveryPictureOfTheScreenIsWritten)
{
    std::vector<std::string> names;
    for (const DemoGen::DemoSound& file : DemoGen::AtelierFiles()) {
        // An entry with a name but no bytes would still satisfy the lookup below, so the contents
        // are checked here, for the whole list.
        EXPECT_FALSE(file.bytes.empty()) << file.name;
        names.push_back(file.name);
    }
    // The comparison is exact, letter case included, so .spr and .SPR are different names here. It
    // runs one way: files beyond these may be in the list without failing the test.
    for (const char* name : {"Jpg\\I_fond_inventaire.jpg",
                             "Spr\\Valdo.spr",
                             "Spr\\Babou_Neutre.spr",
                             "Spr\\Babou_Garde.spr",
                             "Spr\\Babou_Pourpoint.spr",
                             "Spr\\Tuba.spr",
                             "Spr\\apiculteur.SPR",
                             "Spr\\Gant.spr",
                             "Spr\\I_jauge.SPR",
                             "Spr\\I_jauge_ange.SPR",
                             "Spr\\I_jauge_demon.SPR",
                             "Spr\\I_jauge_chiffre1.SPR",
                             "Spr\\I_jauge_chiffre2.SPR",
                             "Spr\\I_jauge_chiffre3.SPR",
                             "Spr\\i_argent_pieces.SPR",
                             "Spr\\I_argent_plus.SPR",
                             "Spr\\I_argent_moins.SPR",
                             "Spr\\I_argent_chiffre1.SPR",
                             "Spr\\I_argent_chiffre2.SPR",
                             "Spr\\retourmenu.spr",
                             "Spr\\journal.SPR",
                             "Spr\\i_onglet1.SPR",
                             "Spr\\i_onglet5.SPR",
                             "Spr\\I_Humeur.spr",
                             "Spr\\O_Or1.SPR",
                             "Spr\\O_Or3.SPR",
                             "Spr\\O_Feuillet3.SPR"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(DemoAtelierTest, NumeralsLightTheSegmentsOfTheirDigit)
{
    constexpr int Width = 10;
    constexpr int Height = 20;
    constexpr std::uint32_t Colour = 0xFFFFFFFFu;
    // Probes in the middle of the top, middle and bottom bars and of the four side bars.
    struct Probe {
        int x, y;
    };
    // The side probes lie on the outermost columns, x 0 and 9, and the top and bottom ones on the
    // outermost rows, y 0 and 19.
    const Probe top{5, 0}, middle{5, 9}, bottom{5, 19}, upperLeft{0, 5}, upperRight{9, 5}, lowerLeft{0, 14},
        lowerRight{9, 14};
    struct Case {
        int digit;
        std::vector<Probe> lit;
        std::vector<Probe> dark;
    };
    // The upper right bar is lit in all five rows; the other six bars occur both lit and dark.
    const Case cases[] = {
        {0, {top, bottom, upperLeft, upperRight, lowerLeft, lowerRight}, {middle}},
        {1, {upperRight, lowerRight}, {top, middle, bottom, upperLeft, lowerLeft}},
        {2, {top, middle, bottom, upperRight, lowerLeft}, {upperLeft, lowerRight}},
        {7, {top, upperRight, lowerRight}, {middle, bottom, upperLeft, lowerLeft}},
        {8, {top, middle, bottom, upperLeft, upperRight, lowerLeft, lowerRight}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> pixels = DemoGen::Numeral(c.digit, Width, Height, Colour);
        // Fatal, because the probes index the vector: the pixel at 9, 14 is element 14 * 10 + 9 =
        // 149 of 200.
        ASSERT_EQ(pixels.size(), std::size_t(Width * Height));
        for (const Probe& p : c.lit)
            EXPECT_EQ(pixels[std::size_t(p.y * Width + p.x)], Colour) << c.digit << " " << p.x << "," << p.y;
        // A dark pixel must be 0 in all its 32 bits, not merely differ from the colour.
        for (const Probe& p : c.dark)
            EXPECT_EQ(pixels[std::size_t(p.y * Width + p.x)], 0u) << c.digit << " " << p.x << "," << p.y;
    }
}

} // namespace
