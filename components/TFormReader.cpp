/*
 * Fills a form from its parsed definition: the form's own name and properties first, then its
 * children depth first, and last a check that every published field got an object. TClassRegistry
 * supplies the classes a definition may name, each class its properties, and the form's
 * Published() the fields and handlers. The names used and the fields bound are kept across the
 * recursion. An error throws EReadError with its place in the text, and the reader does not undo
 * what it has applied by then.
 */
#include "TFormReader.h"

#include <limits>
#include <set>
#include <string>

#include "Exception.h"
#include "MessageText.h"
#include "TClassInfo.h"
#include "TClassRegistry.h"
#include "TForm.h"
#include "TFormParser.h"

namespace {

using TKind = TPropertyInfo::TKind;
using TValueKind = TDefinitionValue::TKind;

const char* KindName(TKind Kind) {
  switch (Kind) {
    case TKind::Integer:
      return "an integer";
    case TKind::String:
      return "a string";
    case TKind::Event:
      return "the name of a handler";
  }
  return "";
}

class TReader {
 public:
  TReader(TForm& Form, std::string_view FileName) : FForm(Form), FSource(FileName) {}

  void Read(std::string_view Text) {
    const TDefinitionObject Root = TFormParser::Parse(Text, FSource);
    if (Root.ClassName != FForm.ClassName()) {
      Fail("the definition is of class " + Quoted(Root.ClassName) + ", the form of class " +
               Quoted(FForm.ClassName()),
           Root.ClassLine, Root.ClassColumn);
    }
    // The form's own name counts as used, so no object on it can have the same one.
    FNames.insert(Root.Name);
    FForm.SetName(Root.Name);
    ApplyProperties(FForm, Root);
    ReadChildren(Root, FForm);
    // ReadObject refuses an object without a field; this refuses a field without an object. There
    // is no element to point at, so the message gives the place of the top object.
    for (const TPublishedField& Field : FForm.Published().Fields) {
      if (!FBound.contains(Field.Name)) {
        Fail("no object for the field " + Quoted(Field.Name) + " of " + Quoted(FForm.ClassName()),
             Root.Line, Root.Column);
      }
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& Message, int64_t Line, int64_t Column) {
    throw EReadError(FSource, Message, Line, Column);
  }

  void ReadChildren(const TDefinitionObject& Node, TComponent& Container) {
    // Without children the class does not matter. With them it must both be marked as accepting
    // controls and be a TWinControl, as the children get it as their parent.
    if (Node.Children.empty()) return;
    auto* Parent =
        Container.GetClassInfo().AcceptsControls ? dynamic_cast<TWinControl*>(&Container) : nullptr;
    if (Parent == nullptr) {
      const TDefinitionObject& First = Node.Children.front();
      Fail("a " + std::string(Container.ClassName()) + " cannot hold other objects", First.Line,
           First.Column);
    }
    for (const TDefinitionObject& Child : Node.Children) ReadObject(Child, *Parent);
  }

  void ReadObject(const TDefinitionObject& Node, TWinControl& Parent) {
    // Names are unique in the whole form, not just under one parent, because each is looked up
    // among the form's fields.
    if (!FNames.insert(Node.Name).second) {
      Fail("a second object named " + Quoted(Node.Name), Node.Line, Node.Column);
    }
    const TClassInfo* Info = TClassRegistry::Find(Node.ClassName);
    if (Info == nullptr || Info->Create == nullptr) {
      Fail("unknown class " + Quoted(Node.ClassName), Node.ClassLine, Node.ClassColumn);
    }
    const TPublishedField* Field = FForm.Published().FindField(Node.Name);
    if (Field == nullptr) {
      Fail(Quoted(FForm.ClassName()) + " has no published field " + Quoted(Node.Name), Node.Line,
           Node.Column);
    }
    // The field may be of a base class: a TEdit fits a field of class TWinControl, but not the
    // other way round.
    if (!Info->InheritsFrom(*Field->Class)) {
      Fail("the field " + Quoted(Node.Name) + " holds a " + std::string(Field->Class->ClassName) +
               ", not a " + Quoted(Node.ClassName),
           Node.ClassLine, Node.ClassColumn);
    }
    // The checks above come first, so an object they refuse is never created. If a property fails
    // below, the object exists but its field is not assigned.
    TComponent* Object = Info->Create(&FForm);  // owned by the form from here on
    Object->SetName(Node.Name);
    if (auto* Control = dynamic_cast<TControl*>(Object)) Control->SetParent(&Parent);
    ApplyProperties(*Object, Node);
    Field->Assign(FForm, *Object);
    FBound.insert(Field->Name);
    ReadChildren(Node, *Object);
  }

  void ApplyProperties(TComponent& Object, const TDefinitionObject& Node) {
    std::set<std::string_view> Seen;
    for (const TDefinitionProperty& Property : Node.Properties) {
      if (!Seen.insert(Property.Name).second) {
        Fail("the property " + Quoted(Property.Name) + " is set twice", Property.Line,
             Property.Column);
      }
      const TPropertyInfo* Info = Object.GetClassInfo().FindProperty(Property.Name);
      if (Info == nullptr) {
        Fail(std::string(Object.ClassName()) + " has no property " + Quoted(Property.Name),
             Property.Line, Property.Column);
      }
      Apply(Object, *Info, Property.Value);
    }
  }

  void Apply(TComponent& Object, const TPropertyInfo& Info, const TDefinitionValue& Value) {
    const auto Expected = [&](TValueKind Kind) {
      if (Value.Kind != Kind) {
        Fail(Quoted(Info.Name) + " takes " + KindName(Info.Kind), Value.Line, Value.Column);
      }
    };
    switch (Info.Kind) {
      case TKind::Integer:
        Expected(TValueKind::Integer);
        // ClientWidth, for example, takes 0 to 32767: 3000000000 fails here and 40000 at the next
        // test. After both, the cast loses nothing.
        if (Value.Integer < std::numeric_limits<int32_t>::min() ||
            Value.Integer > std::numeric_limits<int32_t>::max()) {
          Fail(Quoted(Info.Name) + " takes a 32-bit integer", Value.Line, Value.Column);
        }
        if (Value.Integer < Info.Min || Value.Integer > Info.Max) {
          Fail(Quoted(Info.Name) + " takes an integer from " + std::to_string(Info.Min) + " to " +
                   std::to_string(Info.Max),
               Value.Line, Value.Column);
        }
        Info.SetInteger(Object, static_cast<int32_t>(Value.Integer));
        break;
      case TKind::String:
        Expected(TValueKind::String);
        Info.SetString(Object, Value.Text);
        break;
      case TKind::Event: {
        Expected(TValueKind::Identifier);
        const TPublishedMethod* Method = FForm.Published().FindMethod(Value.Text);
        if (Method == nullptr) {
          Fail(Quoted(FForm.ClassName()) + " has no published method " + Quoted(Value.Text),
               Value.Line, Value.Column);
        }
        // The handler is bound to the form even when the event belongs to a child, since it was
        // found among the form's methods.
        Info.SetEvent(Object, Method->Bind(FForm));
        break;
      }
    }
  }

  TForm& FForm;
  const std::string FSource;
  std::set<std::string> FNames;
  // Views of the names in the form's published table, which must outlive the reader.
  std::set<std::string_view> FBound;
};

}  // namespace

void TFormReader::Read(TForm& Form, const TFormDefinition& Definition) {
  TReader(Form, Definition.FileName).Read(Definition.Text);
}
