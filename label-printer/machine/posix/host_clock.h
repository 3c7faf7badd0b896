// The host's local date as the PC's clock.
#pragma once

#include "devices.h"

namespace tarvin {

class HostClock : public Clock {
 public:
  CalendarDate today() override;
};

}  // namespace tarvin
