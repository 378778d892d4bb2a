/*
 * Checks ScriptParser::parse against tables of script lines: each command form with the action,
 * target, seconds, direction and text it yields, the answer command's service and value, the
 * skipping of comments and blank lines, and the exact message for each bad line. Each test passes
 * text to parse and reads result.ok(), result.commands and result.errors. Each command keeps the
 * source line it came from, counted from 1. The last test relies on parse going on past bad lines
 * and giving one error per line, in order.
 */
#include "shell/ScriptParser.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using A = ScriptCommand::Action;
using K = ScriptTarget::Kind;

// One line's expected parse; the loop below checks kind, name and tag only for tap, press and
// swipe, and direction only for swipe, so elsewhere those fields are unchecked fillers, while
// seconds and text are always compared and must be 0 and "" where unused.
struct GoodLine {
    std::string line;
    A action;
    K kind;
    std::string name;
    int tag;
    double seconds;
    ui::Direction direction;
    std::string text;
};

TEST(ScriptParser, ReadsEachCommandForm) {
    // The rows show that a bare word "action:" or "image:" selects those target kinds but the same
    // text in quotes stays a Text target, that tags may be negative, that spaces and tabs around
    // tokens are dropped, and that quoted text turns \", \\, \n and \t into their characters.
    const GoodLine table[] = {
        {"tap startRecordButton", A::Tap, K::Outlet, "startRecordButton", 0, 0, ui::Direction::Left, ""},
        {"tap \"微信好友\"", A::Tap, K::Text, "微信好友", 0, 0, ui::Direction::Left, ""},
        {"tap #8", A::Tap, K::Tag, "", 8, 0, ui::Direction::Left, ""},
        {"tap #-3", A::Tap, K::Tag, "", -3, 0, ui::Direction::Left, ""},
        {"tap action:FunnyVelnoritAction:", A::Tap, K::Action, "FunnyVelnoritAction:", 0, 0,
         ui::Direction::Left, ""},
        {"tap \"action:x\"", A::Tap, K::Text, "action:x", 0, 0, ui::Direction::Left, ""},
        {"  tap\t\"say \\\"hi\\\" \\\\ now\"  ", A::Tap, K::Text, "say \"hi\" \\ now", 0, 0,
         ui::Direction::Left, ""},
        {"press startRecordButton 3.5", A::Press, K::Outlet, "startRecordButton", 0, 3.5, ui::Direction::Left,
         ""},
        {"press #2 0", A::Press, K::Tag, "", 2, 0, ui::Direction::Left, ""},
        {"swipe TouchButton left", A::Swipe, K::Outlet, "TouchButton", 0, 0, ui::Direction::Left, ""},
        {"swipe \"x\" down", A::Swipe, K::Text, "x", 0, 0, ui::Direction::Down, ""},
        {"swipe #4 up", A::Swipe, K::Tag, "", 4, 0, ui::Direction::Up, ""},
        {"swipe a right", A::Swipe, K::Outlet, "a", 0, 0, ui::Direction::Right, ""},
        {"wait 0.25", A::Wait, K::Outlet, "", 0, 0.25, ui::Direction::Left, ""},
        {"wait 60", A::Wait, K::Outlet, "", 0, 60, ui::Direction::Left, ""},
        {"screenshot preset-1.png", A::Screenshot, K::Outlet, "", 0, 0, ui::Direction::Left, "preset-1.png"},
        {"screenshot \"with space.png\"", A::Screenshot, K::Outlet, "", 0, 0, ui::Direction::Left,
         "with space.png"},
        {"expect-toast \"Over60s\"", A::ExpectToast, K::Outlet, "", 0, 0, ui::Direction::Left, "Over60s"},
        {"expect-toast 请先录音...", A::ExpectToast, K::Outlet, "", 0, 0, ui::Direction::Left, "请先录音..."},
        {"background", A::Background, K::Outlet, "", 0, 0, ui::Direction::Left, ""},
        {"foreground", A::Foreground, K::Outlet, "", 0, 0, ui::Direction::Left, ""},
        {"tap image:WX_friend_btn1", A::Tap, K::Image, "WX_friend_btn1", 0, 0, ui::Direction::Left, ""},
        {"install starrun", A::Install, K::Outlet, "", 0, 0, ui::Direction::Left, "starrun"},
        {"type \"声音太小 please\"", A::Type, K::Outlet, "", 0, 0, ui::Direction::Left, "声音太小 please"},
        {"type \"第一行\\n第二行\\t\\\"引号\\\" \\\\\"", A::Type, K::Outlet, "", 0, 0, ui::Direction::Left,
         "第一行\n第二行\t\"引号\" \\"},
        {"expect-toast \"a\\nb\"", A::ExpectToast, K::Outlet, "", 0, 0, ui::Direction::Left, "a\nb"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.line);
        auto result = ScriptParser::parse(row.line);
        ASSERT_TRUE(result.ok()) << result.errors.front();
        ASSERT_EQ(result.commands.size(), 1u);
        const auto& c = result.commands[0];
        EXPECT_EQ(c.action, row.action);
        EXPECT_EQ(c.line, 1);
        // Only these three actions take a target, so only for them is it compared.
        if (row.action == A::Tap || row.action == A::Press || row.action == A::Swipe) {
            EXPECT_EQ(c.target.kind, row.kind);
            EXPECT_EQ(c.target.name, row.name);
            EXPECT_EQ(c.target.tag, row.tag);
        }
        // Compared for every action, so a row for wait or press must give the exact seconds and
        // every other row must give 0.
        EXPECT_DOUBLE_EQ(c.seconds, row.seconds);
        if (row.action == A::Swipe) {
            EXPECT_EQ(c.direction, row.direction);
        }
        EXPECT_EQ(c.text, row.text);
    }
}

TEST(ScriptParser, ReadsWhatAStandInAnswersNext) {
    // Each row holds a line, the service that parse stores in text, and the answer it stores in
    // value, kept as a string. The wechat and share bounds are the 32-bit int limits; one past
    // them fails in the error table. An empty quoted answer is accepted here for qq, while the
    // error table rejects it for wechat, share and update.
    const std::tuple<std::string, std::string, std::string> table[] = {
        {"answer wechat -2", "wechat", "-2"},
        {"answer qq \"-4\"", "qq", "-4"},
        {"answer qq \"\"", "qq", ""},
        {"answer share 500", "share", "500"},
        {"answer wechat -2147483648", "wechat", "-2147483648"},
        {"answer share 2147483647", "share", "2147483647"},
        {"answer update NO", "update", "NO"},
        {"answer update https://apps.example/new", "update", "https://apps.example/new"},
    };
    for (const auto& [line, service, value] : table) {
        auto result = ScriptParser::parse(line);
        ASSERT_TRUE(result.ok()) << line << ": " << result.errors.front();
        EXPECT_EQ(result.commands.at(0).action, A::Answer);
        EXPECT_EQ(result.commands.at(0).text, service) << line;
        EXPECT_EQ(result.commands.at(0).value, value) << line;
    }
}

TEST(ScriptParser, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    auto result = ScriptParser::parse("# record\n\n   # indented comment\r\ntap a\r\n\t\nwait 1\n");
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.commands.size(), 2u);
    EXPECT_EQ(result.commands[0].line, 4);
    EXPECT_EQ(result.commands[0].target.name, "a");
    EXPECT_EQ(result.commands[1].line, 6);
}

TEST(ScriptParser, ReportsEveryBadLineWithItsNumber) {
    // Quoting the command word ("tap") or the seconds ("3") makes the line fail, because only bare
    // words are read there. A tag or answer outside the int range gives a "bad" message rather
    // than a wrapped number.
    const std::pair<std::string, std::string> table[] = {
        {"jump a", "unknown command 'jump'"},
        {"\"tap\" a", "unknown command 'tap'"},
        {"tap", "expected: tap TARGET"},
        {"tap a b", "expected: tap TARGET"},
        {"press a", "expected: press TARGET SECONDS"},
        {"press a -1", "bad seconds '-1'"},
        {"press a 2s", "bad seconds '2s'"},
        {"wait nan", "bad seconds 'nan'"},
        {"wait inf", "bad seconds 'inf'"},
        {"wait \"3\"", "bad seconds '3'"},
        {"swipe a sideways", "bad direction 'sideways' (left, right, up or down)"},
        {"tap #", "bad tag '#'"},
        {"tap #1x", "bad tag '#1x'"},
        {"tap #99999999999", "bad tag '#99999999999'"},
        {"tap \"\"", "empty text target"},
        {"tap \"open", "unterminated quote"},
        {"tap \"a\"b", "text after closing quote"},
        {"tap a\"b\"", "quote inside a word"},
        {"screenshot shot.jpg", "screenshot name must be a plain NAME.png, not 'shot.jpg'"},
        {"screenshot ../up.png", "screenshot name must be a plain NAME.png, not '../up.png'"},
        {"screenshot dir/a.png", "screenshot name must be a plain NAME.png, not 'dir/a.png'"},
        {"screenshot .png", "screenshot name must be a plain NAME.png, not '.png'"},
        {"expect-toast \"\"", "empty toast text"},
        {"tap action:", "empty action in 'action:'"},
        {"tap image:", "empty image in 'image:'"},
        {"background now", "expected: background"},
        {"install", "expected: install SCHEME"},
        {"install 9lives", "bad URL scheme '9lives'"},
        {"install star/run", "bad URL scheme 'star/run'"},
        {"install \"starrun\"", "bad URL scheme 'starrun'"},
        {"answer wechat", "expected: answer wechat|qq|share|update VALUE"},
        {"answer weibo 0", "no stand-in 'weibo' answers (wechat, qq, share or update)"},
        {"answer \"qq\" 0", "no stand-in 'qq' answers (wechat, qq, share or update)"},
        {"answer wechat cancel", "bad wechat answer 'cancel' (a whole number)"},
        {"answer share 99999999999", "bad share answer '99999999999' (a whole number)"},
        {"answer wechat \"\"", "bad wechat answer '' (a whole number)"},
        {"answer share \"\"", "bad share answer '' (a whole number)"},
        {"answer wechat \" \"", "bad wechat answer ' ' (a whole number)"},
        {"answer wechat 2147483648", "bad wechat answer '2147483648' (a whole number)"},
        {"answer share -2147483649", "bad share answer '-2147483649' (a whole number)"},
        {"answer update \"\"", "bad update answer '' (NO or an http(s) address)"},
        {"answer update yes", "bad update answer 'yes' (NO or an http(s) address)"},
        {"answer update file:///etc/passwd",
         "bad update answer 'file:///etc/passwd' (NO or an http(s) address)"},
        {"type", "expected: type \"text\""},
        {"type hello", "expected a \"quoted text\" to type"},
        {"type \"\"", "expected a \"quoted text\" to type"},
        {"type \"a\" \"b\"", "expected: type \"text\""},
        {"type \"a\\qb\"", "bad escape '\\q' (\\n, \\t, \\\\ or \\\")"},
        {"tap \"C:\\dir\"", "bad escape '\\d' (\\n, \\t, \\\\ or \\\")"},
    };
    std::string script = "tap ok\n";
    for (const auto& [line, _] : table)
        script += line + "\n";
    auto result = ScriptParser::parse(script);
    // Exactly one command comes back, so no bad line yields even a partial command.
    ASSERT_EQ(result.commands.size(), 1u);
    // Exactly one error per bad row; the loop then checks them pairwise, which also requires the
    // errors to come in line order.
    ASSERT_EQ(result.errors.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ(result.errors[i], "line " + std::to_string(i + 2) + ": " + table[i].second)
            << table[i].first;
}

} // namespace
