#include "fs/SystemDescription.h"

namespace ks::fs {

std::string SystemDescription(ErrorCode)
{
    return "";
}

} // namespace ks::fs
