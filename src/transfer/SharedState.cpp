#include "transfer/SharedState.h"

namespace ks {

std::string ErrorText;
std::string GamePath;
TextFile InfoFile;
std::string CurrentLine;
bool SumUpFilesInPlace = false;
int FilesInPlace = 0;
int FilesStillToUndo = 0;

} // namespace ks
