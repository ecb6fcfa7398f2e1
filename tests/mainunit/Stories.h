#pragma once

// Random player stories: a mod and a game laid out small, then up to twelve
// steps a player, the game or the machine takes (the two buttons, a kill or
// a power cut in the middle of either, a new version of the mod unpacked, a
// game update, a file held open or made read-only for a while, a full disk,
// ...), played against a model of what the game and the mod folder must
// hold. After every step nothing may be lost, no report may say "done"
// while the folders say otherwise, and the window may not say "Unactive"
// while the game holds anything of the mod. Each story ends with the
// player's way back (the cause removed, the button the window asks for,
// then Deactivate), after which the game must be the model's game and the
// mod folder must hold the version unpacked last.
//
// Played on both layers. A kill and a second copy stopped half-way run the
// command in a forked child: only the POSIX twin has them (kill points), and
// the Windows layer's stories leave them out. The moves of the game and the
// mod folder elsewhere reach them through a folder link, which Wine cannot
// make: stories leave those out where the layer makes none.

#include "support/KilledRun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ks::test::stories {

enum class Action {
    Activate,
    Deactivate,
    Kill,           // Activate or Deactivate ends at a change to disk, or loses power there
    UnpackVersion,  // the next version of the mod unpacked over the mod folder
    UnpackAfresh,   // the mod folder emptied and the version unpacked last unpacked again
    DeleteModFile,  // the player deletes a file of the mod folder
    GameUpdate,     // a game update or the player changes a file in the game
    HoldOpen,       // another program holds a file open
    MakeReadOnly,   // a file made read-only
    DiskFull,       // the disk is full
    ChangeLine2,    // line 2 of KSinfo.dat changed
    Release,        // one of the causes above goes away
    DamageRecord,   // the record of what went in cut short or garbled
    ReadOnlyRecord, // the record made read-only
    EarlierVersion, // the mod activated by an earlier version of the program
    DeleteBackup,   // the player deletes the backup folder
    OtherDrive,     // the game moved to another drive (file system) than the mod's
    ModFolderAt,    // as a story's first step: the mod unpacked elsewhere than beside the game
    SecondCopy,     // a second copy of the program started while a command is at a change
    HeldForAMoment, // another program holds a file for a moment while a button is pressed
    Count
};

struct Step {
    Action action;
    std::uint32_t a; // which target, variant, kill point, ...: each action takes what it needs
    std::uint32_t b;
};
using Story = std::vector<Step>;

// Whether symbolic links to folders can be made here and are told as links
// (asked once, by making one).
bool FolderLinksWork();

// Which actions stories may take. The first two are what the layer has; the
// last five stand for faults known and being mended; switched off, the
// stories look for the others.
struct Options {
    bool killPoints = kHasKillPoints;     // Kill, SecondCopy
    bool folderLinks = FolderLinksWork(); // ModFolderAt, OtherDrive
    bool damagedRecord = true;
    bool readOnlyRecord = true;
    bool earlierVersion = true;
    bool heldModFile = true; // a file of the mod folder held open at Activate
    bool backupDeleted = true;

    // From KS_STORIES_WITHOUT: a comma-separated list of "damaged-record",
    // "read-only-record", "earlier-version", "held-mod-file",
    // "backup-deleted", or "known" for all of them.
    static Options FromEnvironment();
    bool Allows(Action action) const;
};

// The story of `seed`: from 1 to 12 steps.
Story MakeStory(std::uint64_t seed, const Options& options);

struct Played {
    std::string failure;            // empty when every promise held
    std::string category;           // the kind of promise broken
    std::vector<std::string> steps; // what each step did, as the player saw it
};

// Plays `story` in a fresh folder (the working folder for its length) and
// ends it with the player's way back.
Played Play(const Story& story, const Options& options);

// A failure without its particulars (numbers, quoted texts, paths): two
// failures with one signature are taken for one fault.
std::string Signature(const std::string& failure);

// The shortest story found that still fails with the same signature (delta
// debugging over its steps).
Story Shrink(const Story& story, const Options& options, const std::string& signature);

// A story as C++ source, to paste into a fixed test.
std::string AsCode(const Story& story);

const char* ActionName(Action action);

} // namespace ks::test::stories
