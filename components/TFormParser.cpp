/*
 * Turns the text of a form definition into a tree of objects, properties and values by recursive
 * descent, without looking up any class or property. One parser object reads one text: its methods
 * share a position with its line and column, which Advance moves forward and ParseObject alone
 * sets back. Blanks and comments are skipped before a token, not after it, so the place recorded
 * for an element is where it starts. The first error throws EReadError, and no partial tree comes
 * out.
 */
#include "TFormParser.h"

#include <cstdint>
#include <cstdio>

#include "Exception.h"
#include "MessageText.h"
#include "Utf.h"

namespace {

bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }
bool IsLineEnd(char C) { return C == '\n' || C == '\r'; }
bool IsPrintableAscii(char C) { return C >= 0x20 && C < 0x7F; }

class TParser {
 public:
  TParser(std::string_view Text, const std::string& Source) : FText(Text), FSource(Source) {}

  TDefinitionObject ParseDefinition() {
    SkipBlanks();
    if (AtEnd()) Fail("the definition is empty");
    TDefinitionObject Root = ParseObject(1);
    SkipBlanks();
    if (!AtEnd()) Fail("text after the end of the top object");
    return Root;
  }

 private:
  [[noreturn]] void Fail(const std::string& Message) { Fail(Message, FLine, FColumn); }
  [[noreturn]] void Fail(const std::string& Message, int64_t Line, int64_t Column) {
    throw EReadError(FSource, Message, Line, Column);
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  // The NUL returned at the end matches no token, so a missing "}" ends in the error of the next
  // ParseIdentifier. A NUL byte in the text looks the same; Describe and ParseString ask AtEnd to
  // tell the two apart.
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

  // Columns count characters: UTF-8 continuation bytes belong to the one
  // before. A line ends at LF, at a lone CR, and at the LF of CR LF.
  void Advance() {
    // With a signed char, bytes from 0x80 up would be negative and miss the first branch without
    // the cast. Nothing checks the bounds here, so this must not be called at the end.
    const auto C = static_cast<uint8_t>(FText[FPos++]);
    if (C > '\r') {  // the common case first
      if ((C & 0xC0) != 0x80) ++FColumn;
    } else if (C == '\n' || (C == '\r' && Peek() != '\n')) {
      ++FLine;
      FColumn = 1;
    } else if (C != '\r') {
      ++FColumn;
    }
  }

  // Leaves a comment at its line end, which the next round skips as a blank. ParseString does not
  // come here between quotes, so a # in a string is text.
  void SkipBlanks() {
    while (!AtEnd()) {
      const char C = Peek();
      if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
        Advance();
      } else if (C == '#') {
        while (!AtEnd() && !IsLineEnd(Peek())) Advance();
      } else {
        return;
      }
    }
  }

  // What stands at the current place: "@" as it is; a control character or
  // any beyond ASCII by its code point, since it may not show (U+FEFF,
  // U+0000); a byte that is not UTF-8 by its value.
  std::string Describe() const {
    if (AtEnd()) return "the end of the text";
    const char C = Peek();
    if (IsPrintableAscii(C)) return std::string("\"") + C + "\"";
    size_t Next = FPos;
    char Name[32];
    if (const auto CodePoint = DecodeUtf8(FText, Next)) {
      std::snprintf(Name, sizeof Name, "the character U+%04X", static_cast<unsigned>(*CodePoint));
    } else {
      std::snprintf(Name, sizeof Name, "the byte 0x%02X, not UTF-8",
                    static_cast<unsigned>(static_cast<uint8_t>(C)));
    }
    return Name;
  }

  void Expect(char C) {
    SkipBlanks();
    if (Peek() != C) Fail(std::string("expected \"") + C + "\", found " + Describe());
    Advance();
  }

  std::string ParseIdentifier(const char* What) {
    SkipBlanks();
    if (!IsIdentStart(Peek())) Fail(std::string("expected ") + What + ", found " + Describe());
    const size_t Start = FPos;
    while (!AtEnd() && IsIdentChar(Peek())) Advance();
    return std::string(FText.substr(Start, FPos - Start));
  }

  TDefinitionObject ParseObject(int Depth) {
    // The top object has depth 1, so 32 levels pass and the 33rd fails before its name is read.
    if (Depth > TFormParser::MaxDepth) {
      Fail("objects nest deeper than " + std::to_string(TFormParser::MaxDepth) + " levels");
    }
    TDefinitionObject Object;
    SkipBlanks();
    Object.Line = FLine;
    Object.Column = FColumn;
    Object.Name = ParseIdentifier("an object name");
    Expect(':');
    SkipBlanks();
    Object.ClassLine = FLine;
    Object.ClassColumn = FColumn;
    Object.ClassName = ParseIdentifier("a class name");
    Expect('{');
    for (;;) {
      SkipBlanks();
      if (Peek() == '}') break;
      // Whether a name belongs to a property or to a child shows only at the token after it, so
      // its place is kept for going back. Only the name and the blanks behind it are read twice.
      const size_t Start = FPos;
      const int64_t Line = FLine, Column = FColumn;
      std::string Name = ParseIdentifier("a property, an object or \"}\"");
      SkipBlanks();
      if (Peek() == '=') {
        Advance();
        TDefinitionProperty Property{std::move(Name), ParseValue(), Line, Column};
        Object.Properties.push_back(std::move(Property));
      } else if (Peek() == ':') {
        // Back to where the name starts, to read it again as the child's;
        // blanks may stand between the name and the colon.
        FPos = Start;
        FLine = Line;
        FColumn = Column;
        Object.Children.push_back(ParseObject(Depth + 1));
      } else {
        Fail(R"(expected "=" or ":" after )" + Quoted(Name) + ", found " + Describe());
      }
    }
    Advance();
    return Object;
  }

  TDefinitionValue ParseValue() {
    SkipBlanks();
    TDefinitionValue Value;
    Value.Line = FLine;
    Value.Column = FColumn;
    const char C = Peek();
    if (C == '"') {
      Value.Kind = TDefinitionValue::TKind::String;
      Value.Text = ParseString();
    } else if (C == '-' || IsDigit(C)) {
      Value.Kind = TDefinitionValue::TKind::Integer;
      Value.Integer = ParseInteger();
    } else if (IsIdentStart(C)) {
      Value.Kind = TDefinitionValue::TKind::Identifier;
      Value.Text = ParseIdentifier("a value");
    } else {
      Fail("expected a value, found " + Describe());
    }
    return Value;
  }

  // Integers beyond 32 bits are kept as they are, for the reader to refuse
  // with the property's name.
  int64_t ParseInteger() {
    const int64_t Line = FLine, Column = FColumn;
    const bool Negative = Peek() == '-';
    if (Negative) Advance();
    if (!IsDigit(Peek())) Fail("expected a digit, found " + Describe());
    int64_t Magnitude = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      // Tested before multiplying: from 922337203685477579 one more digit gives at most
      // 9223372036854775799, which still fits. The few values between that and INT64_MAX are
      // refused too. Magnitude is never negative, so negating it cannot overflow.
      if (Magnitude > (INT64_MAX - 9) / 10) Fail("the number is too large", Line, Column);
      Magnitude = Magnitude * 10 + (Peek() - '0');
      Advance();
    }
    // The digits are all read by now, so this catches a letter or underscore stuck to them: 12px
    // fails at the p instead of giving 12 and then a name px.
    if (IsIdentChar(Peek())) Fail("unexpected " + Describe() + " in a number");
    return Negative ? -Magnitude : Magnitude;
  }

  std::string ParseString() {
    const int64_t Line = FLine, Column = FColumn;
    Advance();  // the opening quote
    std::string Text;
    for (;;) {
      if (AtEnd() || IsLineEnd(Peek())) Fail("the string does not end on its line", Line, Column);
      const char C = Peek();
      if (C == '"') break;
      if (C == '\\') {
        Advance();
        if (AtEnd() || IsLineEnd(Peek())) {
          Fail("the string does not end on its line", Line, Column);
        }
        switch (Peek()) {
          case '"':
            Text += '"';
            break;
          case '\\':
            Text += '\\';
            break;
          case 'n':
            Text += '\n';
            break;
          case 't':
            Text += '\t';
            break;
          default:
            if (IsPrintableAscii(Peek())) {
              Fail("unknown escape \"\\" + std::string(1, Peek()) + "\" in a string");
            }
            Fail(R"(unknown escape in a string: "\" before )" + Describe());
        }
      } else if (static_cast<uint8_t>(C) < 0x20 && C != '\t') {
        // Line ends were caught above, and a raw tab is let through as text. The cast keeps bytes
        // from 0x80 up out of this branch where char is signed.
        Fail("a control character in a string");
      } else {
        Text += C;
      }
      Advance();
    }
    Advance();  // the closing quote
    // Checked once the string is whole, since the loop appends a character's bytes one at a time.
    if (!IsValidUtf8(Text)) Fail("the string is not valid UTF-8", Line, Column);
    return Text;
  }

  std::string_view FText;
  const std::string& FSource;
  size_t FPos = 0;
  int64_t FLine = 1, FColumn = 1;
};

}  // namespace

TDefinitionObject TFormParser::Parse(std::string_view Text, const std::string& Source) {
  return TParser(Text, Source).ParseDefinition();
}
