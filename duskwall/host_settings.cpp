#include "duskwall/host_settings.h"

namespace lumora::host {

std::string HandleText(long long handle) { return std::to_string(handle); }

}  // namespace lumora::host
