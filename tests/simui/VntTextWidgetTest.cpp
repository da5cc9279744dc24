/*
 * Checks how text becomes placed pieces in a text widget and how a line edit turns keys into text
 * for such a widget. Text enters through addText() or loadFile(), is split at tabs and at the
 * available width, and lands in lines with the newest piece at index 0. Rows stack upwards from
 * the bottom, so older text has a larger y, and the scroll bar's range follows the height of the
 * rows. A line edit hands its text on at Enter to the widget set as its output. The expected
 * numbers depend on the test font, 8 px for each character, and on rows 15 px apart.
 */
#include "WidgetTestSupport.h"

#include "support/TempDir.h"
#include "simui/widgets/VntLineEdit.h"
#include "simui/widgets/VntTextWidget.h"

#include <fstream>

namespace {

using TextWidgetTest = WidgetTest;

// The position does not enter the results, because pieces are placed relative to the widget's own
// lower left corner: x is 5 at width 400 and at width 100, though the left edge moves from 0 to
// 150.
BtkRefPtr<VntTextWidget> makeWidget(float width, float height, int flags)
{
    return new VntTextWidget(nullptr, 200, 200, width, height, flags);
}

// Each word is stored with a blank after it, which counts in the width: "one two " takes 64 of the
// 66 px, and "three " would bring it to 112. Columns lie 50 px apart from 5, hence 55 and 105.
TEST_F(TextWidgetTest, WrapTable)
{
    struct Case
    {
        const char* text;
        float width;
        std::vector<std::string> texts; // newest first
        std::vector<float> xs;
        std::vector<float> ys;
    } cases[] = {
        // A tab puts the second word one 50 px column in, on the same row.
        {"ab\tcd", 400, {"cd ", "ab "}, {55, 5}, {9, 9}},
        // Two tabs: two columns in; the empty piece between adds a blank at column one.
        {"ab\t\tcd", 400, {"cd ", " ", "ab "}, {105, 55, 5}, {9, 9, 9}},
        // Room 100 - 10 - 24 = 66 px: "one two three " is 112, so "three" wraps.
        {"one two three", 100, {"three ", "one two "}, {5, 5}, {9, 24}},
        // A first word wider than the room gives an empty row before its own.
        {"abcdefghij", 100, {"abcdefghij ", ""}, {5, 5}, {9, 26}}, // g and j reach 2 px lower
        // Two spaces keep an empty word.
        {"a  b", 400, {"a  b "}, {5}, {9}},
    };
    for (const Case& c : cases) {
        BtkRefPtr<VntTextWidget> w = makeWidget(c.width, 300, 0);
        w->addText(c.text, 0);
        // The loop indexes lines by the expected count, so a different count has to end the test
        // here.
        ASSERT_EQ(w->lines.size(), c.texts.size()) << c.text;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(w->lines[i]->text, c.texts[i]) << c.text << " line " << i;
            EXPECT_FLOAT_EQ(w->lines[i]->x, c.xs[i]) << c.text << " line " << i;
            EXPECT_FLOAT_EQ(w->lines[i]->y, c.ys[i]) << c.text << " line " << i;
        }
    }
}

// The limit counts rows, not pieces. The first call makes one row of two pieces, and the hundredth
// row after it pushes out "oldest " alone, which leaves 100 rows and the "column " piece.
TEST_F(TextWidgetTest, HundredAndFirstRowDropsTheOldest)
{
    BtkRefPtr<VntTextWidget> w = makeWidget(400, 300, 0);
    w->addText("oldest\tcolumn", 0);
    for (int i = 1; i <= 100; ++i)
        w->addText(("row " + std::to_string(i)).c_str(), 0);
    // 100 rows kept; the tab piece that shared the dropped row stays.
    ASSERT_EQ(w->lines.size(), 101u);
    EXPECT_EQ(w->lines.front()->text, "row 100 ");
    EXPECT_EQ(w->lines.back()->text, "column ");
    EXPECT_EQ(w->lines[99]->text, "row 1 ");
    w->addText("row 101", 0);
    // This row pushes out row 1 and the leftover column piece together: 101 + 1 - 2 = 100.
    EXPECT_EQ(w->lines.size(), 100u);
    EXPECT_EQ(w->lines.back()->text, "row 2 ");
}

TEST_F(TextWidgetTest, NewTextJumpsAScrolledBackViewToTheNewest)
{
    BtkRefPtr<VntTextWidget> w = makeWidget(300, 100, VntTextWidget::ScrollBar);
    ASSERT_TRUE(w->scrollBar);
    for (int i = 0; i < 20; ++i)
        w->addText("line", 0);
    // 20 rows of 15 px from 9 up: 309 - 95 px overflow.
    EXPECT_FLOAT_EQ(w->scrollBar->maximum, 214);
    // The 214 px overflow is 11.9 wheel steps of 18 px; divided by 50 this takes 0.24 off the
    // handle, leaving about 0.76.
    EXPECT_FLOAT_EQ(w->scrollBar->handleSize, 1 - 214.0f / 18 / 50);
    // Fraction 1 is the far end with the oldest text and 0 the newest, so the view has to leave
    // the far end when text arrives.
    w->scrollBar->setFraction(1);
    w->addText("new", 0);
    EXPECT_EQ(w->scrollBar->fraction, 0.0f);
}

// The wheel is refused both when the content fits beside a scroll bar and when there is no bar at
// all, which leaves the event to others.
TEST_F(TextWidgetTest, WheelScrollsOnlyWhenContentOverflows)
{
    BtkRefPtr<VntTextWidget> fits = makeWidget(300, 100, VntTextWidget::ScrollBar);
    fits->addText("short", 0);
    EXPECT_FALSE(fits->wheel(1, 0, 0, 0));
    BtkRefPtr<VntTextWidget> plain = makeWidget(300, 100, 0);
    EXPECT_FALSE(plain->wheel(1, 0, 0, 0));

    BtkRefPtr<VntTextWidget> w = makeWidget(300, 100, VntTextWidget::ScrollBar);
    for (int i = 0; i < 20; ++i)
        w->addText("line", 0);
    EXPECT_TRUE(w->wheel(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(w->scrollBar->value(), 18);
    EXPECT_TRUE(w->wheel(-1, 0, 0, 0));
    // A step of zero is still consumed because the content overflows, and the value stays at the 0
    // reached by 18 - 18.
    EXPECT_TRUE(w->wheel(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(w->scrollBar->value(), 0);
}

// A row of exactly 1023 characters passes whole and reading goes on. With 2500 characters the
// first 1023 are kept and reading ends there, so neither "last" nor a final empty row follows.
// OneLine keeps each row as one piece without the added blank.
TEST_F(TextWidgetTest, LoadFileKeepsTheFinalEmptyRowAndStopsAtALongLineCutAt1023)
{
    TempDir dir;
    struct Case
    {
        std::string content;
        std::vector<std::string> texts; // newest first; one line per text with flag 1
    } cases[] = {
        {"first\nlast\n", {"", "last", "first"}},
        {"first\n" + std::string(1023, 'x') + "\nlast", {"last", std::string(1023, 'x'), "first"}},
        {"first\n" + std::string(2500, 'x') + "\nlast\n", {std::string(1023, 'x'), "first"}},
    };
    for (const Case& c : cases) {
        std::string path = dir.path() + "/help.txt";
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before loadFile() opens it. Each case overwrites the same path.
        std::ofstream(path, std::ios::trunc) << c.content;
        BtkRefPtr<VntTextWidget> w = makeWidget(300, 100, VntTextWidget::ScrollBar | VntTextWidget::OneLine);
        ASSERT_TRUE(w->loadFile(path));
        ASSERT_EQ(w->lines.size(), c.texts.size()) << c.content.size();
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(w->lines[i]->text, c.texts[i]) << c.content.size() << " line " << i;
        // After loading, the view stands at the oldest row, which is the beginning of the file.
        EXPECT_EQ(w->scrollBar->fraction, 1.0f);
    }
    BtkRefPtr<VntTextWidget> w = makeWidget(300, 100, VntTextWidget::ScrollBar);
    EXPECT_FALSE(w->loadFile(dir.path() + "/missing.txt"));
}

// Erasing or moving at either end changes nothing but still consumes the key; codes 1101 and 1001
// are left to others. The cursor counts UTF-16 units, so the four-byte character moves it by two,
// from 1 to 3, and is erased or stepped over as a whole. The literal before "b" is split because
// the hex escape would otherwise swallow that letter.
TEST_F(TextWidgetTest, LineEditKeyTable)
{
    struct Case
    {
        const char* start;
        int cursor;
        int code;
        const char* key;
        bool consumed;
        const char* text;
        int cursorAfter;
    } cases[] = {
        {"ab", 0, 'x', "x", true, "xab", 1},
        {"ab", 0, 8, "", true, "ab", 0},
        {"ab", 2, 8, "", true, "a", 1},
        {"ab", 0, 127, "", true, "b", 0},
        {"ab", 2, 127, "", true, "ab", 2},
        {"ab", 1, 1100, "", true, "ab", 0},
        {"ab", 2, 1102, "", true, "ab", 2},
        {"ab", 1, 1106, "", true, "ab", 0},
        {"ab", 0, 1107, "", true, "ab", 2},
        {"ab", 1, 1101, "", false, "ab", 1},
        {"ab", 1, 1001, "", false, "ab", 1},
        // A character outside the basic plane is one character to the cursor.
        {"a", 1, 'x', "\xF0\x9F\x98\x80", true, "a\xF0\x9F\x98\x80", 3},
        {"a\xF0\x9F\x98\x80", 3, 8, "", true, "a", 1},
        {"\xF0\x9F\x98\x80", 2, 1100, "", true, "\xF0\x9F\x98\x80", 0},
        {"\xF0\x9F\x98\x80" "b", 0, 127, "", true, "b", 0},
    };
    for (const Case& c : cases) {
        VntLineEdit edit(nullptr, 100, 20, 200, 24);
        edit.setText(c.start);
        edit.cursor = c.cursor;
        // The position (0, 0) lies outside the box, which spans y 8 to 32, so keys are taken
        // wherever the mouse is.
        EXPECT_EQ(edit.keyPress(0, 0, c.code, c.key), c.consumed) << c.start << " " << c.code;
        EXPECT_EQ(edit.textUtf8(), c.text) << c.start << " " << c.code;
        EXPECT_EQ(edit.cursor, c.cursorAfter) << c.start << " " << c.code;
    }
}

class CapturingEdit : public VntLineEdit
{
public:
    CapturingEdit() : VntLineEdit(nullptr, 100, 20, 200, 24) {}
    void textEntered(const std::string& text) override
    {
        // Records the text, then calls the base method, so the normal hand-over to the output
        // still takes place.
        entered.push_back(text);
        VntLineEdit::textEntered(text);
    }
    std::vector<std::string> entered;
};

// Enter on an empty line is consumed and reported as well, but adds no row to the output.
TEST_F(TextWidgetTest, EnterHandsTheTextOnAndClearsTheLine)
{
    CapturingEdit edit;
    edit.output = makeWidget(300, 100, 0);
    EXPECT_TRUE(edit.keyPress(0, 0, 13, ""));
    edit.setText("hello");
    EXPECT_TRUE(edit.keyPress(0, 0, 13, ""));
    EXPECT_EQ(edit.entered, (std::vector<std::string>{"", "hello"}));
    EXPECT_TRUE(edit.text.empty());
    EXPECT_EQ(edit.cursor, 0);
    ASSERT_EQ(edit.output->lines.size(), 1u); // the empty text added nothing
    EXPECT_EQ(edit.output->lines[0]->text, "hello ");
}

TEST_F(TextWidgetTest, LineEditBackgroundIsHalfTheDefault)
{
    VntLineEdit edit(nullptr, 0, 0, 10, 10);
    // Half of the default blue 1.0 and half of the default alpha 0.6.
    EXPECT_FLOAT_EQ(edit.backgroundColor[2], 0.5f);
    EXPECT_FLOAT_EQ(edit.backgroundColor[3], 0.3f);
}

} // namespace
