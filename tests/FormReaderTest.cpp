/*
 * Feeds form definitions as text to TFormReader and TFormParser and checks what they build or
 * which fault they report. Correct definitions are read into a TTestForm, whose properties, bound
 * fields and handlers are then inspected. Faulty ones stand in the Broken table, which drives one
 * parameterised test of the message, line and column in the EReadError. Further tests cover the
 * table of published names and the parser's nesting limit. Layout inside the faulty texts matters,
 * because the expected positions are counted from their first character.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Exception.h"
#include "TFormParser.h"
#include "TFormReader.h"
#include "TestForms.h"

namespace {

// One definition exercises the main kinds of value together: negative and positive integers,
// strings with escapes and non-ASCII letters, handler names, nested objects and a comment. The
// checks then follow the same path: properties of the form, its bound fields, the properties of
// the children, and last the handlers.
TEST(FormReader, BuildsAndBindsTheObjectsOfTheDefinition) {
  TTestForm Form(nullptr);
  TFormReader::Read(Form, {"TTestForm.form", R"(
    Form1: TTestForm {
      Left = -5
      Top = 285
      ClientWidth = 265
      ClientHeight = 140
      Caption = "Café \"&\" \\ done"
      OnCreate = FormCreate
      LCLVersion = "1.6.2.0"
      Button1: TButton { Left = 160 Top = 24 Width = 75 Height = 25 TabOrder = 7
                         Caption = "&Quit" OnClick = Button1Click }
      Label1: TLabel { Caption = "Answer is: " }  # a comment
    })"});
  EXPECT_EQ(Form.Name(), "Form1");
  EXPECT_EQ(Form.Left(), -5);
  EXPECT_EQ(Form.Top(), 285);
  EXPECT_EQ(Form.ClientWidth(), 265);
  // The definition gives ClientHeight only; Height must follow it.
  EXPECT_EQ(Form.Height(), 140);
  EXPECT_EQ(Form.Caption(), "Café \"&\" \\ done");
  EXPECT_EQ(Form.LCLVersion(), "1.6.2.0");
  // The reader fills these members from objects of the same name. The check is fatal because the
  // lines below dereference them.
  ASSERT_NE(Form.Button1, nullptr);
  ASSERT_NE(Form.Label1, nullptr);
  EXPECT_EQ(Form.Button1->Name(), "Button1");
  // The form is both owner, which frees the button, and parent, which holds it as a control.
  EXPECT_EQ(Form.Button1->Owner(), &Form);
  EXPECT_EQ(Form.Button1->Parent(), &Form);
  EXPECT_EQ(Form.Button1->Caption(), "&Quit");
  EXPECT_EQ(Form.Button1->TabOrder(), 7);
  EXPECT_EQ(Form.Button1->Width(), 75);
  EXPECT_EQ(Form.Label1->Caption(), "Answer is: ");
  EXPECT_EQ(Form.ControlCount(), 2u);

  // Handlers are bound to this form, and are not run by the reader.
  EXPECT_EQ(Form.Creates, 0);
  // Fatal, because the next line calls the handler.
  ASSERT_TRUE(Form.OnCreate());
  Form.OnCreate()(&Form);
  EXPECT_EQ(Form.Creates, 1);
  // The click goes through the OnClick that the definition named. Clicks then holds the sender,
  // which shows that the handler reached this form and was told which button it was.
  Form.Button1->Click();
  ASSERT_EQ(Form.Clicks.size(), 1u);
  EXPECT_EQ(Form.Clicks[0], Form.Button1);
}

// These are the outermost accepted values: -32768 to 32767 for positions and 0 to 32767 for sizes.
// The Broken table holds values just past them, such as Left = 32768 and Width = -1, so a changed
// limit needs both places changed.
TEST(FormReader, TakesPositionsAndSizesUpToWhatWindowSystemsTake) {
  TTestForm Form(nullptr);
  // Label1 has nothing to test here, but a definition that leaves a published field without an
  // object is refused.
  TFormReader::Read(Form, {"TTestForm.form", R"(
    F: TTestForm {
      Left = -32768 Top = 32767 ClientWidth = 32767 ClientHeight = 0
      Button1: TButton { Left = 32767 Top = -32768 Width = 0 Height = 32767 }
      Label1: TLabel {}
    })"});
  EXPECT_EQ(Form.Left(), -32768);
  EXPECT_EQ(Form.Top(), 32767);
  EXPECT_EQ(Form.ClientWidth(), 32767);
  EXPECT_EQ(Form.ClientHeight(), 0);
  EXPECT_EQ(Form.Button1->Left(), 32767);
  EXPECT_EQ(Form.Button1->Top(), -32768);
  EXPECT_EQ(Form.Button1->Width(), 0);
  EXPECT_EQ(Form.Button1->Height(), 32767);
}

// Fields and methods are checked for duplicates separately. Each refused table pairs one faulty
// list with a correct one, so the error can only come from the list under test.
TEST(PublishedTable, RefusesTwoRowsOfOneName) {
  const TPublishedField Fields[] = {PUBLISHED_FIELD(TTestForm, Button1),
                                    PUBLISHED_FIELD(TTestForm, Label1)};
  const TPublishedField TwoFields[] = {PUBLISHED_FIELD(TTestForm, Button1),
                                       PUBLISHED_FIELD(TTestForm, Button1)};
  const TPublishedMethod Methods[] = {PUBLISHED_METHOD(TTestForm, Button1Click),
                                      PUBLISHED_METHOD(TTestForm, FormCreate)};
  // The equal names are not neighbours, so a check that compared only adjacent rows in the given
  // order would miss them.
  const TPublishedMethod TwoMethods[] = {PUBLISHED_METHOD(TTestForm, FormCreate),
                                         PUBLISHED_METHOD(TTestForm, Button1Click),
                                         PUBLISHED_METHOD(TTestForm, FormCreate)};
  EXPECT_THROW(TPublishedTable(TwoFields, Methods), EInvalidOperation);
  EXPECT_THROW(TPublishedTable(Fields, TwoMethods), EInvalidOperation);
  const TPublishedTable Table(Fields, Methods);
  // The result is the address of the caller's own row, not of a copy, so the arrays must live as
  // long as the table is used.
  EXPECT_EQ(Table.FindField("Label1"), &Fields[1]);
  EXPECT_EQ(Table.FindMethod("FormCreate"), &Methods[1]);
  // A method's name is not found among the fields, even though the table holds both.
  EXPECT_EQ(Table.FindField("Button1Click"), nullptr);
}

// The three letters in the caption take two bytes each in UTF-8. Bad starts at character 32, while
// a count of bytes would give 35.
TEST(FormReader, CountsColumnsInCharacters) {
  TTestForm Form(nullptr);
  try {
    TFormReader::Read(
        Form, {"TTestForm.form", "F: TTestForm { Caption = \"\u00e4\u00f6\u00fc\" Bad = 1 }"});
    FAIL() << "no error";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Line, 1);
    EXPECT_EQ(E.Column, 32);
  }
}

// One faulty definition and the error it must give. Text is a std::string rather than a pointer so
// that a row can contain a NUL byte.
struct TBroken {
  const char* Name;
  std::string Text;
  std::string Reason;  // a part of the message
  // Both count from 1, and a column is a character, not a byte.
  int64_t Line, Column;
  // Keeps the test's listed name short (otherwise the bytes of the struct).
  friend void PrintTo(const TBroken& B, std::ostream* Os) { *Os << B.Name; }
};

// Definitions of TTestForm (fields Button1: TButton, Label1: TLabel; handlers
// Button1Click, FormCreate) that are wrong in one way each.
const std::string Ok = "Button1: TButton {}\nLabel1: TLabel {}\n";
// Names from the text are echoed cut short: a 1 MiB one made a message box
// wider than any screen.
const std::string LongName(1000, 'a');
// What a message shows of LongName: the first 60 of its 1000 letters, then an ellipsis, all inside
// the quotes.
const std::string CutName = "\"" + std::string(60, 'a') + "\u2026\"";

const TBroken Broken[] = {
    {"Empty", "", "the definition is empty", 1, 1},
    {"OnlyAComment", "# nothing\n", "the definition is empty", 2, 1},
    {"NoClass", "F {}", R"(expected ":", found "{")", 1, 3},
    {"NoBrace", "F: TTestForm", "expected \"{\", found the end of the text", 1, 13},
    {"Unclosed", "F: TTestForm {\n" + Ok, "expected a property, an object or \"}\"", 4, 1},
    {"TextAfterEnd", "F: TTestForm {\n" + Ok + "} G", "text after the end of the top object", 4, 3},
    {"OtherClass", "F: TForm {\n" + Ok + "}", "the definition is of class \"TForm\"", 1, 4},
    {"UnknownClass", "F: TTestForm {\n" + Ok + "  X: TKnob {}\n}", "unknown class \"TKnob\"", 4, 6},
    {"UnknownProperty", "F: TTestForm {\n  Lef = 1\n" + Ok + "}", "has no property \"Lef\"", 2, 3},
    {"PropertyOfAnotherClass", "F: TTestForm {\n" + Ok + "  Text = \"x\"\n}",
     "TTestForm has no property \"Text\"", 4, 3},
    {"UnknownField", "F: TTestForm {\n" + Ok + "  Button2: TButton {}\n}",
     R"("TTestForm" has no published field "Button2")", 4, 3},
    // Found by the fuzzer: a blank before the colon cut the child's name short.
    {"BlankBeforeTheColon", "F: TTestForm {\n" + Ok + "  Button2 \n : TButton {}\n}",
     R"("TTestForm" has no published field "Button2")", 4, 3},
    {"FieldOfAnotherClass", "F: TTestForm {\n  Button1: TLabel {}\n  Label1: TLabel {}\n}",
     R"(the field "Button1" holds a TButton, not a "TLabel")", 2, 12},
    {"FieldMissing", "F: TTestForm {\n  Button1: TButton {}\n}",
     "no object for the field \"Label1\"", 1, 1},
    {"DuplicateName", "F: TTestForm {\n" + Ok + "  Button1: TButton {}\n}",
     "a second object named \"Button1\"", 4, 3},
    {"DuplicateOfTheForm", "F: TTestForm {\n" + Ok + "  F: TButton {}\n}",
     "a second object named \"F\"", 4, 3},
    {"PropertyTwice", "F: TTestForm {\n  Left = 1\n  Left = 2\n" + Ok + "}",
     "the property \"Left\" is set twice", 3, 3},
    {"UnknownHandler",
     "F: TTestForm {\n  Button1: TButton { OnClick = Button2Click }\n  Label1: TLabel {}\n}",
     "has no published method \"Button2Click\"", 2, 32},
    {"StringForInteger", "F: TTestForm {\n  Left = \"1\"\n" + Ok + "}", "\"Left\" takes an integer",
     2, 10},
    {"IntegerForString", "F: TTestForm {\n  Caption = 5\n" + Ok + "}", "\"Caption\" takes a string",
     2, 13},
    {"StringForHandler", "F: TTestForm {\n  OnCreate = \"FormCreate\"\n" + Ok + "}",
     "\"OnCreate\" takes the name of a handler", 2, 14},
    {"NameForInteger", "F: TTestForm {\n  Left = FormCreate\n" + Ok + "}",
     "\"Left\" takes an integer", 2, 10},
    {"Beyond32Bits", "F: TTestForm {\n  Left = 2147483648\n" + Ok + "}",
     "\"Left\" takes a 32-bit integer", 2, 10},
    {"Below32Bits", "F: TTestForm {\n  Left = -2147483649\n" + Ok + "}",
     "\"Left\" takes a 32-bit integer", 2, 10},
    {"Beyond64Bits", "F: TTestForm {\n  Left = 99999999999999999999\n" + Ok + "}",
     "the number is too large", 2, 10},
    {"LoneMinus", "F: TTestForm {\n  Left = -\n" + Ok + "}", "expected a digit", 2, 11},
    {"DigitsThenLetters", "F: TTestForm {\n  Left = 12px\n" + Ok + "}", "in a number", 2, 12},
    {"NoValue", "F: TTestForm {\n  Left =\n}", "expected a value, found \"}\"", 3, 1},
    {"NoEquals", "F: TTestForm {\n  Left 1\n}", R"(expected "=" or ":" after "Left")", 2, 8},
    {"UnterminatedString", "F: TTestForm {\n  Caption = \"abc\n}",
     "the string does not end on its line", 2, 13},
    {"BackslashAtEnd", "F: TTestForm {\n  Caption = \"abc\\", "the string does not end on its line",
     2, 13},
    {"UnknownEscape", "F: TTestForm {\n  Caption = \"a\\qb\"\n}", R"(unknown escape "\q")", 2, 16},
    {"ControlCharacter",
     "F: TTestForm {\n  Caption = \"a\x01"
     "b\"\n}",
     "a control character in a string", 2, 15},
    {"InvalidUtf8", "F: TTestForm {\n  Caption = \"a\xC3(\"\n}", "not valid UTF-8", 2, 13},
    {"StrayCharacter", "F: TTestForm {\n  @\n}", "found \"@\"", 2, 3},
    {"NulByte", std::string("F: TTestForm {\n  \0\n}", 20), "found the character U+0000", 2, 3},
    {"ChildOfALabel",
     "F: TTestForm {\n  Button1: TButton {}\n  Label1: TLabel { X: TButton {} }\n}",
     "a TLabel cannot hold other objects", 3, 20},
    // A button is a windowed control, but it holds no others.
    {"ChildOfAButton", "F: TTestForm {\n  Button1: TButton { Label1: TLabel {} }\n}",
     "a TButton cannot hold other objects", 2, 22},
    // Window systems keep positions and sizes in 16 bits; on Win32 a larger
    // Width overflowed Left + Width.
    {"NegativeWidth", "F: TTestForm {\n  Width = -1\n" + Ok + "}",
     "\"Width\" takes an integer from 0 to 32767", 2, 11},
    {"WidthPastWindowSystems", "F: TTestForm {\n  Width = 2147483647\n" + Ok + "}",
     "\"Width\" takes an integer from 0 to 32767", 2, 11},
    {"NegativeClientHeight", "F: TTestForm {\n  ClientHeight = -1\n" + Ok + "}",
     "\"ClientHeight\" takes an integer from 0 to 32767", 2, 18},
    {"LeftPastWindowSystems", "F: TTestForm {\n  Left = 32768\n" + Ok + "}",
     "\"Left\" takes an integer from -32768 to 32767", 2, 10},
    {"TopBelowWindowSystems",
     "F: TTestForm {\n  Button1: TButton { Top = -32769 }\n  Label1: TLabel {}\n}",
     "\"Top\" takes an integer from -32768 to 32767", 2, 28},
    {"ByteOrderMark", std::string("\xEF\xBB\xBF") + "F: TTestForm {\n" + Ok + "}",
     "expected an object name, found the character U+FEFF", 1, 1},
    {"NotUtf8", "F: TTestForm {\n  \xFF\n}", "found the byte 0xFF, not UTF-8", 2, 3},
    {"LetterBeyondAscii", "F: TTestForm {\n  Caf\u00e9 = 1\n}",
     R"(expected "=" or ":" after "Caf", found the character U+00E9)", 2, 6},
    {"UnknownEscapeBeyondAscii", "F: TTestForm {\n  Caption = \"a\\\u00e9\"\n}",
     R"(unknown escape in a string: "\" before the character U+00E9)", 2, 16},
    {"LongFieldName", "F: TTestForm {\n" + Ok + "  " + LongName + ": TButton {}\n}",
     "\"TTestForm\" has no published field " + CutName, 4, 3},
    {"LongNameBeforeAValue", "F: TTestForm {\n  " + LongName + " 1\n}",
     R"(expected "=" or ":" after )" + CutName + ", found \"1\"", 2, 1004},
    // A line ends at LF, CR LF or a lone CR.
    {"CarriageReturnsOnly", "F: TTestForm {\rButton1: TButton {}\rLabel1: TLabel {}\r  Lef = 1\r}",
     "has no property \"Lef\"", 4, 3},
    {"CarriageReturnsAndLineFeeds",
     "F: TTestForm {\r\nButton1: TButton {}\r\nLabel1: TLabel {}\r\n  Lef = 1\r\n}",
     "has no property \"Lef\"", 4, 3},
    {"CommentEndsAtACarriageReturn", "# a form\rF: TTestForm {\r  Lef = 1\r}",
     "has no property \"Lef\"", 3, 3},
    {"StringEndsAtACarriageReturn", "F: TTestForm {\r  Caption = \"abc\r}",
     "the string does not end on its line", 2, 13},
    {"HeightOfALabelPastWindowSystems",
     "F: TTestForm {\n  Button1: TButton {}\n  Label1: TLabel { Height = 32768 }\n}",
     "\"Height\" takes an integer from 0 to 32767", 3, 29},
};

// Adds nothing to the base class; it gives the rows of Broken a suite name of their own.
class FormReaderErrorTest : public testing::TestWithParam<TBroken> {};

// Every row gets a fresh form, so objects made before one fault cannot disturb the next row. An
// exception of another type is not caught here and fails the test as well.
TEST_P(FormReaderErrorTest, NamesTheFaultWithItsLineAndColumn) {
  const TBroken& B = GetParam();
  TTestForm Form(nullptr);
  try {
    TFormReader::Read(Form, {"TTestForm.form", B.Text});
    // The text is printed because a definition that was wrongly accepted leaves no error message
    // to look at.
    FAIL() << "no error for:\n" << B.Text;
  } catch (const EReadError& E) {
    // Only a part is compared, since the full reason may go on to say what was found instead. The
    // position, in contrast, must match exactly.
    EXPECT_NE(E.Reason.find(B.Reason), std::string::npos) << E.what();
    EXPECT_EQ(E.Line, B.Line) << E.what();
    EXPECT_EQ(E.Column, B.Column) << E.what();
    // The source is the name passed along with the text, which is how an error can name its file
    // although the reader is given a string.
    EXPECT_EQ(E.Source, "TTestForm.form");
    // As compilers name a place: file, line, column.
    EXPECT_EQ(std::string(E.what()), "TTestForm.form:" + std::to_string(B.Line) + ":" +
                                         std::to_string(B.Column) + ": " + E.Reason);
  }
  // Whatever was made before the fault belongs to the form and goes with it.
  EXPECT_EQ(Form.Creates, 0);
}

// The row's name becomes part of the test's name, so a new row needs one that is not used yet and
// is made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Definitions, FormReaderErrorTest, testing::ValuesIn(Broken),
                         [](const testing::TestParamInfo<TBroken>& Info) {
                           return Info.param.Name;
                         });

TEST(FormParser, RefusesNestingDeeperThanItsLimit) {
  std::string Text;
  for (int I = 0; I <= TFormParser::MaxDepth; ++I)
    Text += "A" + std::to_string(I) + ": TButton {\n";
  // Closes every object again, so that depth is the only fault in the text.
  for (int I = 0; I <= TFormParser::MaxDepth; ++I) Text += "}\n";
  try {
    TFormParser::Parse(Text, "nested");
    FAIL() << "no error";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Reason.find("nest deeper than"), std::string::npos) << E.what();
    EXPECT_EQ(E.Line, TFormParser::MaxDepth + 1);
  }
}

// The loop runs to MaxDepth exactly, one object fewer than in the test above. The two together fix
// the limit from both sides.
TEST(FormParser, AcceptsNestingUpToItsLimit) {
  std::string Text;
  for (int I = 0; I < TFormParser::MaxDepth; ++I) Text += "A" + std::to_string(I) + ": TButton {";
  Text += std::string(TFormParser::MaxDepth, '}');
  // Buttons inside buttons are accepted here because the parser looks only at the syntax. That a
  // TButton cannot hold others is found by TFormReader, as the row ChildOfAButton shows.
  const TDefinitionObject Root = TFormParser::Parse(Text, "nested");
  EXPECT_EQ(Root.Name, "A0");
  // Fatal, because the next line reads the first child. A count of one also shows that A1 was
  // nested in A0 and the deeper objects were not attached beside it.
  ASSERT_EQ(Root.Children.size(), 1u);
  EXPECT_EQ(Root.Children[0].Name, "A1");
}

}  // namespace
