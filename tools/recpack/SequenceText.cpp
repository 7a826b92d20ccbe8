/*
 * Converts between a Recording and its line-based text. ParseSequence splits the text into words
 * and hands each line to one Parser, which carries the time, the held buttons and the used mark
 * names from line to line and appends to the caller's Recording. WriteSequence goes the other way
 * through Writer, which merges the marks into the events by time and folds events back into the
 * shorter forms where it recognises them. The two sides must agree: a shape that Parser produces
 * for a key, button or point line is the shape Writer looks for.
 */
#include "recpack/SequenceText.h"

#include "display/input/KeyTable.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <vector>

namespace RecPack {

namespace {

// A key code without a name of its own: the digit keys' names are numbers.
constexpr std::string_view CodePrefix = "code:";

// A leading '-' is read but a leading '+' is not, as std::from_chars takes no plus sign.
bool ReadSigned(std::string_view word, std::int32_t& value)
{
    const char* end = word.data() + word.size();
    const auto [stop, fault] = std::from_chars(word.data(), end, value);
    return fault == std::errc() && stop == end;
}

// Leaves value untouched on failure, also for a number above 255.
bool ReadByte(std::string_view word, std::uint8_t& value)
{
    std::uint32_t number = 0;
    if (!ReadNumber(word, number) || number > 0xFF)
        return false;
    value = static_cast<std::uint8_t>(number);
    return true;
}

// A design coordinate on the screen, to the nearest pixel.
std::int64_t Scale(std::int64_t value, std::uint32_t design, std::uint32_t screen)
{
    // Adding half the divisor rounds to nearest: 3 on a design of 640 and a screen of 800 is 3.75,
    // and (4800 + 640) / 1280 gives 4. The 64-bit operands keep the product from overflowing.
    return (2 * value * screen + design) / (2 * std::int64_t(design));
}

// The smallest design coordinate that scales to a screen one, or -1 when none does.
std::int64_t Unscale(std::int64_t value, std::uint32_t design, std::uint32_t screen)
{
    // Division and rounding can put the guess slightly off, so its neighbours are tried too. On a
    // screen larger than the design some pixels have no source: with 640 and 800, design 1 scales
    // to 1 and design 2 to 3, so screen 2 gives -1.
    const std::int64_t guess = value * design / screen;
    for (std::int64_t x = std::max<std::int64_t>(guess - 2, 0); x < std::int64_t(design) && x <= guess + 2; ++x)
        if (Scale(x, design, screen) == value)
            return x;
    return -1;
}

// Reads one line at a time into a Recording it refers to but does not own. The lines must be given
// in order to the same Parser, since times, buttons and mark names depend on the lines before.
class Parser {
public:
    explicit Parser(Recording& recording) : m_out(recording) {}

    // What is wrong with one line, or "" when it was read.
    std::string Line(const std::vector<std::string>& words)
    {
        // The caller passes at least one word; blank lines are dropped before this.
        if (words[0] == "screen" || words[0] == "design")
            return Size(words);
        // A width of 0 means that no screen line was read yet, which works because Size refuses 0.
        if (m_out.screenWidth == 0)
            return "the screen's size must come first";
        if (words.size() < 2)
            return "a time and an event expected";
        // This moves m_time first, so that the event or mark read below is stamped with the line's
        // own time.
        if (const std::string fault = Time(words[0]); !fault.empty())
            return fault;
        // From here on, size lines are refused: points already scaled would not match a new size.
        m_started = true;
        const std::string& event = words[1];
        const std::vector<std::string> args(words.begin() + 2, words.end());
        if (event == "down" || event == "up")
            return Key(args, event == "down");
        if (event == "press" || event == "release")
            return Button(args, event == "press");
        if (event == "point")
            return Point(args);
        if (event == "mouse")
            return Mouse(args);
        if (event == "raw")
            return Raw(args);
        if (event == "mark")
            return MarkAt(args);
        return "unknown event \"" + event + "\"";
    }

private:
    std::string Size(const std::vector<std::string>& words)
    {
        const bool screen = words[0] == "screen";
        // Each size is accepted once, and 0 again stands for not given.
        if (m_started || (screen && m_out.screenWidth != 0) || (!screen && m_out.designWidth != 0))
            return words[0] + " must come once, before the events";
        if (!screen && m_out.screenWidth == 0)
            return "the screen's size must come first";
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // The limit of 65535 also lets Point negate the screen's size as a signed 32-bit number.
        if (words.size() != 3 || !ReadNumber(words[1], width) || !ReadNumber(words[2], height) || width == 0 ||
            height == 0 || width > 0xFFFF || height > 0xFFFF)
            return words[0] + " <width> <height> expected";
        (screen ? m_out.screenWidth : m_out.designWidth) = width;
        (screen ? m_out.screenHeight : m_out.designHeight) = height;
        return "";
    }

    // After a line at 1000, "+250" gives 1250 and "1250" gives the same, while "900" is refused.
    // An equal time is allowed, so several events can share one.
    std::string Time(const std::string& word)
    {
        const bool relative = word[0] == '+';
        std::uint32_t value = 0;
        if (!ReadNumber(relative ? std::string_view(word).substr(1) : std::string_view(word), value))
            return "a time in milliseconds expected, not \"" + word + "\"";
        // Summed in 64 bits, so that a relative time past the 32-bit range reaches the "too large"
        // test below instead of wrapping round to a small number.
        const std::uint64_t time = relative ? std::uint64_t(m_time) + value : value;
        if (time < m_time)
            return "the time " + word + " goes back before " + std::to_string(m_time);
        if (time > 0xFFFFFFFFu)
            return "the time " + word + " is too large";
        m_time = static_cast<std::uint32_t>(time);
        return "";
    }

    // Stamps the event with the current line's time, so Time must have run before.
    void Add(std::uint8_t type, std::uint8_t code, std::int32_t a, std::int32_t b)
    {
        m_out.events.push_back(CInputEvent{type, code, a, b, m_time});
    }

    std::string Key(const std::vector<std::string>& args, bool down)
    {
        if (args.size() != 1)
            return "one key expected";
        // The name is looked up first; a result of 0 means not found and lets the "code:" form be
        // tried.
        std::uint8_t code = static_cast<std::uint8_t>(GetKeyCode(args[0].c_str()));
        // For "code:49" this is "49". Without the prefix it stays empty, which ReadByte refuses,
        // so a bare unknown name is a fault.
        const std::string_view number = std::string_view(args[0]).substr(0, CodePrefix.size()) == CodePrefix
                                            ? std::string_view(args[0]).substr(CodePrefix.size())
                                            : std::string_view();
        // The test is on ReadByte's result and not on the code, so "code:0" is accepted as key 0.
        if (code == 0 && !ReadByte(number, code))
            return "unknown key \"" + args[0] + "\"";
        // Writer writes "down" or "up" only for this shape, 1 or 0 in a and 0 in b.
        Add(CInputEvent::Key, code, down ? 1 : 0, 0);
        return "";
    }

    // A mouse event carries the state of all buttons, not the change, so the new state is worked
    // out from the one tracked in m_buttons.
    std::string Button(const std::vector<std::string>& args, bool press)
    {
        if (args.size() != 1)
            return "one mouse button expected";
        const auto bit = static_cast<std::uint8_t>(GetMouseButtonCode(args[0].c_str()));
        if (bit == 0)
            return "unknown mouse button \"" + args[0] + "\"";
        // A press of a held button or a release of a free one is refused, as it would change
        // nothing.
        if (((m_buttons & bit) != 0) == press)
            return "the " + args[0] + " button is " + (press ? "already down" : "not down");
        // With m_buttons at 1, pressing a button whose bit is 2 records 3, and releasing the first
        // one then records 2.
        m_buttons = static_cast<std::uint8_t>(press ? m_buttons | bit : m_buttons & ~bit);
        Add(CInputEvent::Mouse, m_buttons, 0, 0);
        return "";
    }

    std::string Point(const std::vector<std::string>& args)
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        if (args.size() != 2 || !ReadSigned(args[0], x) || !ReadSigned(args[1], y))
            return "point <x> <y> expected";
        // The design line is optional, and its default is filled in only after the last line, so
        // until then 0 has to be read as the screen's size.
        const std::uint32_t designWidth = m_out.designWidth ? m_out.designWidth : m_out.screenWidth;
        const std::uint32_t designHeight = m_out.designHeight ? m_out.designHeight : m_out.screenHeight;
        const std::int64_t screenX = Scale(x, designWidth, m_out.screenWidth);
        const std::int64_t screenY = Scale(y, designHeight, m_out.screenHeight);
        // Both the design and the screen position are tested. A small negative can round to 0, and
        // the last design pixel can round up off the screen: 1599 of 1600 on a screen of 800
        // becomes 800.
        if (x < 0 || y < 0 || std::uint32_t(x) >= designWidth || std::uint32_t(y) >= designHeight ||
            screenX >= m_out.screenWidth || screenY >= m_out.screenHeight)
            return "the point " + args[0] + " " + args[1] + " lies outside the screen";
        // The order matters, as the second move counts from the corner the first one reaches. On
        // an 800 by 600 screen with a 1600 by 1200 design, "point 100 100" gives the moves -800
        // -600 and 50 50. Both keep the held buttons, so a point can be part of a drag.
        Add(CInputEvent::Mouse, m_buttons, -std::int32_t(m_out.screenWidth), -std::int32_t(m_out.screenHeight));
        Add(CInputEvent::Mouse, m_buttons, static_cast<std::int32_t>(screenX), static_cast<std::int32_t>(screenY));
        return "";
    }

    std::string Mouse(const std::vector<std::string>& args)
    {
        std::uint8_t buttons = 0;
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        if (args.size() != 3 || !ReadByte(args[0], buttons) || !ReadSigned(args[1], dx) || !ReadSigned(args[2], dy))
            return "mouse <buttons> <dx> <dy> expected";
        // The mask is taken as it is, without the checks of press and release, and kept so that
        // later lines build on it.
        m_buttons = buttons;
        Add(CInputEvent::Mouse, buttons, dx, dy);
        return "";
    }

    std::string Raw(const std::vector<std::string>& args)
    {
        std::uint8_t type = 0;
        std::uint8_t code = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
        if (args.size() != 4 || !ReadByte(args[0], type) || !ReadByte(args[1], code) || !ReadSigned(args[2], a) ||
            !ReadSigned(args[3], b))
            return "raw <type> <code> <a> <b> expected";
        // ReadRecording stops at the first end record, so one in the middle would hide the events
        // after it. WriteRecording adds the closing one.
        if (type == CInputEvent::End)
            return "an end record ends the sequence by itself";
        // A raw mouse event changes the held buttons like any other, so the tracked state has to
        // follow it.
        if (type == CInputEvent::Mouse)
            m_buttons = code;
        Add(type, code, a, b);
        return "";
    }

    std::string MarkAt(const std::vector<std::string>& args)
    {
        if (args.size() != 1)
            return "one mark name expected";
        // insert reports false in second when the name is already there. Names are compared over
        // the whole text, not only at one time.
        if (!m_markNames.insert(args[0]).second)
            return "the mark \"" + args[0] + "\" is named twice";
        // A mark adds no event; it only takes the line's time. As times can't go back, the marks
        // come out in time order.
        m_out.marks.push_back(Mark{args[0], m_time});
        return "";
    }

    Recording& m_out;
    bool m_started = false;
    // The time of the last line read, from which "+" times count.
    std::uint32_t m_time = 0;
    // The button mask of the last mouse event, 0 at the start.
    std::uint8_t m_buttons = 0;
    std::set<std::string> m_markNames;
};

std::vector<std::string> Words(const std::string& line)
{
    // Cuts at the first '#', even inside a word, so no name in the text can contain one. Without a
    // '#', find gives npos and substr keeps the whole line.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The text of a recording, marks among the events by their times.
class Writer {
public:
    explicit Writer(const Recording& recording)
        : m_in(recording), m_marks(recording.marks),
          m_designWidth(recording.designWidth ? recording.designWidth : recording.screenWidth),
          m_designHeight(recording.designHeight ? recording.designHeight : recording.screenHeight)
    {
        // Sorts a copy, as the merge in Text needs marks in time order and the recording is const.
        // A stable sort keeps marks of equal time in their given order.
        std::stable_sort(m_marks.begin(), m_marks.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    }

    std::string Text()
    {
        std::string text =
            "screen " + std::to_string(m_in.screenWidth) + " " + std::to_string(m_in.screenHeight) + "\n";
        if (m_designWidth != m_in.screenWidth || m_designHeight != m_in.screenHeight)
            text += "design " + std::to_string(m_designWidth) + " " + std::to_string(m_designHeight) + "\n";
        std::size_t mark = 0;
        // Event moves i itself, by one or by two for a point, so the loop must not step it.
        for (std::size_t i = 0; i < m_in.events.size();) {
            const std::uint32_t time = m_in.events[i].time;
            // Strictly earlier marks go first, so a mark that shares its time with events is
            // written after them: events at 0, 100 and 100 with a mark at 100 put the mark last.
            for (; mark < m_marks.size() && m_marks[mark].time < time; ++mark)
                text += Line(m_marks[mark].time, "mark " + m_marks[mark].name);
            text += Line(time, Event(i));
        }
        // Marks later than the last event, or all of them when there are no events.
        for (; mark < m_marks.size(); ++mark)
            text += Line(m_marks[mark].time, "mark " + m_marks[mark].name);
        return text;
    }

private:
    // Must be called in output order, since each stamp counts from the line before: times 1000 and
    // 1250 become "+1000" and "+250".
    std::string Line(std::uint32_t time, const std::string& event)
    {
        // Events that go back in time, in a file not made by the recorder, keep their own
        // times, which reading the text refuses.
        const std::string stamp = time >= m_time ? "+" + std::to_string(time - m_time) : std::to_string(time);
        m_time = time;
        return stamp + " " + event + "\n";
    }

    // The event at i, with those it makes one line of; moves i past them.
    std::string Event(std::size_t& i)
    {
        // i is moved on before anything else, so that Point finds the following event at i.
        const CInputEvent& event = m_in.events[i++];
        // Only the exact shape Parser::Key makes gets the short form; a key event with other
        // values goes out as "raw" and so keeps them.
        if (event.type == CInputEvent::Key && event.b == 0 && (event.a == 0 || event.a == 1))
            return std::string(event.a ? "down " : "up ") + KeyName(event.code);
        if (event.type != CInputEvent::Mouse)
            return "raw " + std::to_string(event.type) + " " + std::to_string(event.code) + " " +
                   std::to_string(event.a) + " " + std::to_string(event.b);
        const std::uint8_t before = m_buttons;
        m_buttons = event.code;
        if (std::string point = Point(event, i); !point.empty())
            return point;
        // The bits that differ from the event before: from 1 to 3 the change is 2, which is set in
        // the new mask, so it is a press. Without a button name for the change, or with movement
        // in the same event, the plain "mouse" line is used.
        const std::uint8_t changed = before ^ event.code;
        const char* button = GetMouseButtonName(changed);
        if (event.a == 0 && event.b == 0 && button)
            return std::string((event.code & changed) ? "press " : "release ") + button;
        return "mouse " + std::to_string(event.code) + " " + std::to_string(event.a) + " " + std::to_string(event.b);
    }

    // A far move to the top left and a move onto the screen at the same time, with the same
    // buttons, to a place a design point scales to.
    std::string Point(const CInputEvent& far, std::size_t& i) const
    {
        if (far.a != -std::int32_t(m_in.screenWidth) || far.b != -std::int32_t(m_in.screenHeight) ||
            i >= m_in.events.size())
            return "";
        const CInputEvent& to = m_in.events[i];
        if (to.type != CInputEvent::Mouse || to.code != far.code || to.time != far.time || to.a < 0 || to.b < 0 ||
            std::uint32_t(to.a) >= m_in.screenWidth || std::uint32_t(to.b) >= m_in.screenHeight)
            return "";
        // When no design point leads to this pixel, the pair isn't folded and each move gets a
        // line of its own, which keeps the exact pixels.
        const std::int64_t x = Unscale(to.a, m_designWidth, m_in.screenWidth);
        const std::int64_t y = Unscale(to.b, m_designHeight, m_in.screenHeight);
        if (x < 0 || y < 0)
            return "";
        // Moved only on success, so that after an empty result the second move is still there to
        // be written.
        ++i;
        return "point " + std::to_string(x) + " " + std::to_string(y);
    }

    static std::string KeyName(std::uint8_t code)
    {
        const char* name = code != 0 ? GetKeyName(code) : nullptr;
        // A name is used only if looking it up gives the same code again, because Parser::Key
        // reads it that way. Other codes, 0 among them, are written as "code:<number>".
        if (name && GetKeyCode(name) == code)
            return name;
        return std::string(CodePrefix) + std::to_string(code);
    }

    const Recording& m_in;
    std::vector<Mark> m_marks;
    std::uint32_t m_designWidth;
    std::uint32_t m_designHeight;
    std::uint32_t m_time = 0;
    std::uint8_t m_buttons = 0;
};

} // namespace

bool ParseSequence(std::string_view text, Recording& recording, std::string& error)
{
    // Old content is dropped before Parser takes its reference. After a failure the recording
    // holds what the lines before the bad one gave.
    recording = Recording{};
    Parser parser(recording);
    std::istringstream in{std::string(text)};
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the text.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        if (const std::string fault = parser.Line(words); !fault.empty()) {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
    }
    // Reached when the text has no lines but empty ones and comments, as any other line is refused
    // until the screen is known.
    if (recording.screenWidth == 0) {
        error = "no screen size";
        return false;
    }
    // Done after the last line, because during parsing a design width of 0 tells Size that none
    // was given.
    if (recording.designWidth == 0) {
        recording.designWidth = recording.screenWidth;
        recording.designHeight = recording.screenHeight;
    }
    return true;
}

std::string WriteSequence(const Recording& recording) { return Writer(recording).Text(); }

} // namespace RecPack
