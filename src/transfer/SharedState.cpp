#include "transfer/SharedState.h"

namespace ks {

std::string ErrorText;
std::string GamePath;
TextFile InfoFile;
std::string CurrentLine;

} // namespace ks
