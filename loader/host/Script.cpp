/*
 * Turns script text into Action values for the host. ParseScript cuts the text into lines, skips
 * blanks and comments, and hands the rest to ParseAction, which looks the first word up in one
 * table and checks the argument the table asks for. Parsing stops at the first bad line with a
 * reason in error, and nothing is run here.
 */
#include "loader/host/Script.h"

#include <charconv>

#include "platform/ui/UiDriver.h"

namespace loader::host {

namespace {

using Kind = Action::Kind;

// The argument kind decides which field of Action is filled: text, number or neither.
struct Verb {
  std::u16string_view name;
  Kind kind;
  enum { kNone, kText, kNumber } argument;
};

// Whole words are compared, case included, so "open" does not catch "openro" and the order of rows
// is free. A new action needs a row here and a case in AddInHost::Run.
constexpr Verb kVerbs[] = {
    {u"open", Kind::kOpen, Verb::kText},
    {u"slide", Kind::kSlide, Verb::kNumber},
    {u"shape", Kind::kShape, Verb::kText},
    {u"save", Kind::kSave, Verb::kNone},
    {u"saveas", Kind::kSaveAs, Verb::kText},
    {u"wait", Kind::kWait, Verb::kNumber},
    {u"close", Kind::kClose, Verb::kNone},
    {u"quit", Kind::kQuit, Verb::kNone},
    {u"click", Kind::kClick, Verb::kText},
    {u"menu", Kind::kMenu, Verb::kNone},
    {u"openro", Kind::kOpenReadOnly, Verb::kText},
    {u"new", Kind::kNew, Verb::kNone},
    {u"change", Kind::kChange, Verb::kNone},
    {u"call", Kind::kCall, Verb::kText},
    {u"dblclick", Kind::kDoubleClick, Verb::kText},
};

// Slides and waits fit in 31 bits; a day of waiting is plenty.
constexpr int64_t kMaxNumber = 0x7FFFFFFF;

// Returns a view into the same characters. Dropping "\r" lets scripts with CRLF line ends parse.
std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::u16string_view text, int64_t& value) {
  std::string narrow = platform::ui::ToUtf8(text);
  const char* end = narrow.data() + narrow.size();
  auto [p, ec] = std::from_chars(narrow.data(), end, value);
  // The whole text must be used up, so "12x" fails. "2147483648" fits the 64-bit value and is
  // refused by the upper limit.
  return ec == std::errc() && p == end && value >= 0 && value <= kMaxNumber;
}

}  // namespace

bool ParseAction(std::u16string_view line, Action& action, std::string& error) {
  line = Trim(line);
  size_t space = line.find_first_of(u" \t");
  std::u16string_view verb = line.substr(0, space);
  // Only the ends are trimmed, so "open my deck.ppt" keeps the blank inside the path and needs no
  // quotes.
  std::u16string_view rest = space == std::u16string_view::npos ? u"" : Trim(line.substr(space));
  for (const Verb& v : kVerbs) {
    if (v.name != verb) continue;
    // Clears what an earlier use left behind. An unknown verb leaves the caller's action
    // untouched.
    action = Action{};
    action.kind = v.kind;
    std::string name = platform::ui::ToUtf8(v.name);
    // The comma operator sets error first and then returns false.
    if (v.argument == Verb::kNone && !rest.empty()) return error = name + " takes nothing after it", false;
    if (v.argument != Verb::kNone && rest.empty()) return error = name + " needs an argument", false;
    if (v.argument == Verb::kText) action.text = rest;
    if (v.argument == Verb::kNumber && !ParseNumber(rest, action.number))
      return error = name + ": not a number from 0 to 2147483647: " + platform::ui::ToUtf8(rest), false;
    return true;
  }
  error = "unknown action: " + platform::ui::ToUtf8(verb);
  return false;
}

bool ParseScript(std::u16string_view text, std::vector<Action>& actions, std::string& error) {
  actions.clear();
  int number = 0;
  // The second test lets empty text through once, as one blank line. Text ending in a newline adds
  // no extra line.
  while (!text.empty() || number == 0) {
    size_t end = text.find(u'\n');
    std::u16string_view line = Trim(text.substr(0, end));
    text = end == std::u16string_view::npos ? u"" : text.substr(end + 1);
    // Counted before the skip, so blank and comment lines keep the numbers in step with the
    // script.
    ++number;
    if (line.empty() || line.front() == u'#') continue;
    Action a;
    if (!ParseAction(line, a, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
    a.line = number;
    actions.push_back(std::move(a));
  }
  return true;
}

}  // namespace loader::host
