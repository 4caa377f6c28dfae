/*
 * Turns script source into AVM1 stack actions in three passes: characters become a token list, a
 * recursive-descent parser turns that into a tree, and a generator walks the tree and calls the
 * Assembler in output order. Lexing and parsing finish before the first action is emitted, so a
 * syntax error throws CompileError with the assembler untouched, while an error found during
 * generation can leave part of the program in it. The generator rests on one stack rule: an
 * expression leaves exactly one value when its caller wants it and none otherwise, and a statement
 * leaves the stack as it found it.
 */
#include "interact/tools/Avm1Compiler.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace avm1 {

namespace {

// ------------------------------------------------------------------ tokens

struct Token {
  // The default kind is the end marker, so the lexer can hand back an untouched token when the
  // source runs out.
  enum class Kind { kName, kNumber, kString, kPunct, kEnd } kind = Kind::kEnd;
  // The spelling for names and punctuation, the decoded contents for strings, and empty for
  // numbers.
  std::string text;
  double number = 0;
  int line = 0;
};

// The lexer does not treat these specially and emits them as kName. The parser consults the set
// where a plain name is required, which leaves the words usable as member names and object keys.
const std::set<std::string> kKeywords = {
    "var",      "function", "if",   "else",  "while", "do",        "for",  "in",     "return", "break",
    "continue", "new",      "true", "false", "null",  "undefined", "this", "typeof", "delete", "instanceof"};

// Longest first.
const char* const kPunct[] = {">>>", "===", "!==", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
                              "++",  "--",  "+=",  "-=", "*=", "/=", "%=", "(",  ")",  "{",  "}",
                              "[",   "]",   ";",   ",",  ".",  "?",  ":",  "=",  "+",  "-",  "*",
                              "/",   "%",   "<",   ">",  "!",  "~",  "&",  "|",  "^"};

// Writes one to three bytes, enough because the longest escape gives four hex digits. For example
// 0xE9 is below 0x800 and becomes C3 A9, while 0x20AC takes three bytes, E2 82 AC.
void AppendUtf8(std::string& out, unsigned c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Holds references to the source and the file name, so both must outlive it. Position and line run
// forward once and are not reset, so one object serves for one call of All.
class Lexer {
public:
  Lexer(const std::string& src, const std::string& file) : s_(src), file_(file) {}

  // The list ends with exactly one kEnd token, so it is not empty even for an empty source. The
  // parser's lookahead depends on that.
  std::vector<Token> All() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      out.push_back(t);
      if (t.kind == Token::Kind::kEnd) return out;
    }
  }

private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw CompileError(file_ + ":" + std::to_string(line_) + ": " + why);
  }

  void SkipSpace() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        ++line_, ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
        const size_t end = s_.find("*/", i_ + 2);
        if (end == std::string::npos) Fail("a comment is not closed");
        // Newlines are counted after the closing mark is found. The error above therefore names
        // the line where the comment opens, and later tokens still get correct line numbers.
        for (size_t k = i_; k < end; ++k)
          if (s_[k] == '\n') ++line_;
        i_ = end + 2;
      } else {
        return;
      }
    }
  }

  Token Next() {
    SkipSpace();
    Token t;
    // Taken after the blanks and comments are skipped, so the token carries the line on which it
    // starts.
    t.line = line_;
    if (i_ >= s_.size()) return t;
    const char c = s_[i_];
    // The cast matters because the ctype functions are undefined for negative values, which a
    // plain char above 0x7F can be.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      size_t j = i_;
      while (j < s_.size() &&
             (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_' || s_[j] == '$'))
        ++j;
      t.kind = Token::Kind::kName;
      t.text = s_.substr(i_, j - i_);
      i_ = j;
      return t;
    }
    // This test must come before the punctuation table, where "." would match first. With it ".5"
    // is one number, while the dot in "a.b" has no digit after it and stays punctuation.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      const char* begin = s_.c_str() + i_;
      // The conversion functions report where they stopped, and that distance is how far the lexer
      // advances. A sign is not part of the number here, so "-5" arrives as "-" and 5. A leading
      // zero without x stays decimal: 010 is ten.
      char* end = nullptr;
      if (c == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X'))
        t.number = double(std::strtoul(begin, &end, 16));
      else
        t.number = std::strtod(begin, &end);
      t.kind = Token::Kind::kNumber;
      i_ += size_t(end - begin);
      return t;
    }
    if (c == '"' || c == '\'') return String(c, t);
    // The first match wins, so table order decides: "a+++b" gives "++" and then "+".
    for (const char* p : kPunct) {
      const size_t n = std::char_traits<char>::length(p);
      if (s_.compare(i_, n, p) == 0) {
        t.kind = Token::Kind::kPunct;
        t.text = p;
        i_ += n;
        return t;
      }
    }
    Fail(std::string("unexpected character '") + c + "'");
  }

  // Enters with i_ on the opening quote and leaves it just past the closing one. The token passed
  // in already has its line. The other kind of quote may appear inside unescaped.
  Token String(char quote, Token& t) {
    ++i_;
    t.kind = Token::Kind::kString;
    while (i_ < s_.size() && s_[i_] != quote) {
      char c = s_[i_++];
      if (c == '\n') Fail("a string runs past the end of its line");
      if (c != '\\') {
        t.text += c;
        continue;
      }
      // A backslash as the very last character leaves the loop here and ends in the
      // unclosed-string error below.
      if (i_ >= s_.size()) break;
      c = s_[i_++];
      switch (c) {
        case 'n':
          t.text += '\n';
          break;
        case 'r':
          t.text += '\r';
          break;
        case 't':
          t.text += '\t';
          break;
        case 'u':
        case 'x': {
          // The digit count is fixed, so "\x41B" is "A" followed by a plain "B".
          const size_t digits = c == 'u' ? 4 : 2;
          if (i_ + digits > s_.size()) Fail("a \\" + std::string(1, c) + " escape is cut short");
          const unsigned v = unsigned(std::strtoul(s_.substr(i_, digits).c_str(), nullptr, 16));
          // SWF strings end at a zero byte, so an embedded one would cut the string short in the
          // output.
          if (v == 0) Fail("a string may not hold a zero character");
          AppendUtf8(t.text, v);
          i_ += digits;
          break;
        }
        // A quote or a backslash stands for itself, and so does a letter with no meaning of its
        // own: "\q" gives "q".
        default:
          t.text += c;
      }
    }
    // Reached both when the source ends inside the string and when it ends right after a
    // backslash.
    if (i_ >= s_.size()) Fail("a string is not closed");
    ++i_;
    return t;
  }

  const std::string& s_;
  const std::string& file_;
  size_t i_ = 0;
  int line_ = 1;
};

// --------------------------------------------------------------------- AST

struct Node;
using NodePtr = std::unique_ptr<Node>;

// One struct serves expressions and statements alike. What each position in kids means depends on
// the kind, and the parser and generator must agree on it.
struct Node {
  enum class Kind {
    // expressions
    kNumber,
    kString,
    kBool,
    kNull,
    kUndefined,
    kName,
    kThis,
    // The object is kids[0] and the fixed member name is in text, unlike kIndex, whose kids are
    // the object and a computed key.
    kMember,
    kIndex,
    // The callee comes first and the arguments follow from kids[1]; kNew uses the same layout.
    kCall,
    kNew,
    kUnary,
    kBinary,
    kLogical,
    // Test, value if true, value if false.
    kCond,
    kAssign,
    kUpdate,
    kArray,
    kObject,
    kFunction,
    // statements
    kExprStmt,
    kVar,
    // Condition, then-branch, and a third kid that exists only when there is an else.
    kIf,
    kWhile,
    // Body first and condition second, the reverse of kWhile.
    kDoWhile,
    // Four kids in fixed places: start, test, step, body. A part left out of the header is a null
    // pointer.
    kFor,
    // The object to enumerate and the body; the loop variable is in text.
    kForIn,
    kReturn,
    kBreak,
    kContinue,
    kBlock,
    kEmpty
  } kind;
  int line = 0;
  std::string text;                // name, operator, string value, member name
  // kBool keeps its value here too, as 1 or 0.
  double number = 0;               // number value; kUpdate: 1 prefix, 0 postfix
  bool flag = false;               // kForIn: declared with var; kFunction: a declaration
  // Entries can be null for a missing part of a for header or a var without an initial value.
  std::vector<NodePtr> kids;       // operands, arguments, statements
  // For kObject and kVar, entry i belongs to kids[i]. For kFunction the two lists are unrelated,
  // as kids holds the body.
  std::vector<std::string> names;  // kFunction parameters, kObject keys, kVar names
};

NodePtr Make(Node::Kind k, int line) {
  auto n = std::make_unique<Node>();
  n->kind = k;
  n->line = line;
  return n;
}

// ------------------------------------------------------------------ parser

class Parser {
public:
  // The list must end with the kEnd token, since reading past the last entry yields that entry
  // again.
  Parser(std::vector<Token> tokens, const std::string& file) : t_(std::move(tokens)), file_(file) {}

  // Ends for every input, because Statement either consumes at least one token or throws.
  std::vector<NodePtr> Program() {
    std::vector<NodePtr> out;
    while (!AtEnd()) out.push_back(Statement());
    return out;
  }

private:
  using K = Node::Kind;

  // The index is clamped to the last token, so looking ahead near the end of the script gives kEnd
  // and does not run off the vector.
  const Token& Peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
  bool AtEnd() const { return Peek().kind == Token::Kind::kEnd; }
  // The kind is checked as well as the text, so a string holding "(" is not mistaken for the
  // parenthesis. IsWord does the same for a string such as "if".
  bool Is(const char* punct) const { return Peek().kind == Token::Kind::kPunct && Peek().text == punct; }
  bool IsWord(const char* w) const { return Peek().kind == Token::Kind::kName && Peek().text == w; }
  bool Accept(const char* punct) {
    if (!Is(punct)) return false;
    ++p_;
    return true;
  }
  bool AcceptWord(const char* w) {
    if (!IsWord(w)) return false;
    ++p_;
    return true;
  }
  // Reports the line of the token not yet consumed. A missing ";" is thus reported where the next
  // token stands, which may be a later line.
  [[noreturn]] void Fail(const std::string& why) const {
    throw CompileError(file_ + ":" + std::to_string(Peek().line) + ": " + why);
  }
  std::string Describe() const {
    const Token& t = Peek();
    if (t.kind == Token::Kind::kEnd) return "the end of the script";
    if (t.kind == Token::Kind::kString) return "a string";
    if (t.kind == Token::Kind::kNumber) return "a number";
    return "'" + t.text + "'";
  }
  void Expect(const char* punct) {
    if (!Accept(punct)) Fail(std::string("expected '") + punct + "', found " + Describe());
  }
  // Used where a name is introduced or read as a variable, so a stray keyword such as "else" in an
  // expression also ends in this error.
  std::string Name() {
    if (Peek().kind != Token::Kind::kName || kKeywords.count(Peek().text))
      Fail("expected a name, found " + Describe());
    return t_[p_++].text;
  }
  // After "." any word will do, keywords too.
  std::string MemberName() {
    if (Peek().kind != Token::Kind::kName) Fail("expected a member name, found " + Describe());
    return t_[p_++].text;
  }

  // The first token picks the form, and what matches none of them is an expression statement. The
  // semicolon is required; a line end does not replace it.
  NodePtr Statement() {
    const int line = Peek().line;
    if (Accept(";")) return Make(K::kEmpty, line);
    if (Is("{")) return Block();
    // A name must follow, so "function (" at the start of a statement falls through to the
    // expression case and is parsed as a nameless function.
    if (IsWord("function") && Peek(1).kind == Token::Kind::kName) {
      ++p_;
      NodePtr f = FunctionRest(line, Name());
      f->flag = true;
      return f;
    }
    if (AcceptWord("var")) {
      NodePtr v = VarRest(line);
      Expect(";");
      return v;
    }
    if (AcceptWord("if")) {
      NodePtr n = Make(K::kIf, line);
      Expect("(");
      n->kids.push_back(Expression());
      Expect(")");
      n->kids.push_back(Statement());
      // An else goes to the nearest open if, because the inner Statement call gets to see it
      // first: in "if (a) if (b) x(); else y();" it belongs to b.
      if (AcceptWord("else")) n->kids.push_back(Statement());
      return n;
    }
    if (AcceptWord("while")) {
      NodePtr n = Make(K::kWhile, line);
      Expect("(");
      n->kids.push_back(Expression());
      Expect(")");
      n->kids.push_back(Statement());
      return n;
    }
    if (AcceptWord("do")) {
      NodePtr n = Make(K::kDoWhile, line);
      n->kids.push_back(Statement());
      if (!AcceptWord("while")) Fail("expected 'while' after the body of 'do'");
      Expect("(");
      n->kids.push_back(Expression());
      Expect(")");
      Expect(";");
      return n;
    }
    if (AcceptWord("for")) return For(line);
    if (AcceptWord("return")) {
      NodePtr n = Make(K::kReturn, line);
      // Stopping at "}" too makes "return }" report the missing semicolon instead of a missing
      // expression.
      if (!Is(";") && !Is("}")) n->kids.push_back(Expression());
      Expect(";");
      return n;
    }
    if (AcceptWord("break")) {
      Expect(";");
      return Make(K::kBreak, line);
    }
    if (AcceptWord("continue")) {
      Expect(";");
      return Make(K::kContinue, line);
    }
    NodePtr n = Make(K::kExprStmt, line);
    n->kids.push_back(Expression());
    Expect(";");
    return n;
  }

  NodePtr Block() {
    NodePtr n = Make(K::kBlock, Peek().line);
    Expect("{");
    while (!Is("}")) {
      if (AtEnd()) Fail("a block is not closed");
      n->kids.push_back(Statement());
    }
    Expect("}");
    return n;
  }

  // After "var": names with optional initial values.
  NodePtr VarRest(int line) {
    NodePtr n = Make(K::kVar, line);
    do {
      n->names.push_back(Name());
      // A null is stored for a name without a value to keep the two lists in step: "var a, b = 2"
      // gives names a, b and kids null, 2.
      n->kids.push_back(Accept("=") ? Assignment() : nullptr);
    } while (Accept(","));
    return n;
  }

  NodePtr For(int line) {
    Expect("(");
    // for (var k in o) / for (k in o)
    const size_t mark = p_;
    const bool declared = AcceptWord("var");
    // Two tokens of lookahead settle which kind of loop this is. Since "in" is not a binary
    // operator in this grammar, a name followed by it cannot begin an ordinary header.
    if (Peek().kind == Token::Kind::kName && !kKeywords.count(Peek().text) &&
        Peek(1).kind == Token::Kind::kName && Peek(1).text == "in") {
      NodePtr n = Make(K::kForIn, line);
      n->flag = declared;
      n->text = Name();
      ++p_;  // in
      n->kids.push_back(Expression());
      Expect(")");
      n->kids.push_back(Statement());
      return n;
    }
    // Goes back to before a possible "var", because the test above may have consumed it and the
    // ordinary form must see it again.
    p_ = mark;
    NodePtr n = Make(K::kFor, line);
    if (Accept(";")) {
      n->kids.push_back(nullptr);
    } else if (AcceptWord("var")) {
      n->kids.push_back(VarRest(line));
      Expect(";");
    } else {
      // Wrapped as a statement so that the generator drops the value; the step below gets the same
      // treatment. The test stays a bare expression because its value is needed for the jump.
      NodePtr e = Make(K::kExprStmt, line);
      e->kids.push_back(Expression());
      n->kids.push_back(std::move(e));
      Expect(";");
    }
    n->kids.push_back(Is(";") ? nullptr : Expression());
    Expect(";");
    if (Is(")")) {
      n->kids.push_back(nullptr);
    } else {
      NodePtr e = Make(K::kExprStmt, line);
      e->kids.push_back(Expression());
      n->kids.push_back(std::move(e));
    }
    Expect(")");
    n->kids.push_back(Statement());
    return n;
  }

  // After "function" and its name (empty for an expression).
  NodePtr FunctionRest(int line, std::string name) {
    NodePtr f = Make(K::kFunction, line);
    f->text = std::move(name);
    Expect("(");
    if (!Is(")")) {
      do f->names.push_back(Name());
      while (Accept(","));
    }
    Expect(")");
    NodePtr body = Block();
    // The block node is dropped and its statements go straight into the function, so the generator
    // runs Body on them and applies its declarations-first order there.
    f->kids = std::move(body->kids);
    return f;
  }

  // There is no comma operator, so a comma can separate arguments, elements and variables without
  // ambiguity.
  NodePtr Expression() { return Assignment(); }

  // Groups to the right by calling itself for the value: "a = b = 3" becomes a = (b = 3). The
  // target is parsed as an ordinary expression and checked once an operator follows it.
  NodePtr Assignment() {
    NodePtr left = Conditional();
    for (const char* op : {"=", "+=", "-=", "*=", "/=", "%="}) {
      if (Is(op)) {
        const int line = Peek().line;
        ++p_;
        // Parentheses leave no node behind, so "(a) = 1" passes this test as well.
        if (left->kind != K::kName && left->kind != K::kMember && left->kind != K::kIndex)
          Fail("the left side of '" + std::string(op) + "' cannot be assigned to");
        NodePtr n = Make(K::kAssign, line);
        n->text = op;
        n->kids.push_back(std::move(left));
        n->kids.push_back(Assignment());
        return n;
      }
    }
    return left;
  }

  // Both arms are full assignments, so chains nest to the right: "a ? 1 : b ? 2 : 3" puts the
  // second test in the last arm.
  NodePtr Conditional() {
    NodePtr c = Binary(0);
    if (!Is("?")) return c;
    const int line = Peek().line;
    ++p_;
    NodePtr n = Make(K::kCond, line);
    n->kids.push_back(std::move(c));
    n->kids.push_back(Assignment());
    Expect(":");
    n->kids.push_back(Assignment());
    return n;
  }

  // Binary operators by level, lowest first.
  NodePtr Binary(int level) {
    // Each level reads its operands one level higher, and the level past the last row is Unary. In
    // "1 + 2 * 3" the right side of "+" is read at the "*" level and takes 2 * 3 whole.
    static const std::vector<std::vector<std::string>> kLevels = {{"||"},
                                                                  {"&&"},
                                                                  {"|"},
                                                                  {"^"},
                                                                  {"&"},
                                                                  {"==", "!=", "===", "!=="},
                                                                  {"<", ">", "<=", ">=", "instanceof"},
                                                                  {"<<", ">>", ">>>"},
                                                                  {"+", "-"},
                                                                  {"*", "/", "%"}};
    if (level == int(kLevels.size())) return Unary();
    NodePtr left = Binary(level + 1);
    for (;;) {
      const Token& t = Peek();
      bool matched = false;
      for (const std::string& op : kLevels[size_t(level)]) {
        const bool word = op == "instanceof";
        if ((word ? t.kind == Token::Kind::kName : t.kind == Token::Kind::kPunct) && t.text == op) {
          const int line = t.line;
          ++p_;
          // These two get their own kind because their right operand may have to be skipped at run
          // time, which a plain operator on two pushed values cannot do.
          NodePtr n = Make(op == "||" || op == "&&" ? K::kLogical : K::kBinary, line);
          n->text = op;
          n->kids.push_back(std::move(left));
          n->kids.push_back(Binary(level + 1));
          // The result becomes the left operand of the next round, so equal levels group to the
          // left: "8 - 4 - 2" is (8 - 4) - 2.
          left = std::move(n);
          matched = true;
          break;
        }
      }
      if (!matched) return left;
    }
  }

  // Prefix operators call back into this method, so they stack up: "!-x" negates first and then
  // inverts. "--x" is a decrement, not two minus signs, because the lexer makes it one token.
  NodePtr Unary() {
    const int line = Peek().line;
    for (const char* op : {"!", "-", "+", "~"}) {
      if (Accept(op)) {
        NodePtr n = Make(K::kUnary, line);
        n->text = op;
        n->kids.push_back(Unary());
        return n;
      }
    }
    for (const char* w : {"typeof", "delete"}) {
      if (AcceptWord(w)) {
        NodePtr n = Make(K::kUnary, line);
        n->text = w;
        n->kids.push_back(Unary());
        if (n->text == "delete" && n->kids[0]->kind != K::kName && n->kids[0]->kind != K::kMember &&
            n->kids[0]->kind != K::kIndex)
          Fail("delete needs a name or a member");
        return n;
      }
    }
    for (const char* op : {"++", "--"}) {
      if (Accept(op)) {
        NodePtr n = Make(K::kUpdate, line);
        n->text = op;
        // Marks the prefix form; the postfix branch below leaves the default 0.
        n->number = 1;
        n->kids.push_back(Unary());
        CheckUpdateTarget(*n);
        return n;
      }
    }
    NodePtr e = Postfix();
    for (const char* op : {"++", "--"}) {
      if (Is(op)) {
        NodePtr n = Make(K::kUpdate, Peek().line);
        ++p_;
        n->text = op;
        n->kids.push_back(std::move(e));
        CheckUpdateTarget(*n);
        return n;
      }
    }
    return e;
  }

  void CheckUpdateTarget(const Node& n) const {
    const K k = n.kids[0]->kind;
    if (k != K::kName && k != K::kMember && k != K::kIndex) Fail("'" + n.text + "' needs a name or a member");
  }

  std::vector<NodePtr> Arguments() {
    std::vector<NodePtr> args;
    Expect("(");
    if (!Is(")")) {
      do args.push_back(Assignment());
      while (Accept(","));
    }
    Expect(")");
    return args;
  }

  NodePtr Postfix() {
    NodePtr e;
    const int line = Peek().line;
    if (AcceptWord("new")) {
      // The callee takes member steps but no calls, so in "new a.b(1)" the parentheses belong to
      // new. They may also be absent, which gives no arguments. The loop further down handles what
      // follows, as in "new A().run()".
      NodePtr callee = Primary();
      while (Is(".") || Is("[")) callee = MemberStep(std::move(callee));
      e = Make(K::kNew, line);
      e->kids.push_back(std::move(callee));
      if (Is("(")) {
        for (NodePtr& a : Arguments()) e->kids.push_back(std::move(a));
      }
    } else {
      e = Primary();
    }
    for (;;) {
      if (Is(".") || Is("[")) {
        e = MemberStep(std::move(e));
      } else if (Is("(")) {
        NodePtr call = Make(K::kCall, Peek().line);
        // The tree so far becomes the callee, which is how "f(1)(2)" ends up calling the result of
        // the first call.
        call->kids.push_back(std::move(e));
        for (NodePtr& a : Arguments()) call->kids.push_back(std::move(a));
        e = std::move(call);
      } else {
        return e;
      }
    }
  }

  // Takes ownership of the object and puts it in kids[0] of the new node. The current token must
  // be "." or "[".
  NodePtr MemberStep(NodePtr object) {
    const int line = Peek().line;
    if (Accept(".")) {
      NodePtr m = Make(K::kMember, line);
      m->text = MemberName();
      m->kids.push_back(std::move(object));
      return m;
    }
    Expect("[");
    NodePtr m = Make(K::kIndex, line);
    m->kids.push_back(std::move(object));
    m->kids.push_back(Expression());
    Expect("]");
    return m;
  }

  NodePtr Primary() {
    const Token& t = Peek();
    const int line = t.line;
    if (t.kind == Token::Kind::kNumber) {
      NodePtr n = Make(K::kNumber, line);
      n->number = t.number;
      ++p_;
      return n;
    }
    if (t.kind == Token::Kind::kString) {
      NodePtr n = Make(K::kString, line);
      n->text = t.text;
      ++p_;
      return n;
    }
    if (Accept("(")) {
      NodePtr e = Expression();
      Expect(")");
      // Grouping is carried by the shape of the tree, so no node records the parentheses.
      return e;
    }
    if (Accept("[")) {
      NodePtr n = Make(K::kArray, line);
      if (!Is("]")) {
        do n->kids.push_back(Assignment());
        while (Accept(","));
      }
      Expect("]");
      return n;
    }
    if (Accept("{")) {
      NodePtr n = Make(K::kObject, line);
      if (!Is("}")) {
        do {
          const Token& k = Peek();
          if (k.kind == Token::Kind::kName || k.kind == Token::Kind::kString)
            n->names.push_back(k.text);
          else if (k.kind == Token::Kind::kNumber)
            n->names.push_back(std::to_string(long(k.number)));
          else
            Fail("expected a key, found " + Describe());
          ++p_;
          Expect(":");
          n->kids.push_back(Assignment());
        } while (Accept(","));
      }
      Expect("}");
      return n;
    }
    if (t.kind == Token::Kind::kName) {
      // The empty name marks a function expression. A name after the word fails inside
      // FunctionRest, which expects "(" at once.
      if (AcceptWord("function")) return FunctionRest(line, "");
      if (AcceptWord("true") || AcceptWord("false")) {
        NodePtr n = Make(K::kBool, line);
        // Accepting the word has already moved the position, so the token to look at is the one
        // before it.
        n->number = t_[p_ - 1].text == "true";
        return n;
      }
      if (AcceptWord("null")) return Make(K::kNull, line);
      if (AcceptWord("undefined")) return Make(K::kUndefined, line);
      if (AcceptWord("this")) return Make(K::kThis, line);
      NodePtr n = Make(K::kName, line);
      n->text = Name();
      return n;
    }
    Fail("expected an expression, found " + Describe());
  }

  std::vector<Token> t_;
  const std::string& file_;
  size_t p_ = 0;
};

// ---------------------------------------------------------------- codegen

class Generator {
public:
  Generator(Assembler& a, const std::string& file) : a_(a), file_(file) {}

  // Also runs for nested blocks, so a declaration is moved to the top of its own block, not of the
  // whole script. Within each of the two groups the source order is kept.
  void Body(const std::vector<NodePtr>& statements) {
    // Declarations first: a function may be called above its definition.
    for (const NodePtr& s : statements)
      if (s->kind == K::kFunction) Statement(*s);
    for (const NodePtr& s : statements)
      if (s->kind != K::kFunction) Statement(*s);
  }

private:
  using K = Node::Kind;
  // Labels are where break and continue jump. forIn marks a loop that keeps unread names on the
  // stack while its body runs.
  struct Loop {
    std::string breakLabel, continueLabel;
    bool forIn;
  };

  [[noreturn]] void Fail(const Node& n, const std::string& why) const {
    throw CompileError(file_ + ":" + std::to_string(n.line) + ": " + why);
  }

  void Statement(const Node& n) {
    switch (n.kind) {
      case K::kEmpty:
        break;
      case K::kBlock:
        Body(n.kids);
        break;
      case K::kExprStmt:
        Expr(*n.kids[0], false);
        break;
      case K::kFunction:
        Function(n);
        break;
      case K::kVar:
        for (size_t i = 0; i < n.names.size(); ++i) {
          // The name goes below the value, the order kDefineLocal takes them in. Without a value,
          // kDefineLocal2 needs just the name.
          a_.PushString(n.names[i]);
          if (n.kids[i]) {
            Expr(*n.kids[i], true);
            a_.Emit(kDefineLocal);
          } else {
            a_.Emit(kDefineLocal2);
          }
        }
        break;
      case K::kIf: {
        const std::string otherwise = a_.NewLabel("else"), end = a_.NewLabel("endif");
        Expr(*n.kids[0], true);
        // The conditional jump is taken on true, so the test is inverted to jump past the branch
        // when the condition fails.
        a_.Emit(kNot);
        a_.If(otherwise);
        Statement(*n.kids[1]);
        // Needed just when an else exists, to keep the then-branch from running on into it.
        if (n.kids.size() > 2) a_.Jump(end);
        a_.Label(otherwise);
        if (n.kids.size() > 2) {
          Statement(*n.kids[2]);
          a_.Label(end);
        }
        break;
      }
      case K::kWhile: {
        const std::string top = a_.NewLabel("while"), end = a_.NewLabel("wend");
        a_.Label(top);
        Expr(*n.kids[0], true);
        a_.Emit(kNot);
        a_.If(end);
        // continue jumps to the top, where the condition is evaluated again.
        LoopBody(*n.kids[1], {end, top, false});
        a_.Jump(top);
        a_.Label(end);
        break;
      }
      case K::kDoWhile: {
        const std::string top = a_.NewLabel("do"), test = a_.NewLabel("dotest"), end = a_.NewLabel("doend");
        a_.Label(top);
        // continue goes to the test and not to the top; otherwise it would start another round
        // without checking the condition.
        LoopBody(*n.kids[0], {end, test, false});
        a_.Label(test);
        Expr(*n.kids[1], true);
        a_.If(top);
        a_.Label(end);
        break;
      }
      case K::kFor: {
        const std::string top = a_.NewLabel("for"), step = a_.NewLabel("forstep"),
                          end = a_.NewLabel("forend");
        if (n.kids[0]) Statement(*n.kids[0]);
        a_.Label(top);
        if (n.kids[1]) {
          Expr(*n.kids[1], true);
          a_.Emit(kNot);
          a_.If(end);
        }
        // continue goes to the step, so the counter still advances before the next test.
        LoopBody(*n.kids[3], {end, step, false});
        a_.Label(step);
        if (n.kids[2]) Statement(*n.kids[2]);
        a_.Jump(top);
        a_.Label(end);
        break;
      }
      case K::kForIn:
        ForIn(n);
        break;
      case K::kReturn:
        if (functions_ == 0) Fail(n, "return outside a function");
        // The unread names of such a loop would still be on the stack. Loops around an enclosing
        // function do not count, because Function hides them while its body is generated.
        for (const Loop& l : loops_)
          if (l.forIn) Fail(n, "return inside 'for (.. in ..)': leave the loop first");
        if (n.kids.empty())
          a_.Push({Value::Undefined()});
        else
          Expr(*n.kids[0], true);
        a_.Emit(kReturn);
        break;
      case K::kBreak:
        if (loops_.empty()) Fail(n, "break outside a loop");
        // The innermost loop is last in the list.
        a_.Jump(loops_.back().breakLabel);
        break;
      case K::kContinue:
        if (loops_.empty()) Fail(n, "continue outside a loop");
        a_.Jump(loops_.back().continueLabel);
        break;
      default:
        Fail(n, "not a statement");
    }
  }

  void LoopBody(const Node& body, Loop loop) {
    loops_.push_back(std::move(loop));
    Statement(body);
    loops_.pop_back();
  }

  // The enumeration leaves the names on the stack above a null; leaving
  // early pops them down to that null.
  void ForIn(const Node& n) {
    // With two names the stack is null, b, a. Round one takes a, round two takes b, and round
    // three takes the null, which compares equal and jumps to the end with nothing left over.
    const std::string top = a_.NewLabel("in"), clean = a_.NewLabel("inclean"), end = a_.NewLabel("inend");
    Expr(*n.kids[0], true);
    a_.Emit(kEnumerate2);
    a_.Label(top);
    // Copies the top value without popping it; the comparison then consumes it. Register 0 is read
    // back before the body runs, as assignments in the body may overwrite it.
    a_.StoreRegister(0);
    a_.Push({Value::Null()});
    a_.Emit(kEquals2);
    a_.If(end);
    a_.Push({Value::String(n.text), Value::Register(0)});
    a_.Emit(n.flag ? kDefineLocal : kSetVariable);
    // break must go through the clean-up loop, while continue can go straight to the top since the
    // remaining names are still in place.
    LoopBody(*n.kids[1], {clean, top, true});
    a_.Jump(top);
    // Reached by break alone. Each comparison consumes one entry, so a stack of null, b takes two
    // rounds: b differs and loops, then the null matches and falls through.
    a_.Label(clean);
    a_.Push({Value::Null()});
    a_.Emit(kEquals2);
    a_.Emit(kNot);
    a_.If(clean);
    a_.Label(end);
  }

  void Function(const Node& n) {
    a_.BeginFunction(n.text, n.names);
    std::vector<Loop> outer;
    // Hides the outer loops, so a break in the function body cannot jump to a label outside it.
    // They are swapped back after the body.
    outer.swap(loops_);
    ++functions_;
    Body(n.kids);
    --functions_;
    loops_.swap(outer);
    a_.EndFunction();
  }

  // For use right after code that has left exactly one value on the stack.
  void Discard(bool want) {
    if (!want) a_.Emit(kPop);
  }

  // The result is one value if want is set, otherwise nothing. Calls, assignments and updates
  // return early because they handle want themselves, often without creating the value at all.
  void Expr(const Node& n, bool want) {
    switch (n.kind) {
      case K::kNumber:
        a_.Push({Value::Number(n.number)});
        break;
      case K::kString:
        a_.Push({Value::String(n.text)});
        break;
      case K::kBool:
        a_.Push({Value::Bool(n.number != 0)});
        break;
      case K::kNull:
        a_.Push({Value::Null()});
        break;
      case K::kUndefined:
        a_.Push({Value::Undefined()});
        break;
      case K::kName:
        a_.PushString(n.text);
        a_.Emit(kGetVariable);
        break;
      case K::kThis:
        a_.PushString("this");
        a_.Emit(kGetVariable);
        break;
      case K::kMember:
        Expr(*n.kids[0], true);
        a_.PushString(n.text);
        a_.Emit(kGetMember);
        break;
      case K::kIndex:
        Expr(*n.kids[0], true);
        Expr(*n.kids[1], true);
        a_.Emit(kGetMember);
        break;
      case K::kCall:
        Call(n, want);
        return;
      case K::kNew:
        New(n);
        break;
      case K::kUnary:
        Unary(n);
        break;
      case K::kBinary:
        Expr(*n.kids[0], true);
        Expr(*n.kids[1], true);
        BinaryOp(n, n.text);
        break;
      case K::kLogical: {
        const std::string end = a_.NewLabel("logic");
        Expr(*n.kids[0], true);
        // The jump consumes one copy and the other is the result if the right side is skipped. For
        // "0 || 5" there is no jump, so the 0 is popped and 5 takes its place; for "0 && f()" the
        // inverted test jumps, the 0 stays and f is not called.
        a_.Emit(kPushDuplicate);
        if (n.text == "&&") a_.Emit(kNot);
        a_.If(end);
        a_.Emit(kPop);
        Expr(*n.kids[1], true);
        a_.Label(end);
        break;
      }
      case K::kCond: {
        const std::string yes = a_.NewLabel("then"), end = a_.NewLabel("fi");
        Expr(*n.kids[0], true);
        a_.If(yes);
        // The jump is taken on true, so the false arm comes first in the output. Both arms leave
        // one value, which keeps the stack depth equal where they meet.
        Expr(*n.kids[2], true);
        a_.Jump(end);
        a_.Label(yes);
        Expr(*n.kids[1], true);
        a_.Label(end);
        break;
      }
      case K::kAssign:
        Assign(n, want);
        return;
      case K::kUpdate:
        Update(n, want);
        return;
      case K::kArray:
        // Pushed from last to first so that the first element ends up nearest the top. The
        // elements are also evaluated in that order: "[f(), g()]" calls g before f.
        for (size_t i = n.kids.size(); i-- > 0;) Expr(*n.kids[i], true);
        a_.PushNumber(double(n.kids.size()));
        a_.Emit(kInitArray);
        break;
      case K::kObject:
        // Pairs go on in source order, key below value, with the number of pairs on top.
        for (size_t i = 0; i < n.kids.size(); ++i) {
          a_.PushString(n.names[i]);
          Expr(*n.kids[i], true);
        }
        a_.PushNumber(double(n.kids.size()));
        a_.Emit(kInitObject);
        break;
      case K::kFunction:
        // The value of the function must end up on the stack here, and a named one is stored under
        // its name instead.
        if (!n.text.empty()) Fail(n, "a function expression has no name");
        Function(n);
        break;
      default:
        Fail(n, "not an expression");
    }
    Discard(want);
  }

  // Expects both operands on the stack, left below right. The operator is passed apart from the
  // node because a compound assignment such as "+=" needs "+"; the node serves for the error line.
  void BinaryOp(const Node& n, const std::string& op) {
    struct Row {
      const char* op;
      Op code;
      bool negate;
    };
    static const Row kRows[] = {{"+", kAdd2, false},          {"-", kSubtract, false},
                                {"*", kMultiply, false},      {"/", kDivide, false},
                                {"%", kModulo, false},        {"==", kEquals2, false},
                                {"!=", kEquals2, true},       {"===", kStrictEquals, false},
                                {"!==", kStrictEquals, true}, {"<", kLess2, false},
                                {">", kGreater, false},       {"<=", kGreater, true},
                                {">=", kLess2, true},         {"&", kBitAnd, false},
                                {"|", kBitOr, false},         {"^", kBitXor, false},
                                {"<<", kBitLShift, false},    {">>", kBitRShift, false},
                                {">>>", kBitURShift, false},  {"instanceof", kInstanceOf, false}};
    for (const Row& r : kRows) {
      if (op == r.op) {
        a_.Emit(r.code);
        // Some operators have no action of their own and invert another: "2 != 3" emits kEquals2,
        // which gives false, and kNot makes it true.
        if (r.negate) a_.Emit(kNot);
        return;
      }
    }
    Fail(n, "unknown operator " + op);
  }

  void Unary(const Node& n) {
    const Node& e = *n.kids[0];
    if (n.text == "!") {
      Expr(e, true);
      a_.Emit(kNot);
    } else if (n.text == "-") {
      // A literal is folded into one push, so "-5" does not cost a subtraction. Other operands are
      // subtracted from zero.
      if (e.kind == K::kNumber) {
        a_.PushNumber(-e.number);
        return;
      }
      a_.PushNumber(0);
      Expr(e, true);
      a_.Emit(kSubtract);
    } else if (n.text == "+") {
      Expr(e, true);
      a_.Emit(kToNumber);
    } else if (n.text == "~") {
      Expr(e, true);
      // Exclusive or with -1 flips all 32 bits, which is what "~" means: 5 becomes -6.
      a_.PushNumber(-1);
      a_.Emit(kBitXor);
    } else if (n.text == "typeof") {
      Expr(e, true);
      a_.Emit(kTypeOf);
    } else if (n.text == "delete") {
      // A bare name needs just its text, while a member needs its object below the name or key.
      if (e.kind == K::kName) {
        a_.PushString(e.text);
        a_.Emit(kDelete2);
      } else {
        Expr(*e.kids[0], true);
        if (e.kind == K::kMember)
          a_.PushString(e.text);
        else
          Expr(*e.kids[1], true);
        a_.Emit(kDelete);
      }
    }
  }

  void Arguments(const Node& call, size_t first) {
    // Goes from last to first, so the first argument is nearest the top under the count. The test
    // compares before decrementing: with three kids and first at 1 it visits 2 and 1 and leaves
    // the callee alone.
    for (size_t i = call.kids.size(); i-- > first;) Expr(*call.kids[i], true);
    a_.PushNumber(double(call.kids.size() - first));
  }

  size_t Count(const Node& call) const { return call.kids.size() - 1; }

  // Built-ins that are actions of their own; false when the name is none.
  bool BuiltIn(const Node& call, bool want) {
    // Call asks here before it emits an ordinary call, so these names win over script functions of
    // the same name. "o.play()" is not affected, as its callee is a member.
    const std::string& name = call.kids[0]->text;
    auto need = [&](size_t n) {
      if (Count(call) != n) Fail(call, name + " takes " + std::to_string(n) + " argument(s)");
    };
    if (name == "trace") {
      need(1);
      Expr(*call.kids[1], true);
      a_.Emit(kTrace);
    } else if (name == "stop" || name == "play") {
      need(0);
      a_.Emit(name == "stop" ? kStop : kPlay);
    } else if (name == "set") {
      need(2);
      // The variable's name is an ordinary expression, so a script can compute it at run time.
      Expr(*call.kids[1], true);
      Expr(*call.kids[2], true);
      a_.Emit(kSetVariable);
    } else if (name == "fscommand") {
      need(2);
      // The command travels as a URL and the second argument takes the place of the target: the
      // command "quit" gives "FSCommand:quit".
      a_.PushString("FSCommand:");
      Expr(*call.kids[1], true);
      a_.Emit(kAdd2);
      Expr(*call.kids[2], true);
      a_.GetUrl2(0);
    } else if (name == "getTimer" || name == "eval" || name == "int") {
      need(name == "getTimer" ? 0 : 1);
      if (name != "getTimer") Expr(*call.kids[1], true);
      // These three leave a value of their own, so they return before the undefined below is
      // pushed. eval looks up a variable by name and does not compile its argument.
      a_.Emit(name == "getTimer" ? kGetTime : name == "eval" ? kGetVariable : kToInteger);
      Discard(want);
      return true;
    } else {
      return false;
    }
    // The actions above leave nothing on the stack, so an expression using such a call gets
    // undefined as its value.
    if (want) a_.Push({Value::Undefined()});
    return true;
  }

  void Call(const Node& n, bool want) {
    const Node& callee = *n.kids[0];
    if (callee.kind == K::kName && BuiltIn(n, want)) return;
    // Arguments go below the object and the name, so they are evaluated before the object
    // expression.
    Arguments(n, 1);
    if (callee.kind == K::kName) {
      a_.PushString(callee.text);
      a_.Emit(kCallFunction);
    } else if (callee.kind == K::kMember) {
      Expr(*callee.kids[0], true);
      a_.PushString(callee.text);
      a_.Emit(kCallMethod);
    } else if (callee.kind == K::kIndex) {
      Expr(*callee.kids[0], true);
      Expr(*callee.kids[1], true);
      a_.Emit(kCallMethod);
    } else {
      Expr(callee, true);
      // An undefined method name makes kCallMethod call the object itself, which covers "f()()"
      // and a function expression called in place.
      a_.Push({Value::Undefined()});
      a_.Emit(kCallMethod);
    }
    Discard(want);
  }

  void New(const Node& n) {
    const Node& callee = *n.kids[0];
    // The stack layout is the same as for a call: arguments, their count, then what to construct.
    Arguments(n, 1);
    if (callee.kind == K::kName) {
      a_.PushString(callee.text);
      a_.Emit(kNewObject);
    } else if (callee.kind == K::kMember) {
      Expr(*callee.kids[0], true);
      a_.PushString(callee.text);
      a_.Emit(kNewMethod);
    } else {
      Fail(n, "new needs a name or a member");
    }
  }

  // Leaves the target's object (and key) in registers 1 (and 2) for a
  // read-and-write of a member; nothing may run between this and the pushes
  // that take them back.
  void HoldTarget(const Node& t) {
    // Object and key are evaluated once here, so "a[i++] += 1" advances i a single time. The
    // object waits on the stack while the key runs, so a key that itself uses these registers does
    // no harm.
    Expr(*t.kids[0], true);
    if (t.kind == K::kIndex) {
      Expr(*t.kids[1], true);
      a_.StoreRegister(2);
      a_.Emit(kPop);
    }
    a_.StoreRegister(1);
    a_.Emit(kPop);
  }
  void PushHeldTarget(const Node& t) {
    a_.Push({Value::Register(1)});
    if (t.kind == K::kIndex)
      a_.Push({Value::Register(2)});
    else
      a_.PushString(t.text);
  }

  void Assign(const Node& n, bool want) {
    const Node& t = *n.kids[0];
    const Node& v = *n.kids[1];
    // Drops the "=" from a compound operator, so "+=" gives "+"; plain assignment gives an empty
    // string.
    const std::string op = n.text == "=" ? "" : n.text.substr(0, 1);
    if (t.kind == K::kName) {
      a_.PushString(t.text);
      if (!op.empty()) {
        a_.PushString(t.text);
        a_.Emit(kGetVariable);
      }
    } else if (op.empty()) {
      Expr(*t.kids[0], true);
      if (t.kind == K::kMember)
        a_.PushString(t.text);
      else
        Expr(*t.kids[1], true);
    } else {
      HoldTarget(t);
      // One pair stays for the write and the second is used up by the read. For "a.b += 2" the
      // stack goes a, "b", a, "b", then a, "b", old, and after the addition a, "b", new.
      PushHeldTarget(t);
      PushHeldTarget(t);
      a_.Emit(kGetMember);
    }
    // By now the held registers are back on the stack, so a compound assignment inside the value
    // may reuse them.
    Expr(v, true);
    if (!op.empty()) BinaryOp(n, op);
    // Copies the new value without popping it, because the store below consumes it. It is then
    // pushed again as the result, which is how "x = y = 3" passes 3 on to x.
    if (want) a_.StoreRegister(0);
    a_.Emit(t.kind == K::kName ? kSetVariable : kSetMember);
    if (want) a_.Push({Value::Register(0)});
  }

  void Update(const Node& n, bool want) {
    const Node& t = *n.kids[0];
    const Op step = n.text == "++" ? kIncrement : kDecrement;
    const bool prefix = n.number != 0;
    if (t.kind == K::kName) {
      // The old value is pushed first and stays beneath the update. With i at 5, "i++" leaves 5 on
      // the stack while 6 is stored. If the value is not wanted, both forms emit the same code.
      if (want && !prefix) {
        a_.PushString(t.text);
        a_.Emit(kGetVariable);
      }
      a_.PushString(t.text);
      a_.PushString(t.text);
      a_.Emit(kGetVariable);
      a_.Emit(step);
      if (want && prefix) a_.StoreRegister(0);
      a_.Emit(kSetVariable);
      if (want && prefix) a_.Push({Value::Register(0)});
      return;
    }
    HoldTarget(t);
    if (want && !prefix) {
      PushHeldTarget(t);
      a_.Emit(kGetMember);
    }
    // As in Assign, one pair is for the write and one for the read.
    PushHeldTarget(t);
    PushHeldTarget(t);
    a_.Emit(kGetMember);
    a_.Emit(step);
    if (want && prefix) a_.StoreRegister(0);
    a_.Emit(kSetMember);
    if (want && prefix) a_.Push({Value::Register(0)});
  }

  Assembler& a_;
  const std::string& file_;
  // Loops of the function being generated, innermost last.
  std::vector<Loop> loops_;
  // How many functions enclose the current point; zero means top level, where return is refused.
  int functions_ = 0;
};

}  // namespace

// Adds to whatever the assembler already holds and does not finish it, so the caller can emit more
// before or after.
void Compile(const std::string& source, const std::string& fileName, Assembler& out) {
  Parser parser(Lexer(source, fileName).All(), fileName);
  std::vector<NodePtr> program = parser.Program();
  Generator(out, fileName).Body(program);
}

std::vector<std::uint8_t> CompileToActions(const std::string& source, const std::string& fileName) {
  Assembler a;
  Compile(source, fileName, a);
  return a.Finish();
}

}  // namespace avm1
