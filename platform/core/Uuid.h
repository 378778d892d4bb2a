#pragma once

#include <string>

namespace core {

// Random (version 4) UUIDs in the usual 8-4-4-4-12 upper-case hex form.
class Uuid {
  public:
    static std::string make();
};

} // namespace core
