#pragma once

#include <functional>
#include <string_view>

struct TClassInfo;

// The root of every class a stored form definition can name.
class TObject {
 public:
  virtual ~TObject() = default;

  static const TClassInfo ClassInfo;
  virtual const TClassInfo& GetClassInfo() const;
  std::string_view ClassName() const;
};

// A handler such as buDoItClick: told which object raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
