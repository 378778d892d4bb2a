#include "tests/support/UiTest.h"

#include "platform/ui/NibLoader.h"
#include "platform/ui/TextView.h"

#include <string>

using namespace ui;
using Key = TextView::Key;

namespace {

class TextViewTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        field = View::make<TextView>({10, 80, 300, 120});
        window->addSubview(field);
    }
    std::shared_ptr<TextView> field;
};

// Typing and the editing keys, as a sequence of steps on one text; the caret
// is shown as "|" in the expected text.
TEST_F(TextViewTest, TypingAndKeysEditAtTheCaretByWholeCharacters) {
    struct Step {
        std::string type; // typed when not empty
        std::vector<Key> keys;
        std::string expected;
    };
    const Step steps[] = {
        {"声音", {}, "声音|"},
        {"", {Key::Left}, "声|音"},
        {"a", {}, "声a|音"},
        {"", {Key::Backspace, Key::Backspace}, "|音"},
        {"", {Key::Backspace}, "|音"}, // nothing before the caret
        {"", {Key::Delete}, "|"},
        {"", {Key::Delete}, "|"},
        {"第一行", {Key::Return}, "第一行\n|"},
        {"第二行", {Key::Home}, "第一行\n|第二行"},
        {"", {Key::Left, Key::Home}, "|第一行\n第二行"},
        {"", {Key::End}, "第一行|\n第二行"},
        {"", {Key::Right, Key::Right}, "第一行\n第|二行"},
        {"", {Key::Down}, "第一行\n第二行|"}, // past the last line: the end
        {"", {Key::Up, Key::Up}, "|第一行\n第二行"},
        // Line ends become "\n"; control characters and broken UTF-8 stay out.
        {"x\r\ny\rz\t\x01\xe5\xa3", {}, "x\ny\nz|第一行\n第二行"},
        {"\u0085\u009f", {}, "x\ny\nz|第一行\n第二行"}, // C1 controls too
        // A flag, an emoji with its skin tone and a joined sequence are one
        // character each.
        {"\U0001F1E8\U0001F1F3", {Key::Left}, "x\ny\nz|\U0001F1E8\U0001F1F3第一行\n第二行"},
        {"", {Key::Right}, "x\ny\nz\U0001F1E8\U0001F1F3|第一行\n第二行"},
        {"\U0001F44D\U0001F3FD", {Key::Backspace}, "x\ny\nz\U0001F1E8\U0001F1F3|第一行\n第二行"},
        {"", {Key::Left, Key::Delete}, "x\ny\nz|第一行\n第二行"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467",
         {Key::Left},
         "x\ny\nz|\U0001F468\u200D\U0001F469\u200D\U0001F467第一行\n第二行"},
        {"", {Key::Delete}, "x\ny\nz|第一行\n第二行"},
        {"e\u0301", {Key::Backspace}, "x\ny\nz|第一行\n第二行"}, // a letter with its mark
    };
    for (const auto& step : steps) {
        if (!step.type.empty()) field->insertText(step.type);
        for (Key k : step.keys)
            field->pressKey(k);
        std::string shown = field->text();
        shown.insert(field->caret(), "|");
        EXPECT_EQ(shown, step.expected) << "after typing \"" << step.type << "\"";
    }
}

// An input method's composition shows at the caret and changes the text only
// when committed; while it runs, its input method owns the keys.
TEST_F(TextViewTest, CompositionShowsAtTheCaretUntilCommitted) {
    int changes = 0;
    field->setOnChange([&](TextView&) { ++changes; });
    field->setText("我说");
    field->setCaret(3);
    EXPECT_EQ(changes, 0) << "setText is not the user's editing";

    field->setMarkedText("ni'hao", 2);
    EXPECT_EQ(field->text(), "我说");
    EXPECT_EQ(field->displayedText(), "我ni'hao说");
    EXPECT_EQ(field->displayedCaret(), 5u);
    field->pressKey(Key::Backspace);
    EXPECT_EQ(field->displayedText(), "我ni'hao说");
    field->setMarkedText("你好", 1);
    EXPECT_EQ(field->displayedCaret(), 6u) << "the cursor counts characters";

    field->insertText("你好");
    EXPECT_EQ(field->text(), "我你好说");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->caret(), 9u);
    EXPECT_EQ(changes, 1);

    // A composition given up leaves the text alone.
    field->setMarkedText("zai", 3);
    field->insertText("");
    EXPECT_EQ(field->displayedText(), "我你好说");
    EXPECT_EQ(changes, 1);

    // A read-only view takes nothing.
    field->setEditable(false);
    field->insertText("x");
    field->setMarkedText("x", 1);
    field->pressKey(Key::Backspace);
    EXPECT_EQ(field->displayedText(), "我你好说");
}

// One text view has the keyboard at a time; it gives it up when it leaves
// the window, and a tap focuses a view and puts the caret where it landed.
TEST_F(TextViewTest, FocusFollowsTapsAndLeavesWithTheView) {
    auto other = View::make<TextView>({10, 300, 300, 100});
    window->addSubview(other);
    field->setText("abc");
    EXPECT_FALSE(TextView::firstResponder());

    ASSERT_TRUE(driver.tap(Point{10 + 6 + 1, 80 + 8 + 5})); // before the first letter
    EXPECT_EQ(TextView::firstResponder(), field);
    EXPECT_EQ(field->caret(), 0u);
    ASSERT_TRUE(driver.tap(other));
    EXPECT_EQ(TextView::firstResponder(), other);
    EXPECT_FALSE(field->isFirstResponder());

    other->setMarkedText("pin", 3);
    other->removeFromSuperview();
    EXPECT_FALSE(TextView::firstResponder());
    EXPECT_EQ(other->displayedText(), "") << "the composition goes with the focus";

    field->setEditable(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    ASSERT_TRUE(driver.tap(field));
    EXPECT_FALSE(TextView::firstResponder());
}

// A long text scrolls so that the caret stays in sight, and a finger drags
// it up and down, no further than the text goes.
TEST_F(TextViewTest, LongTextScrollsToKeepTheCaretInSight) {
    field->becomeFirstResponder();
    for (int i = 0; i < 20; ++i)
        field->insertText("一行字\n");
    Rect caret = field->caretRect();
    double bottom = field->contentOffset();
    EXPECT_GT(bottom, 0);
    EXPECT_LE(caret.maxY(), field->bounds().height());
    EXPECT_GE(caret.y(), 0);

    Point middle = TouchDriver::centerOf(field);
    ASSERT_TRUE(driver.drag(middle, {middle.x, middle.y + 40}));
    EXPECT_NEAR(field->contentOffset(), bottom - 40, 0.5);
    EXPECT_EQ(field->caret(), field->text().size()) << "a drag is no tap";
    ASSERT_TRUE(driver.drag(middle, {middle.x, middle.y + 1000}));
    EXPECT_EQ(field->contentOffset(), 0);
    ASSERT_TRUE(driver.drag(middle, {middle.x, middle.y - 1000}));
    EXPECT_EQ(field->contentOffset(), bottom);

    field->setCaret(0);
    EXPECT_EQ(field->contentOffset(), 0);
    field->setText("");
    EXPECT_EQ(field->contentOffset(), 0);
}

TEST_F(TextViewTest, LayoutFilesMakeTextViews) {
    NibConnections connections;
    std::shared_ptr<TextView> outlet;
    connections.outlet("textView", &outlet);
    auto result = NibLoader::loadJson(
        {{"class", "View"},
         {"frame", {0, 0, 320, 568}},
         {"children",
          {{{"class", "TextView"},
            {"frame", {10, 74, 300, 200}},
            {"outlet", "textView"},
            {"properties", {{"placeholder", "写点什么"}, {"font", {{"size", 15}}}, {"editable", true}}}}}}},
        connections);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_TRUE(outlet);
    EXPECT_EQ(outlet->placeholder(), "写点什么");
    EXPECT_EQ(outlet->font().size, 15);
}

} // namespace
