#pragma once

// The game folder question: asked while no game folder is recorded, and again
// at start-up while the recorded one does not hold the game. The game found
// by itself (GameFinder.h) is offered in the edit field; a "Browse..." button
// opens the system's folder picker; every answer given with OK is checked and
// asked again, saying why, until it holds the game. "Cancel", Esc and the
// close box record the box's default unchecked, as they always have.

#include <string>

namespace ks {

// The game folder recorded on line 2 of "KSinfo.dat". When it is "[Empty]",
// asks the player (AskGamePath) and records the answer. A game folder without
// its final backslash gets one.
std::string GetGamePath();

// Asks for the game folder, records the answer on line 2 of "KSinfo.dat"
// (cleaned, with its final "\") and returns it. `why`, when not empty, is
// the first line of the question.
std::string AskGamePath(const std::string& why = "");

// The recorded game folder `recorded` does not hold the game: asks again,
// saying so. Quiet, nothing is asked: the one game found is recorded, and
// without one `recorded` stays.
std::string AskGamePathAgain(const std::string& recorded);

// Quiet, with no game folder recorded: records the game found by itself
// when exactly one was found. False when none was recorded.
bool RecordFoundGame();

// Records `answer` (as a player would type it) as the game folder when it
// holds the game. Empty when it was recorded; otherwise why not, for the
// player, and nothing was written. A path with a character of no form
// (fs::kNoForm) is never recorded, and says so.
std::string RecordGameFolder(const std::string& answer);

// The answer as the program reads it: without the blanks at either end and
// one pair of enclosing double quotes (Explorer's "Copy as path").
std::string CleanedAnswer(const std::string& answer);

// The first line of a question asked again for an answer that is not the
// game.
inline constexpr const char* kNotTheGameText =
    "This folder does not hold the game: it has no data\\sfx\\ with the game's sound lists. "
    "Choose the folder the game is installed in, the one that holds its data folder.";

// Why a game folder whose path has a character of no form is not recorded;
// the box shows that character as "?".
inline constexpr const char* kNoFormFolderText =
    "Its path has a character (shown as \"?\") that no folder name can hold. Give the folder "
    "the game is installed in as Explorer shows it.";

} // namespace ks
