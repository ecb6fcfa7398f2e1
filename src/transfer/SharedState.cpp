#include "transfer/SharedState.h"

namespace ks {

std::string ErrorText;
std::string GamePath;
InfoCursor InfoFile;
std::string CurrentLine;

} // namespace ks
