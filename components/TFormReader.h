#pragma once

#include "FormResources.h"

class TForm;

// Builds a form from the text of its stored definition: creates the objects
// through the class registry, sets their properties through their classes'
// property tables, and binds objects and handlers to the form's published
// table by name. Every mismatch is an EReadError naming the definition's
// file, line and column; on one, the objects made so far stay owned by the
// form.
class TFormReader {
 public:
  static void Read(TForm& Form, const TFormDefinition& Definition);
};
