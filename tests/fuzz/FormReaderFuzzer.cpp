#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Exception.h"
#include "TClassInfo.h"
#include "TFormParser.h"
#include "TFormReader.h"
#include "TestForms.h"
#include "qzv417u1.h"

// Feeds arbitrary text to the parser and the reader. Besides what the
// sanitizers catch, it checks what the two promise: only EReadError escapes,
// every position they report is one the text has, no message grows with the
// input, the tree's names stand where the tree says, and a form read without
// error has all its fields.
namespace {

void Require(bool Ok, const char* What) {
  if (Ok) return;
  std::fprintf(stderr, "broken promise: %s\n", What);
  std::abort();
}

// The line and column of every byte offset (and of the end), counted as the
// parser counts them: a line ends at LF, CR LF or a lone CR, and
// continuation bytes belong to the character before.
class TPositions {
 public:
  using TPosition = std::pair<int64_t, int64_t>;

  explicit TPositions(std::string_view Text) : FText(Text) {
    TPosition Position{1, 1};
    for (size_t I = 0; I < Text.size(); ++I) {
      FAt.push_back(Position);
      const char C = Text[I];
      const bool CrBeforeLf = C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n';
      if (C == '\n' || (C == '\r' && !CrBeforeLf)) {
        Position = {Position.first + 1, 1};
      } else if (!CrBeforeLf && (static_cast<uint8_t>(C) & 0xC0) != 0x80) {
        ++Position.second;
      }
    }
    FAt.push_back(Position);
  }

  bool Exists(int64_t Line, int64_t Column) const {
    return std::binary_search(FAt.begin(), FAt.end(), TPosition{Line, Column});
  }

  // The text from the first byte at (Line, Column) on; empty past the end.
  std::string_view From(int64_t Line, int64_t Column) const {
    const auto It = std::lower_bound(FAt.begin(), FAt.end(), TPosition{Line, Column});
    if (It == FAt.end() || *It != TPosition{Line, Column}) return {};
    return FText.substr(It - FAt.begin());
  }

 private:
  std::string_view FText;
  std::vector<TPosition> FAt;
};

// An identifier stands there, and not merely a longer one that begins alike.
bool IdentifierAt(std::string_view Text, std::string_view Name) {
  if (!Text.starts_with(Name)) return false;
  const char Next = Text.size() > Name.size() ? Text[Name.size()] : ' ';
  return !std::isalnum(static_cast<unsigned char>(Next)) && Next != '_';
}

void CheckTree(const TPositions& At, const TDefinitionObject& Object) {
  Require(IdentifierAt(At.From(Object.Line, Object.Column), Object.Name),
          "an object's name is elsewhere");
  Require(IdentifierAt(At.From(Object.ClassLine, Object.ClassColumn), Object.ClassName),
          "an object's class is elsewhere");
  for (const TDefinitionProperty& Property : Object.Properties) {
    Require(IdentifierAt(At.From(Property.Line, Property.Column), Property.Name),
            "a property's name is elsewhere");
    const TDefinitionValue& Value = Property.Value;
    const std::string_view There = At.From(Value.Line, Value.Column);
    switch (Value.Kind) {
      case TDefinitionValue::TKind::Identifier:
        Require(IdentifierAt(There, Value.Text), "a value is elsewhere");
        break;
      case TDefinitionValue::TKind::String:
        Require(There.starts_with('"'), "a string is elsewhere");
        break;
      case TDefinitionValue::TKind::Integer:
        Require(!There.empty() &&
                    (There[0] == '-' || std::isdigit(static_cast<unsigned char>(There[0]))),
                "an integer is elsewhere");
        break;
    }
  }
  for (const TDefinitionObject& Child : Object.Children) CheckTree(At, Child);
}

void CheckError(const TPositions& At, const EReadError& E, std::string_view Source) {
  Require(E.Source == Source, "an error names another source");
  Require(!E.Reason.empty(), "an error without a reason");
  // Echoed names are cut to 60 characters; a message holds three at most.
  Require(E.Reason.size() <= 400, "an error message grows with the input");
  Require(At.Exists(E.Line, E.Column), "an error points outside the text");
}

template <class TFormClass>
void ReadInto(const TPositions& At, std::string_view Text) {
  TFormClass Form(nullptr);
  try {
    TFormReader::Read(Form, {"fuzz.form", Text});
  } catch (const EReadError& E) {
    CheckError(At, E, "fuzz.form");
    return;
  }
  for (const TPublishedField& Field : Form.Published().Fields) {
    const TComponent* Object = Form.FindComponent(Field.Name);
    Require(Object != nullptr && Object->GetClassInfo().InheritsFrom(*Field.Class),
            "a form read without error lacks a field");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  const TPositions At(Text);
  std::string ClassName;
  try {
    const TDefinitionObject Root = TFormParser::Parse(Text, "fuzz.form");
    CheckTree(At, Root);
    ClassName = Root.ClassName;
  } catch (const EReadError& E) {
    CheckError(At, E, "fuzz.form");
  }
  // The program's window for its own definition and what grows from it; the
  // small test form for the rest, so that most inputs reach the binding.
  if (ClassName == "TQZV417f1") {
    ReadInto<TQZV417f1>(At, Text);
  } else if (ClassName == "TBuiltForm") {
    ReadInto<TBuiltForm>(At, Text);
  } else {
    ReadInto<TTestForm>(At, Text);
  }
  return 0;
}
