#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text of a stored form definition, as a tree. The format:
//
//   # a comment, to the end of the line
//   QZV417f1: TQZV417f1 {         object: its name, then its class
//     Left = 567                  integer
//     LCLVersion = "1.6.2.0"      string: UTF-8, with \" \\ \n \t
//     OnCreate = FormCreate       name of a handler
//     buQuit: TButton { ... }     child object
//   }
//
// Exactly one object stands at the top. Every element keeps the line and
// column (counted in characters, from 1) where it starts, for messages. A
// line ends at LF, CR LF or a lone CR.
struct TDefinitionValue {
  enum class TKind { Integer, String, Identifier };
  TKind Kind = TKind::Integer;
  int64_t Integer = 0;
  std::string Text;  // the string, or the identifier
  int64_t Line = 0, Column = 0;
};

struct TDefinitionProperty {
  std::string Name;
  TDefinitionValue Value;
  int64_t Line = 0, Column = 0;
};

struct TDefinitionObject {
  std::string Name;
  std::string ClassName;
  int64_t Line = 0, Column = 0;
  int64_t ClassLine = 0, ClassColumn = 0;
  std::vector<TDefinitionProperty> Properties;
  std::vector<TDefinitionObject> Children;
};

class TFormParser {
 public:
  // Source names the definition in messages: the name of its file. Throws
  // EReadError.
  static TDefinitionObject Parse(std::string_view Text, const std::string& Source);

  // Objects nest at most this deep: deeper is an error, not a stack overflow.
  static constexpr int MaxDepth = 32;
};
