// The keyboard queue between fake window callables and a fake key translation: what each key
// queues, the repeat of a held key, a full queue, the callables it replaces and hands events
// on to, and the focus of the receivers that keep it alive.

#include "ui/widgets/KeyboardBuffer.h"
#include "ui/widgets/KeyboardReceiverItem.h"

#include "display/input/Input.h"
#include "display/input/KeyTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test drives the keyboard through the global g_keyboard block: a press writes a device code
// to lastKey and fires the key-down slot, which the buffer has taken over, and the queued codes
// are read back with PopKey. Two counters sit in the slots beforehand, so a test can tell whether
// a key also reached the callables the buffer replaced. Block, counters and the single buffer
// instance outlive a test, so the fixture sets them up and puts them back around each one.
int g_windowKeyDowns = 0;
int g_windowKeyUps = 0;
int CountKeyDown(void*) { return ++g_windowKeyDowns; }
int CountKeyUp(void*) { return ++g_windowKeyUps; }

// The fake translation: the A key gives 'a', enter a carriage return, every other key nothing.
int FakeCharacter()
{
    // lastKey holds a device code, so the key name goes through GetKeyCode and then the deviceCode
    // table before the comparison.
    if (g_keyboard.lastKey == g_keyboard.deviceCode[GetKeyCode("a")])
        return 'a';
    if (g_keyboard.lastKey == g_keyboard.deviceCode[GetKeyCode("enter")])
        return '\r';
    return 0;
}

// Installs the fake window callables and translation, and puts the keyboard block back after.
class KeyboardBufferTest : public ::testing::Test {
protected:
    // Saving comes first because the lines after it overwrite the same fields. No buffer is
    // created here, so a test can still change the slots before its first GetInstance.
    void SetUp() override
    {
        m_deviceCode = g_keyboard.deviceCode;
        m_engineCode = g_keyboard.engineCode;
        m_characterFunction = g_keyboard.characterFunction;
        // The slots are moved, not copied, so the fixture owns the earlier callables until
        // TearDown moves them back.
        m_keyDown = std::move(g_keyboard.keyDownSlot);
        m_keyUp = std::move(g_keyboard.keyUpSlot);
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), FakeCharacter);
        // The CFunctionCallback is a temporary that ends with this statement; the slot keeps the
        // clone.
        g_keyboard.keyDownSlot = CFunctionCallback<void*>(CountKeyDown).Clone();
        g_keyboard.keyUpSlot = CFunctionCallback<void*>(CountKeyUp).Clone();
        g_windowKeyDowns = 0;
        g_windowKeyUps = 0;
    }
    void TearDown() override
    {
        // Must come before the slots are restored: a buffer going away puts back the callables it
        // replaced, here the counters, and would otherwise overwrite the restored ones.
        CKeyboardBuffer::DestroyInstance();
        g_keyboard.deviceCode = m_deviceCode;
        g_keyboard.engineCode = m_engineCode;
        g_keyboard.characterFunction = m_characterFunction;
        g_keyboard.keyDownSlot = std::move(m_keyDown);
        g_keyboard.keyUpSlot = std::move(m_keyUp);
    }

    // lastKey is set before the slot fires, because the handlers and FakeCharacter learn from it
    // which key is meant.
    static void Press(const char* key)
    {
        g_keyboard.lastKey = g_keyboard.deviceCode[GetKeyCode(key)];
        FireKeyDown();
    }
    static void Release(const char* key)
    {
        g_keyboard.lastKey = g_keyboard.deviceCode[GetKeyCode(key)];
        FireKeyUp();
    }
    static std::vector<std::uint32_t> TakeAll(CKeyboardBuffer& buffer)
    {
        std::vector<std::uint32_t> codes;
        // Zero ends the loop, which loses nothing because PushKey refuses a zero code. The queue
        // is empty afterwards.
        while (std::uint32_t code = buffer.PopKey())
            codes.push_back(code);
        return codes;
    }

private:
    std::array<DWORD, KeyboardBlock::CodeCount> m_deviceCode{};
    std::array<DWORD, KeyboardBlock::CodeCount> m_engineCode{};
    KeyCharacterFunction m_characterFunction = nullptr;
    CCallback::Slot m_keyDown;
    CCallback::Slot m_keyUp;
};

using Codes = std::vector<std::uint32_t>;

} // namespace

TEST_F(KeyboardBufferTest, EachKeyQueuesItsControlCodeOrItsCharacter)
{
    struct Case {
        const char* key;
        Codes queued;
        std::uint32_t heldKey; // after the press, "home" held before it
    };
    const Case cases[] = {
        {"a", {'a'}, GetKeyCode("a")},
        {"left", {CKeyboardBuffer::Left}, GetKeyCode("left")},
        {"enter", {CKeyboardBuffer::Enter}, GetKeyCode("enter")}, // the control code wins over '\r'
        {"numpadEnter", {CKeyboardBuffer::NumpadEnter}, GetKeyCode("numpadEnter")},
        {"escape", {CKeyboardBuffer::Escape}, GetKeyCode("escape")},
        {"backspace", {CKeyboardBuffer::Backspace}, GetKeyCode("backspace")},
        {"erase", {CKeyboardBuffer::Erase}, GetKeyCode("erase")},
        {"pageDown", {CKeyboardBuffer::PageDown}, GetKeyCode("pageDown")},
        {"tab", {CKeyboardBuffer::Tab}, GetKeyCode("tab")},
        {"q", {}, GetKeyCode("home")}, // no character: nothing queued, the held key unchanged
    };
    CKeyboardBuffer& buffer = *CKeyboardBuffer::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Gives each row the same known held key, so the "q" row can show that a key without a
        // character leaves it alone.
        Press("home");
        // Drops the code "home" has just queued; the held key has to survive this.
        buffer.Clear();
        Press(c.key);
        EXPECT_EQ(TakeAll(buffer), c.queued);
        EXPECT_EQ(buffer.GetHeldKey(), c.heldKey);
    }
}

TEST_F(KeyboardBufferTest, AHeldKeyRepeatsAfterMoreThan200MsUntilItsOwnKeyUp)
{
    CKeyboardBuffer& buffer = *CKeyboardBuffer::GetInstance();
    // Sets the time the first step is measured from: 1100 then counts as 100 ms.
    buffer.Update(1000);
    Press("down");
    EXPECT_EQ(TakeAll(buffer), Codes{CKeyboardBuffer::Down});
    struct Step {
        std::uint32_t now;
        std::size_t repeats;
    };
    // 200 ms gathered is not yet more than 200; a repeat starts the count afresh.
    const Step steps[] = {{1100, 0}, {1200, 0}, {1201, 1}, {1300, 0}, {1401, 0}, {1402, 1}, {1700, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        buffer.Update(step.now);
        EXPECT_EQ(TakeAll(buffer).size(), step.repeats);
    }
    // The key-up of another key must not end the repeat; 2000 is 300 ms after the last one, so
    // "down" comes once more.
    Release("up");
    buffer.Update(2000);
    EXPECT_EQ(TakeAll(buffer), Codes{CKeyboardBuffer::Down});
    Release("down");
    EXPECT_EQ(buffer.GetHeldCode(), 0u);
    buffer.Update(3000);
    EXPECT_TRUE(TakeAll(buffer).empty());
}

TEST_F(KeyboardBufferTest, AFullQueueDropsUnlessSomethingWasReadAndThenMovesTheUnreadToTheFront)
{
    CKeyboardBuffer& buffer = *CKeyboardBuffer::GetInstance();
    for (std::uint32_t code = 1; code <= CKeyboardBuffer::QueueSize; ++code)
        buffer.PushKey(code);
    // Nothing has been read yet, so there is no room to win by moving codes and this one is lost.
    buffer.PushKey(999);
    EXPECT_EQ(buffer.GetCount(), CKeyboardBuffer::QueueSize);
    EXPECT_EQ(buffer.GetHeldCode(), CKeyboardBuffer::QueueSize); // the lost code holds nothing

    // Reading ten codes leaves 11 to 256 unread, which is 246; the next push moves them to the
    // front and adds 999, hence 247.
    for (int i = 0; i < 10; ++i)
        buffer.PopKey();
    buffer.PushKey(999);
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
    EXPECT_EQ(buffer.GetCount(), 247u);
    Codes expected;
    for (std::uint32_t code = 11; code <= CKeyboardBuffer::QueueSize; ++code)
        expected.push_back(code);
    expected.push_back(999);
    EXPECT_EQ(TakeAll(buffer), expected);
}

TEST_F(KeyboardBufferTest, TakingTheLastCodeEmptiesTheQueueAndAnEmptyQueueGivesZero)
{
    CKeyboardBuffer& buffer = *CKeyboardBuffer::GetInstance();
    EXPECT_EQ(buffer.PopKey(), 0u);
    // Zero is what PopKey returns for an empty queue, so it can't be queued as a code.
    buffer.PushKey(0);
    EXPECT_EQ(buffer.GetCount(), 0u);
    buffer.PushKey('a');
    buffer.PushKey('b');
    EXPECT_EQ(buffer.PopKey(), std::uint32_t('a'));
    EXPECT_EQ(buffer.GetReadPosition(), 1u);
    EXPECT_EQ(buffer.PopKey(), std::uint32_t('b'));
    EXPECT_EQ(buffer.GetCount(), 0u);
    // Taking the last code sends the read position back to the start, not on to 2.
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
    EXPECT_EQ(buffer.PopKey(), 0u);
}

TEST_F(KeyboardBufferTest, TheReplacedCallablesStillRunAndComeBackWithDestroyInstance)
{
    CKeyboardBuffer* buffer = CKeyboardBuffer::GetInstance();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(CKeyboardBuffer::GetInstance(), buffer);
    Press("a");
    Release("a");
    EXPECT_EQ(TakeAll(*buffer), Codes{'a'});
    EXPECT_EQ(g_windowKeyDowns, 1);
    EXPECT_EQ(g_windowKeyUps, 1);

    // Disabled, the buffer queues nothing, but the window's own handlers still run.
    buffer->SetEnabled(false);
    Press("a");
    Release("a");
    buffer->SetEnabled(true);
    EXPECT_TRUE(TakeAll(*buffer).empty());
    EXPECT_EQ(g_windowKeyDowns, 2);
    EXPECT_EQ(g_windowKeyUps, 2);

    CKeyboardBuffer::DestroyInstance();
    EXPECT_EQ(CKeyboardBuffer::FindInstance(), nullptr);
    // A second call with no instance left must do nothing.
    CKeyboardBuffer::DestroyInstance();
    Press("a");
    Release("a");
    // The third count comes from the counter back in its slot, with no buffer in between.
    EXPECT_EQ(g_windowKeyDowns, 3);
    EXPECT_EQ(g_windowKeyUps, 3);
}

TEST_F(KeyboardBufferTest, EmptyWindowSlotsStayEmptyAfterTheBuffer)
{
    // SetUp filled both slots, so they are emptied before GetInstance, which then finds no
    // callable to hand events on to.
    g_keyboard.keyDownSlot.reset();
    g_keyboard.keyUpSlot.reset();
    CKeyboardBuffer* buffer = CKeyboardBuffer::GetInstance();
    // The fake translation has no character for "b", so only "left" queues a code.
    Press("b");
    Press("left");
    EXPECT_EQ(TakeAll(*buffer), Codes{CKeyboardBuffer::Left});
    CKeyboardBuffer::DestroyInstance();
    EXPECT_EQ(g_keyboard.keyDownSlot, nullptr);
    EXPECT_EQ(g_keyboard.keyUpSlot, nullptr);
}

TEST_F(KeyboardBufferTest, TheNewestReceiverHasTheFocusAndTheLastOneGoneDestroysTheBuffer)
{
    auto first = std::make_unique<CKeyboardReceiverItem>();
    auto second = std::make_unique<CKeyboardReceiverItem>();
    EXPECT_EQ(first->GetKind(), std::uint32_t(ItemKeyboardReceiver));
    ASSERT_TRUE(first->Init("first", 0, 0, 0.1f, 0.1f));
    EXPECT_NE(CKeyboardBuffer::FindInstance(), nullptr);
    EXPECT_TRUE(first->HasFocus());
    ASSERT_TRUE(second->Init("second", 0, 0, 0.1f, 0.1f));
    EXPECT_FALSE(first->HasFocus());
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(CKeyboardReceiverItem::GetRegisteredCount(), 2u);

    second.reset();
    // The focus isn't handed back to the remaining receiver; it stays empty until someone calls
    // SetFocus.
    EXPECT_EQ(CKeyboardReceiverItem::GetFocused(), nullptr);
    EXPECT_FALSE(first->HasFocus());
    first->SetFocus(true);
    EXPECT_TRUE(first->HasFocus());
    EXPECT_EQ(CKeyboardReceiverItem::GetFocused(), first.get());
    first->SetFocus(false);
    EXPECT_FALSE(first->HasFocus());

    // Unregistered once: the Reset, not the later destruction.
    first->Reset();
    first->Reset();
    EXPECT_EQ(CKeyboardReceiverItem::GetRegisteredCount(), 0u);
    EXPECT_EQ(CKeyboardBuffer::FindInstance(), nullptr);
    first.reset();
    // Destroying an item that was already Reset must not take it off the count a second time.
    EXPECT_EQ(CKeyboardReceiverItem::GetRegisteredCount(), 0u);
    Press("a");
    // This is the first key of the test, so exactly one call shows that the counter is back in the
    // slot.
    EXPECT_EQ(g_windowKeyDowns, 1);
}

TEST_F(KeyboardBufferTest, OnlyTheFocusedEnabledReceiverRunsTheRepeat)
{
    CKeyboardReceiverItem first;
    CKeyboardReceiverItem second;
    first.Init("first", 0, 0, 0.1f, 0.1f);
    second.Init("second", 0, 0, 0.1f, 0.1f);
    // The Init calls above created the buffer, and it lasts as long as a receiver is registered,
    // so the reference holds to the end of the test.
    CKeyboardBuffer& buffer = *CKeyboardBuffer::FindInstance();
    Press("down");
    // Removes the code of the press itself; "down" stays held, so a code found later can only be a
    // repeat.
    buffer.PopKey();
    first.UpdateTime(0);
    // 500 ms would be enough for a repeat, but the second receiver was initialised last and has
    // the focus.
    first.UpdateTime(500);
    EXPECT_EQ(buffer.PopKey(), 0u);
    second.SetEnabled(false);
    second.UpdateTime(0);
    second.UpdateTime(500);
    EXPECT_EQ(buffer.PopKey(), 0u);
    second.SetEnabled(true);
    // Starts the measure again at 0, so the next call brings 201 ms, just over the limit of 200.
    second.UpdateTime(0);
    second.UpdateTime(201);
    EXPECT_EQ(buffer.PopKey(), CKeyboardBuffer::Down);
    EXPECT_EQ(second.GetDelta(), 201);
}
