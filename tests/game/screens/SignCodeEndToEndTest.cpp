// The notebook's last two puzzles as the program runs them: the landing's script opens the
// notebook on sheet 8's verso and sheet 9's recto, the code is decoded with the mouse and the
// red chalk taken from the tool strip, and the page turned to the castle plan, whose wheels are
// turned by their zones to the hiding place and then to the solution.

#include "CarnetLanding.h"
#include "PieceSprites.h"

#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/SignCodePuzzle.h"
#include "script/ScriptGlobals.h"

#include <string>

namespace {

constexpr int MapColourBase = 100;

float ScriptNumber(const char* name)
{
    float value = -1.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

template <typename Piece, std::size_t Count>
const Piece& Named(const std::array<Piece, Count>& pieces, const std::string& name)
{
    for (const Piece& piece : pieces)
        if (piece.zoneName == name)
            return piece;
    ADD_FAILURE() << "no piece " << name;
    return pieces[0];
}

class SignCodeEndToEndTest : public testing::Test, public CarnetLanding {
protected:
    SignCodeEndToEndTest()
    {
        std::vector<StringTableEntry> texts = GameTexts;
        for (std::uint32_t id : {1434u, 1519u, 1526u})
            texts.push_back({id, "text " + std::to_string(id), ""});
        WriteTexts(texts);
        const SignCode::CodePieces signs = SignCode::MakePieces();
        for (int i = 0; i < SignCode::PieceCount; ++i)
            StorePieceSprite(*this, signs[std::size_t(i)], i,
                             i < SignCode::FirstSign  ? 2
                             : i < SignCode::FirstBox ? 3
                                                      : 1);
        const CelestialMap::MapPieces map = CelestialMap::MakePieces();
        for (int i = 0; i < CelestialMap::FirstPlace; ++i) {
            const int images = i < CelestialMap::FirstWheel    ? 1
                               : i < CelestialMap::HidingPlace ? 2 * CelestialMap::PositionCount
                                                               : 2;
            StorePieceSprite(*this, map[std::size_t(i)], MapColourBase + i, images);
        }
    }
    void SetUp() override
    {
        CarnetPages::Reset();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        Start();
        // Sheets 8 and 9 found, the spread on sheet 8's verso, as a restored game leaves them.
        SetSheets({3, 3, 0, 0, 0, 0, 0, 3, 3, 0}, 8);
    }
    // The pieces of the notebook on show.
    const CCarnetPageWidgets& Pages() const { return Current()->GetPageWidgets(); }
    void ClickSign(const std::string& name) { ClickOn(*Named(Pages().signCode, name).zone); }
    void ClickMap(const std::string& name, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            ClickOn(*Named(Pages().celestialMap, name).zone);
    }
    // The image a piece shows, by its probe pixel: -1 when none of its colours is there.
    template <typename Piece, std::size_t Count>
    static int ImageShown(const std::array<Piece, Count>& pieces, const std::string& name, int colourBase, int images)
    {
        const Piece& piece = Named(pieces, name);
        const int index = colourBase + int(&piece - pieces.data());
        const std::uint32_t pixel = PiecePixel(piece);
        for (int image = 0; image < images; ++image)
            if (SameColour(pixel, PieceColour(index, image)))
                return image;
        return -1;
    }
    int SignImage(const std::string& name) const { return ImageShown(Pages().signCode, name, 0, 3); }
    int WheelImage(const std::string& name) const
    {
        return ImageShown(Pages().celestialMap, name, MapColourBase, 2 * CelestialMap::PositionCount);
    }
};

TEST_F(SignCodeEndToEndTest, TheCodeIsDecodedWithTheMouseAndTheWheelsFindTheHidingPlaceThenSolveTheMap)
{
    game->GetScriptManager().ExecuteString("LANDING.OpenNotebook()");
    Passes(2);
    CCarnetInterface* notebook = Current();
    ASSERT_NE(notebook, nullptr) << Log();
    ASSERT_TRUE(SignCode::IsPlayable());

    // A sign and its key: both lit, the row's answer box shown; the key plain after the pause.
    ClickSign("ZSigneL1C");
    ClickSign("ZClef0");
    EXPECT_EQ(SignImage("ZSigneL1C"), 1);
    EXPECT_EQ(SignImage("ZClef0"), 1);
    EXPECT_EQ(SignImage("ZSoluce1"), 0);
    EXPECT_EQ(SignImage("ZSoluce2"), -1);
    Passes(55);
    EXPECT_EQ(SignImage("ZClef0"), 0);
    EXPECT_EQ(SignImage("ZSigneL1C"), 1);

    // A wrong pair stays lit through the pause and the clicks meanwhile do nothing.
    ClickSign("ZClef5");
    ClickSign("ZSigneL3A");
    ClickSign("ZClef1");
    EXPECT_EQ(SignImage("ZClef5"), 1);
    EXPECT_EQ(SignImage("ZSigneL3A"), 1);
    EXPECT_EQ(SignImage("ZClef1"), 0);
    Passes(55);
    EXPECT_EQ(SignImage("ZClef5"), 0);
    EXPECT_EQ(SignImage("ZSigneL3A"), 0);

    // Every other sign with its key, then the red chalk from the strip over the four boxes.
    for (int sign = SignCode::FirstSign; sign < SignCode::FirstBox; ++sign) {
        const CCodePiece& piece = Pages().signCode[std::size_t(sign)];
        if (piece.zoneName == "ZSigneL1C")
            continue;
        ClickOn(*piece.zone);
        ClickOn(*Pages().signCode[std::size_t(piece.value)].zone);
        Passes(55);
    }
    ClickOn(*Slot(2));
    ASSERT_EQ(notebook->GetHeldTool().record.text, "Sanguine");
    for (const char* box : {"ZSoluce1", "ZSoluce2", "ZSoluce3", "ZSoluce4"})
        ClickSign(box);
    EXPECT_EQ(ScriptNumber("bQuatreCodesDecodesA"), 1.0f);
    EXPECT_EQ(SignImage("ZSigneL4C"), 2);
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_RIGHT, false);
    EXPECT_FALSE(notebook->GetHeldTool().HoldsTool());

    // The castle plan: the first set of angles shows the hiding place.
    ClickOn(*notebook->GetNavArea(CCarnetInterface::NextButton));
    ASSERT_EQ(CCarnetInterface::LastFilledSheet(), 9);
    ClickMap("ZSoleilTournerDroite", 12);
    ClickMap("ZEtoileTournerGauche", 12);
    ClickMap("ZLuneTournerDroite", 6);
    ClickMap("ZPlaneteTournerGauche", 5);
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels, (std::array<std::int32_t, 4>{12, 24, 6, 31}));
    Passes(1);
    EXPECT_EQ(WheelImage("ZRosace1"), 12 + CelestialMap::PositionCount);
    EXPECT_EQ(ImageShown(Pages().celestialMap, "ZCachette", MapColourBase, 2), 0);
    EXPECT_EQ(ScriptNumber("bStartDialVoixOff"), 1.0f);

    // Once the scripts set the dialogue's flag, the second set solves the map for good.
    game->GetScriptManager().ExecuteString("tDialFlags = { DIAL42_Q_023 = 1 }");
    ClickMap("ZEtoileTournerGauche");
    ClickMap("ZLuneTournerDroite");
    ClickMap("ZPlaneteTournerGauche");
    Passes(1);
    EXPECT_EQ(ScriptNumber("bCarteReussieA"), 1.0f);
    const std::array<std::int32_t, 4> solved = CCarnetPuzzleState::Get().wheels;
    ClickMap("ZSoleilTournerDroite");
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels, solved);
    EXPECT_EQ(Log().find("LUA ERROR"), std::string::npos) << Log();
}

} // namespace
