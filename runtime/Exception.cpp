#include "Exception.h"

EReadError::EReadError(const std::string& Source, const std::string& Message, int Line, int Column)
    : Exception(Source + ", line " + std::to_string(Line) + ", column " + std::to_string(Column) +
                ": " + Message),
      Source(Source),
      Reason(Message),
      Line(Line),
      Column(Column) {}
