/*
 * Puts the place before the message in what(), and keeps the four parts separately for callers.
 */
#include "Exception.h"

EReadError::EReadError(const std::string& Source, const std::string& Message, int64_t Line,
                       int64_t Column)
    : Exception(Source + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": " +
                Message),
      Source(Source),
      Reason(Message),
      Line(Line),
      Column(Column) {}
